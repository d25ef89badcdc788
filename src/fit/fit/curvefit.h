// curvefit: the shared fit state of every curve fit in Zentrimo.
//
// One object holds one data set (X in cycles, Y in fluorescence units), the
// parameters A of a model with their standard errors, the chi-square and the
// goodness-of-fit statistics of the last fit. The Levenberg-Marquardt fitter
// (nonlinearML) and the two models (fit3exp, fit4logistic) are layered on it
// through virtual inheritance, so an object that is fitter, model and analyzer
// at once holds exactly one curvefit part.
#ifndef ZENTRIMO_FIT_CURVEFIT_H
#define ZENTRIMO_FIT_CURVEFIT_H

#include <iosfwd>
#include <vector>

class curvefit {
public:
    curvefit();
    virtual ~curvefit() = default;
    curvefit(const curvefit&) = default;
    curvefit& operator=(const curvefit&) = default;

    // Fits A to the first NPT points; the result (0 converged, 21 iteration
    // limit, or the unchanged negative errorCode) is also left in errorCode.
    virtual int fit() = 0;
    // The abscissa at which the model with the current A takes the value Y;
    // a negative code converted to double on failure.
    virtual double solveFuncs(double Y) = 0;
    // The model value at X for the parameters A (not necessarily the object's).
    virtual double funcs(double X, const std::vector<double>& A) = 0;
    // The partial derivatives of the model at X with respect to each parameter.
    virtual std::vector<double> dfuncs(double X, const std::vector<double>& A) = 0;

    void setNPT(int n);

    // Loads a data set and summarises its first NPT points. Leaves errorCode
    // at -3 when |X| = |Y| = |Sig|, otherwise -4; initialParameters replaces it.
    // Caller's duty: 1 <= NPT <= |X|, |Y|. A count outside that range is
    // clamped to it so that nothing reads beyond the data.
    void setData(const std::vector<double>& X, const std::vector<double>& Y, const std::vector<double>& Sig);
    // The same with every standard deviation 1.0.
    void setData(const std::vector<double>& X, const std::vector<double>& Y);

    // chisqReduced, F, pValueF and pValueChisq from chisq, A, fd1, fd2 and meanY.
    void statistic();
    // Upper-tail probability of the F distribution at F with (fd1, fd2)
    // degrees of freedom; never negative and never NaN.
    double FPvalue();
    // Upper-tail probability of the chi-square distribution at chisq with fd2
    // degrees of freedom.
    static double ChisqPvalue(double chisq, double fd2);
    // Writes strError and a line end on errorStream and flushes it.
    void errReport(const char* strError);
    // A model's calculation that cannot be done: sets errorCode to `code`,
    // reports strError and returns the code as the calculation's value.
    double failWith(int code, const char* strError);

    // Description of the most derived class (not owned).
    const char* description;
    // Where error lines go: the standard error stream unless a caller that
    // collects them (a parallel run, a test) points it elsewhere. Not owned.
    std::ostream* errorStream;
    // Negative: an error or not ready to fit; 0 or positive: usable.
    int errorCode;
    // Number of model parameters, the length of A.
    int paramCount = 0;
    // Number of data points used: the first NPT entries of X, Y and Sig.
    int NPT = 0;

    std::vector<double> X;     // abscissae (cycles)
    std::vector<double> Y;     // ordinates (fluorescence)
    std::vector<double> Sig;   // standard deviation of each ordinate
    std::vector<double> A;     // model parameters
    std::vector<double> SigA;  // standard error of each parameter

    // Goodness of fit.
    double fd1 = 0.0;           // model degrees of freedom: paramCount - 1
    double fd2 = 0.0;           // residual degrees of freedom: NPT - paramCount
    double F = 0.0;             // F statistic of the model against a constant
    double pValueF = 0.0;       // upper-tail p-value of F
    double chisq = 0.0;         // weighted sum of squared residuals
    double chisqOld = 0.0;      // chisq of the last accepted parameters
    double pValueChisq = 0.0;   // upper-tail p-value of chisq with fd2
    double chisqReduced = 0.0;  // chisq / fd2

    // Data summary over the first NPT points, for the models' starting values.
    double xQuarter = 0.0;       // X of the Y nearest yQuarter
    double xHalf = 0.0;          // X of the Y nearest yHalf
    double xThreeQuarter = 0.0;  // X of the Y nearest yThreeQuarter
    double yQuarter = 0.0;       // (minY + maxY) / 4
    double yHalf = 0.0;          // yQuarter * 2
    double yThreeQuarter = 0.0;  // yQuarter * 3
    double sumX = 0.0;
    double sumX2 = 0.0;
    double sumXY = 0.0;
    double sumY = 0.0;
    double sumY2 = 0.0;
    double meanX = 0.0;
    double minX = 0.0;
    double maxX = 0.0;
    double meanY = 0.0;
    double minY = 0.0;
    double maxY = 0.0;

private:
    // The unit standard deviations of the two-argument setData, kept so that
    // reloading an object for every window allocates nothing.
    std::vector<double> unitSigScratch_;
};

#endif
