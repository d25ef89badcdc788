#include "fit/curvefit.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "fit/portableMath.h"

// exp, log, pow, sin, cos and atan that give the same bits in every build.
namespace pmath = zentrimo::pmath;

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kPi = 3.141592653589793;

// The chi-square series stops once a term adds less than this share of the sum.
constexpr double kChisqSeriesTolerance = 1e-10;
// Beyond this chi-square or this many degrees of freedom the chi-square tail
// is taken from its normal approximation.
constexpr double kChisqNormalLimit = 1000.0;

// Parity of a degree of freedom truncated to a whole number, without an
// integer conversion that could overflow.
bool isOdd(double dof) { return std::fmod(std::trunc(dof), 2.0) != 0.0; }

// S(q, i, j, b) = 1 + sum over k = i, i+2, ... <= j of the running product
// of q*k/(k - b): the finite series of the F tail for whole-number degrees of
// freedom.
double fSeries(double q, double i, double j, double b) {
    double term = 1.0;
    double sum = 1.0;
    for (double k = i; k <= j; k += 2.0) {
        term = term * q * k / (k - b);
        sum = sum + term;
    }
    return sum;
}

}  // namespace

curvefit::curvefit() : description("Curve fit base classs"), errorStream(&std::cerr), errorCode(-8) {}

void curvefit::setNPT(int n) { NPT = n; }

void curvefit::setData(const std::vector<double>& X, const std::vector<double>& Y, const std::vector<double>& Sig) {
    // A count beyond the data would read past it; no caller passes one.
    const int dataLength = static_cast<int>(std::min(X.size(), Y.size()));
    NPT = std::clamp(NPT, 0, dataLength);

    this->Sig.clear();
    if (static_cast<std::size_t>(NPT) > Sig.size()) {
        this->Sig = Sig;
        this->Sig.resize(NPT, 1.0);
    } else {
        this->Sig = Sig;
    }
    this->X = X;
    this->Y = Y;

    sumX = sumX2 = sumXY = sumY = sumY2 = 0.0;
    for (int i = 0; i < NPT; ++i) {
        sumX += this->X[i];
        sumX2 += this->X[i] * this->X[i];
        sumXY += this->X[i] * this->Y[i];
        sumY += this->Y[i];
        sumY2 += this->Y[i] * this->Y[i];
    }
    if (NPT > 0) {
        minX = maxX = this->X[0];
        minY = maxY = this->Y[0];
        for (int i = 1; i < NPT; ++i) {
            if (this->X[i] < minX) minX = this->X[i];
            if (this->X[i] > maxX) maxX = this->X[i];
            if (this->Y[i] < minY) minY = this->Y[i];
            if (this->Y[i] > maxY) maxY = this->Y[i];
        }
    } else {
        minX = maxX = minY = maxY = std::nan("");
    }
    meanX = sumX / static_cast<double>(NPT);
    meanY = sumY / static_cast<double>(NPT);

    yQuarter = (maxY + minY) * 0.25;
    yHalf = yQuarter * 2.0;
    yThreeQuarter = yQuarter * 3.0;

    // The first of equally near points wins.
    auto xNearest = [this](double level) {
        if (NPT < 1) return std::nan("");
        int candidate = 0;
        for (int i = 1; i < NPT; ++i) {
            if (std::fabs(this->Y[i] - level) < std::fabs(this->Y[candidate] - level)) candidate = i;
        }
        return this->X[candidate];
    };
    xQuarter = xNearest(yQuarter);
    xHalf = xNearest(yHalf);
    xThreeQuarter = xNearest(yThreeQuarter);

    errorCode = (X.size() == Y.size() && Y.size() == Sig.size()) ? -3 : -4;
}

void curvefit::setData(const std::vector<double>& X, const std::vector<double>& Y) {
    unitSigScratch_.assign(std::min(X.size(), Y.size()), 1.0);
    setData(X, Y, unitSigScratch_);
}

void curvefit::statistic() {
    if (fd2 != 0) chisqReduced = chisq / fd2;

    // Sum of squares explained by the model against the constant meanY.
    double SSR = 0.0;
    for (int i = 0; i < NPT; ++i) {
        const double d = meanY - funcs(X[i], A);
        SSR += d * d;
    }
    F = ((SSR * fd2) / fd1) / chisq;
    pValueF = FPvalue();
    pValueChisq = ChisqPvalue(chisq, fd2);
}

// Exact upper tail of the F distribution for whole-number degrees of freedom,
// as a finite series in x = nu2 / (nu2 + nu1 f); the case of two odd degrees
// of freedom goes through the angle theta = atan(sqrt(nu1 f / nu2)).
double curvefit::FPvalue() {
    const double nu1 = fd1;
    const double nu2 = fd2;
    const double f = F;
    const double x = nu2 / (nu2 + nu1 * f);
    double p;
    if (!isOdd(nu1)) {
        p = pmath::pow(x, nu2 * 0.5) * fSeries(1 - x, nu2, nu1 + nu2 - 4, nu2 - 2);
    } else if (!isOdd(nu2)) {
        p = 1 - pmath::pow(1 - x, nu1 * 0.5) * fSeries(x, nu1, nu1 + nu2 - 4, nu1 - 2);
    } else {
        const double theta = pmath::atan(std::sqrt(nu1 * f / nu2));
        double a = theta / kHalfPi;
        const double u = pmath::sin(theta);
        const double v = pmath::cos(theta);
        if (nu2 > 1) a = a + u * v * fSeries(v * v, 2, nu2 - 3, -1) / kHalfPi;
        if (nu1 == 1) {
            p = 1 - a;
        } else {
            double g = pmath::pow(v, nu2) * fSeries(u * u, nu2 + 1, nu1 + nu2 - 4, nu2 - 2) * 4 * u / kPi;
            if (nu2 == 1) {
                p = 1 - a + g * 0.5;
            } else {
                for (double k = 2; k <= (nu2 - 1) * 0.5; k = k + 1) g = g * k / (k - 0.5);
                p = 1 - a + g;
            }
        }
    }
    // Rounding can push the tail below zero; NaN has no meaning as a p-value.
    return p > 0 ? p : 0.0;
}

double curvefit::ChisqPvalue(double chisq, double fd2) {
    if (fd2 == 1 && chisq > kChisqNormalLimit) return 0;
    if (chisq > kChisqNormalLimit || fd2 > kChisqNormalLimit) {
        // sqrt(2 * chi-square) is nearly normal: take the tail of the
        // standardised square with one degree of freedom, halved.
        const double q = ChisqPvalue((chisq - fd2) * (chisq - fd2) / (2 * fd2), 1) * 0.5;
        return chisq > fd2 ? q : 1 - q;
    }
    // Series of the lower tail: p = term(n) * (1 + chisq/(n+2) + ...).
    const double n = std::trunc(fd2);
    double p = pmath::exp(-0.5 * chisq);
    if (isOdd(n)) p = p * std::sqrt(2 * chisq / kPi);
    for (double k = n; k >= 2; k = k - 2) p = p * chisq / k;
    double t = p;
    double m = n;
    if (p > p * kChisqSeriesTolerance) {
        // A term that is not a number ends the series instead of looping.
        do {
            m = m + 2;
            t = t * chisq / m;
            p = p + t;
        } while (t > p * kChisqSeriesTolerance);
    }
    return 1 - p;
}

void curvefit::errReport(const char* strError) { *errorStream << strError << std::endl; }

double curvefit::failWith(int code, const char* strError) {
    errorCode = code;
    errReport(strError);
    return code;
}
