#include "fit/nonlinearML.h"

#include <cmath>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace {

// A fit has converged after this many consecutive steps that leave chisq
// unchanged; a rejected step always does, so four rejections in a row end it.
constexpr int kUnchangedStepsToConverge = 4;

// The models of this system have at most four parameters: their linear
// systems are solved in local arrays (the same arithmetic, no heap).
constexpr int kSmallSystem = 4;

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

void nonlinearML::evaluate(double X, const std::vector<double>& A, double& value, double* gradient) {
    value = funcs(X, A);
    const std::vector<double> derivatives = dfuncs(X, A);
    for (int j = 0; j < paramCount; ++j) gradient[j] = j < static_cast<int>(derivatives.size()) ? derivatives[j] : 0.0;
}

void nonlinearML::prepareParameters() {
    fd1 = paramCount - 1;
    fd2 = NPT - paramCount;
    fitMask.assign(paramCount, true);
    A.assign(paramCount, 0.0);
    SigA.assign(paramCount, 0.0);
    trialA.assign(paramCount, 0.0);
    beta.assign(paramCount, 0.0);
    stepA.assign(paramCount, 0.0);
    zeroMatrix(covar, paramCount, paramCount);
    zeroMatrix(alpha, paramCount, paramCount);
    zeroMatrix(rhsMatrix, paramCount, 1);
}

void nonlinearML::zeroMatrix(Matrix& m, int rows, int cols) {
    m.resize(rows);
    for (auto& row : m) row.assign(cols, 0.0);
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
    if (fitCount == paramCount && static_cast<int>(covar.size()) == fitCount) {
        // Every parameter fitted: the block is the whole matrix, solved in place.
        gaussj(covar, rhsMatrix);
    } else {
        zeroMatrix(solveScratch_, fitCount, fitCount);
        for (int j = 0; j < fitCount; ++j) {
            for (int k = 0; k < fitCount; ++k) solveScratch_[j][k] = covar[j][k];
        }
        gaussj(solveScratch_, rhsMatrix);
        for (int j = 0; j < fitCount; ++j) {
            for (int k = 0; k < fitCount; ++k) covar[j][k] = solveScratch_[j][k];
        }
    }
    for (int j = 0; j < fitCount; ++j) stepA[j] = rhsMatrix[j][0];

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
// with w = 1 / Sig^2. Each sum runs over the points in order, so every count
// and mask adds the same terms in the same order.
template <int Count>
void nonlinearML::accumulateSums(const std::vector<double>& a, Matrix& alpha, std::vector<double>& beta, int fitted) {
    const int n = Count > 0 ? Count : fitted;
    double fixedSums[Count > 0 ? Count * Count + Count : 1] = {};
    double* sums = fixedSums;
    if constexpr (Count == 0) {
        sumScratch_.assign(static_cast<std::size_t>(n) * n + n, 0.0);
        sums = sumScratch_.data();
    }
    double* const alphaSum = sums;  // n x n, row by row
    double* const betaSum = sums + n * n;
    double chisqSum = 0;

    gradientScratch_.resize(paramCount);
    double* const dyda = gradientScratch_.data();
    const int count = Count > 0 ? Count : paramCount;
    for (int i = 0; i < NPT; ++i) {
        double ymod;
        evaluate(X[i], a, ymod, dyda);
        const double w = 1 / (Sig[i] * Sig[i]);
        const double dy = Y[i] - ymod;
        for (int l = 0, j = 0; l < count; ++l) {
            if (Count == 0 && !fitMask[l]) continue;
            const double wt = dyda[l] * w;
            for (int m = 0, k = 0; m <= l; ++m) {
                if (Count > 0 || fitMask[m]) alphaSum[j * n + k++] += wt * dyda[m];
            }
            betaSum[j] += dy * wt;
            ++j;
        }
        chisqSum += dy * dy * w;
    }
    for (int j = 0; j < n; ++j) {
        for (int k = 0; k <= j; ++k) alpha[j][k] = alphaSum[j * n + k];
        beta[j] = betaSum[j];
    }
    chisq = chisqSum;
}

void nonlinearML::mrqcof(const std::vector<double>& a, Matrix& alpha, std::vector<double>& beta) {
    const int fitted = countFitted(fitMask, paramCount);
    // Both models of this system fit every one of their 3 or 4 parameters.
    if (fitted == paramCount && paramCount == 3) {
        accumulateSums<3>(a, alpha, beta, fitted);
    } else if (fitted == paramCount && paramCount == 4) {
        accumulateSums<4>(a, alpha, beta, fitted);
    } else {
        accumulateSums<0>(a, alpha, beta, fitted);
    }
    for (int j = 1; j < fitted; ++j) {
        for (int k = 0; k < j; ++k) alpha[k][j] = alpha[j][k];
    }
}

namespace {

// Gauss-Jordan elimination with full pivoting on an n x n matrix a and an
// n x m right-hand side b, reached through the element accessors a(j, k) and
// b(j, l). indxr, indxc and ipiv hold n entries each. onZeroPivot is called
// for every zero pivot; the elimination goes on regardless.
template <typename Size, typename RhsSize, typename AAt, typename BAt, typename OnZeroPivot>
inline void gaussJordan(Size n, RhsSize m, AAt&& a, BAt&& b, int* indxr, int* indxc, int* ipiv,
                        OnZeroPivot&& onZeroPivot) {
    for (int j = 0; j < n; ++j) ipiv[j] = 0;
    int irow = 0;
    int icol = 0;
    for (int i = 0; i < n; ++i) {
        // Full pivoting: the largest remaining element; ties go to the later
        // one, and an element that is not a number is never chosen.
        double big = 0.0;
        for (int j = 0; j < n; ++j) {
            if (ipiv[j] == 1) continue;
            for (int k = 0; k < n; ++k) {
                if (ipiv[k] == 0 && std::fabs(a(j, k)) >= big) {
                    big = std::fabs(a(j, k));
                    irow = j;
                    icol = k;
                }
            }
        }
        ++ipiv[icol];
        if (irow != icol) {
            for (int l = 0; l < n; ++l) std::swap(a(irow, l), a(icol, l));
            for (int l = 0; l < m; ++l) std::swap(b(irow, l), b(icol, l));
        }
        indxr[i] = irow;
        indxc[i] = icol;
        // The elimination goes on with the infinite pivot inverse; the step
        // built from it gives a chisq that is not a number and is rejected.
        if (a(icol, icol) == 0) onZeroPivot();
        const double pivinv = 1 / a(icol, icol);
        a(icol, icol) = 1;
        for (int l = 0; l < n; ++l) a(icol, l) *= pivinv;
        for (int l = 0; l < m; ++l) b(icol, l) *= pivinv;
        for (int ll = 0; ll < n; ++ll) {
            if (ll == icol) continue;
            const double dum = a(ll, icol);
            a(ll, icol) = 0;
            for (int l = 0; l < n; ++l) a(ll, l) -= a(icol, l) * dum;
            for (int l = 0; l < m; ++l) b(ll, l) -= b(icol, l) * dum;
        }
    }
    for (int l = n - 1; l >= 0; --l) {
        if (indxr[l] != indxc[l]) {
            for (int k = 0; k < n; ++k) std::swap(a(k, indxr[l]), a(k, indxc[l]));
        }
    }
}

}  // namespace

void nonlinearML::gaussj(Matrix& a, Matrix& b) {
    const int n = static_cast<int>(a.size());
    const int m = b.empty() ? 0 : static_cast<int>(b[0].size());
    auto onZeroPivot = [this] {
        errorCode = -21;
        errReport("Error found! Singular Matrix found when nonlinearML fitting curve!");
    };

    if (n <= kSmallSystem && m == 1 && static_cast<int>(b.size()) >= n) {
        double la[kSmallSystem][kSmallSystem];
        double lb[kSmallSystem];
        int indxr[kSmallSystem], indxc[kSmallSystem], ipiv[kSmallSystem];
        for (int j = 0; j < n; ++j) {
            for (int k = 0; k < n; ++k) la[j][k] = a[j][k];
            lb[j] = b[j][0];
        }
        auto at = [&la](int j, int k) -> double& { return la[j][k]; };
        auto rhs = [&lb](int j, int) -> double& { return lb[j]; };
        // Fixed sizes let the compiler unroll the loops of the common cases.
        if (n == 3) {
            gaussJordan(std::integral_constant<int, 3>(), std::integral_constant<int, 1>(), at, rhs, indxr, indxc, ipiv,
                        onZeroPivot);
        } else if (n == 4) {
            gaussJordan(std::integral_constant<int, 4>(), std::integral_constant<int, 1>(), at, rhs, indxr, indxc, ipiv,
                        onZeroPivot);
        } else {
            gaussJordan(n, 1, at, rhs, indxr, indxc, ipiv, onZeroPivot);
        }
        for (int j = 0; j < n; ++j) {
            for (int k = 0; k < n; ++k) a[j][k] = la[j][k];
            b[j][0] = lb[j];
        }
        return;
    }

    pivotRows_.assign(n, 0);
    pivotColumns_.assign(n, 0);
    pivotCounts_.assign(n, 0);
    gaussJordan(
        n, m, [&a](int j, int k) -> double& { return a[j][k]; }, [&b](int j, int l) -> double& { return b[j][l]; },
        pivotRows_.data(), pivotColumns_.data(), pivotCounts_.data(), onZeroPivot);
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
