// nonlinearML: the Levenberg-Marquardt fitter shared by both models.
//
// Weighted least squares: Gauss-Jordan solution of the damped normal equations,
// a damping factor that shrinks after every accepted step and grows after every
// rejected one, and a final undamped pass that gives the covariance matrix
// (Press et al., Numerical Recipes, section 15.5). A model derives from it and
// supplies funcs, dfuncs, solveFuncs and initialParameters.
#ifndef ZENTRIMO_FIT_NONLINEARML_H
#define ZENTRIMO_FIT_NONLINEARML_H

#include "fit/curvefit.h"

#include <vector>

class nonlinearML : public virtual curvefit {
public:
    using Matrix = std::vector<std::vector<double>>;

    nonlinearML();
    nonlinearML(const nonlinearML&) = default;
    nonlinearML& operator=(const nonlinearML&) = default;

    // Runs a whole fit. Returns 0 when four consecutive steps left chisq
    // unchanged, 21 when maxIteration was reached first, or the unchanged
    // negative errorCode when the object was not ready. Also left in errorCode.
    int fit() override;

    // Prepares a fit of the data just loaded by setData: paramCount, fd1, fd2,
    // fitMask, the sizes of every work vector and matrix, the starting A, and
    // errorCode 40 (or a negative code when no start can be found).
    virtual void initialParameters() = 0;

    // The model value and its gradient (paramCount entries) at X, exactly as
    // funcs followed by dfuncs give them, messages and status codes included.
    // A model overrides it to share the work of the two (the same power).
    virtual void evaluate(double X, const std::vector<double>& A, double& value, double* gradient);

    // One damped step; the initialisation and first step when lambda < 0; the
    // covariance pass when lambda == 0.
    void mrqmin();
    // Curvature matrix alpha, gradient beta and chisq at the parameters a.
    void mrqcof(const std::vector<double>& a, Matrix& alpha, std::vector<double>& beta);
    // Gauss-Jordan elimination with full pivoting: a becomes its inverse and b
    // the solution of a x = b. A zero pivot sets errorCode -21 and reports it;
    // the elimination goes on.
    void gaussj(Matrix& a, Matrix& b);
    // Spreads the fitCount x fitCount block over paramCount x paramCount, with
    // zero rows and columns for the parameters held fixed.
    void covsrt(Matrix& covar);

    int fitCount = 0;            // parameters flagged in fitMask
    std::vector<bool> fitMask;   // true: fitted; false: held at its start
    std::vector<double> trialA;  // A plus the last step
    std::vector<double> beta;    // gradient of the accepted parameters
    std::vector<double> stepA;   // last step; then the trial gradient
    Matrix covar;                // damped curvature, then its inverse
    Matrix alpha;                // curvature of the accepted parameters
    Matrix rhsMatrix;            // right-hand side of the solve, then its solution

    double maxIteration = 1000.0;  // largest number of steps after the first
    double tolerance = 1e-15;      // a smaller change of chisq is no change
    double lambdaInitial = 2.0;    // damping at the start of a fit
    double lambdaFactor = 0.001;   // damping *= factor when accepted, /= when rejected
    double lambda = 0.0;           // < 0: initialise; 0: covariance pass

protected:
    // The common part of a model's initialParameters, from paramCount and the
    // NPT just loaded: fd1 and fd2, every parameter fitted, A and SigA zero,
    // and every work vector and matrix of the fitter sized for paramCount
    // (reusing storage, so reloading an object per window allocates nothing).
    void prepareParameters();
    // Sets m to rows x cols zeros, reusing its storage.
    static void zeroMatrix(Matrix& m, int rows, int cols);

private:
    // The curvature (lower triangle), gradient and chisq sums of mrqcof.
    // Count > 0: every one of Count parameters is fitted; the sums live in a
    // local array the compiler can keep in registers. Count == 0: any count
    // and mask; the sums live in sumScratch_.
    template <int Count>
    void accumulateSums(const std::vector<double>& a, Matrix& alpha, std::vector<double>& beta, int fitted);

    // Scratch storage reused from one step to the next, so that the many
    // small window fits allocate nothing while they iterate.
    std::vector<double> gradientScratch_;
    std::vector<double> sumScratch_;
    Matrix solveScratch_;
    std::vector<int> pivotRows_, pivotColumns_, pivotCounts_;
};

#endif
