#include "fit/nonlinearML.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace {

// A fit has converged after this many consecutive steps that leave chisq
// unchanged; a rejected step always does, so four rejections in a row end it.
constexpr int kUnchangedStepsToConverge = 4;

int countFitted(const std::vector<bool>& fitMask, int paramCount) {
    int count = 0;
    for (int j = 0; j < paramCount; ++j) {
        if (fitMask[j]) ++count;
    }
    return count;
}

}  // namespace

nonlinearML::nonlinearML() { description = "Marquardt-Levenberg base classs"; }

int nonlinearML::fit() {
    if (errorCode < 0) return errorCode;

    lambda = -1;
    mrqmin();

    bool converged = false;
    int unchanged = 0;
    for (int iteration = 1; static_cast<double>(iteration) <= maxIteration; ++iteration) {
        const double previous = chisq;
        mrqmin();
        // A difference that is not a number counts as a change.
        if (std::fabs(previous - chisq) < tolerance) {
            if (++unchanged >= kUnchangedStepsToConverge) {
                converged = true;
                break;
            }
        } else {
            unchanged = 0;
        }
    }

    // Undamped pass: covar becomes the covariance matrix of the parameters.
    lambda = 0;
    mrqmin();
    statistic();
    for (int i = 0; i < paramCount; ++i) SigA[i] = std::sqrt(covar[i][i] * chisqReduced);
    errorCode = converged ? 0 : 21;
    return errorCode;
}

void nonlinearML::mrqmin() {
    if (lambda < 0) {
        fitCount = countFitted(fitMask, paramCount);
        lambda = lambdaInitial;
        mrqcof(A, alpha, beta);
        chisqOld = chisq;
        for (int j = 0; j < paramCount; ++j) trialA[j] = A[j];
    }

    // Damped normal equations: (alpha + lambda diag(alpha)) step = beta.
    for (int j = 0; j < fitCount; ++j) {
        for (int k = 0; k < fitCount; ++k) covar[j][k] = alpha[j][k];
        covar[j][j] = (lambda + 1) * alpha[j][j];
        rhsMatrix[j][0] = beta[j];
    }
    Matrix work(fitCount, std::vector<double>(fitCount));
    for (int j = 0; j < fitCount; ++j) {
        for (int k = 0; k < fitCount; ++k) work[j][k] = covar[j][k];
    }
    gaussj(work, rhsMatrix);
    for (int j = 0; j < fitCount; ++j) {
        for (int k = 0; k < fitCount; ++k) covar[j][k] = work[j][k];
        stepA[j] = rhsMatrix[j][0];
    }

    if (lambda == 0) {
        covsrt(covar);
        covsrt(alpha);
        return;
    }

    for (int l = 0, j = 0; l < paramCount; ++l) {
        if (fitMask[l]) trialA[l] = A[l] + stepA[j++];
    }
    mrqcof(trialA, covar, stepA);

    // A chisq that is not a number is never lower: the step is rejected.
    if (chisq < chisqOld) {
        lambda = lambda * lambdaFactor;
        chisqOld = chisq;
        for (int j = 0; j < fitCount; ++j) {
            for (int k = 0; k < fitCount; ++k) alpha[j][k] = covar[j][k];
            beta[j] = stepA[j];
        }
        for (int l = 0; l < paramCount; ++l) A[l] = trialA[l];
    } else {
        lambda = lambda / lambdaFactor;
        chisq = chisqOld;
    }
}

// alpha = sum w (df/da_j)(df/da_k), beta = sum w (y - f) df/da_j and
// chisq = sum w (y - f)^2 over the fitted parameters and the first NPT points,
// with w = 1 / Sig^2.
void nonlinearML::mrqcof(const std::vector<double>& a, Matrix& alpha, std::vector<double>& beta) {
    const int fitted = countFitted(fitMask, paramCount);
    for (int j = 0; j < fitted; ++j) {
        for (int k = 0; k <= j; ++k) alpha[j][k] = 0;
        beta[j] = 0;
    }
    chisq = 0;
    for (int i = 0; i < NPT; ++i) {
        const double ymod = funcs(X[i], a);
        const std::vector<double> dyda = dfuncs(X[i], a);
        const double w = 1 / (Sig[i] * Sig[i]);
        const double dy = Y[i] - ymod;
        for (int l = 0, j = 0; l < paramCount; ++l) {
            if (!fitMask[l]) continue;
            const double wt = dyda[l] * w;
            for (int m = 0, k = 0; m <= l; ++m) {
                if (fitMask[m]) alpha[j][k++] += wt * dyda[m];
            }
            beta[j] += dy * wt;
            ++j;
        }
        chisq += dy * dy * w;
    }
    for (int j = 1; j < fitted; ++j) {
        for (int k = 0; k < j; ++k) alpha[k][j] = alpha[j][k];
    }
}

void nonlinearML::gaussj(Matrix& a, Matrix& b) {
    const int n = static_cast<int>(a.size());
    const int m = b.empty() ? 0 : static_cast<int>(b[0].size());
    std::vector<int> indxr(n), indxc(n), ipiv(n, 0);
    int irow = 0;
    int icol = 0;
    for (int i = 0; i < n; ++i) {
        // Full pivoting: the largest remaining element; ties go to the later
        // one, and an element that is not a number is never chosen.
        double big = 0.0;
        for (int j = 0; j < n; ++j) {
            if (ipiv[j] == 1) continue;
            for (int k = 0; k < n; ++k) {
                if (ipiv[k] == 0 && std::fabs(a[j][k]) >= big) {
                    big = std::fabs(a[j][k]);
                    irow = j;
                    icol = k;
                }
            }
        }
        ++ipiv[icol];
        if (irow != icol) {
            for (int l = 0; l < n; ++l) std::swap(a[irow][l], a[icol][l]);
            for (int l = 0; l < m; ++l) std::swap(b[irow][l], b[icol][l]);
        }
        indxr[i] = irow;
        indxc[i] = icol;
        // The elimination goes on with the infinite pivot inverse; the step
        // built from it gives a chisq that is not a number and is rejected.
        if (a[icol][icol] == 0) {
            errorCode = -21;
            errReport("Error found! Singular Matrix found when nonlinearML fitting curve!");
        }
        const double pivinv = 1 / a[icol][icol];
        a[icol][icol] = 1;
        for (int l = 0; l < n; ++l) a[icol][l] *= pivinv;
        for (int l = 0; l < m; ++l) b[icol][l] *= pivinv;
        for (int ll = 0; ll < n; ++ll) {
            if (ll == icol) continue;
            const double dum = a[ll][icol];
            a[ll][icol] = 0;
            for (int l = 0; l < n; ++l) a[ll][l] -= a[icol][l] * dum;
            for (int l = 0; l < m; ++l) b[ll][l] -= b[icol][l] * dum;
        }
    }
    for (int l = n - 1; l >= 0; --l) {
        if (indxr[l] != indxc[l]) {
            for (int k = 0; k < n; ++k) std::swap(a[k][indxr[l]], a[k][indxc[l]]);
        }
    }
}

void nonlinearML::covsrt(Matrix& covar) {
    for (int i = fitCount; i < paramCount; ++i) {
        for (int j = 0; j <= i; ++j) covar[i][j] = covar[j][i] = 0;
    }
    int k = fitCount - 1;
    for (int j = paramCount - 1; j >= 0; --j) {
        if (!fitMask[j]) continue;
        for (int i = 0; i < paramCount; ++i) std::swap(covar[i][k], covar[i][j]);
        for (int i = 0; i < paramCount; ++i) std::swap(covar[k][i], covar[j][i]);
        --k;
    }
}
