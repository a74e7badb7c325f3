#pragma once
// Nonlinear least squares, min 1/2 ||f(x)||^2 over n parameters and m >= n
// residuals, by a trust-region method with reverse communication: the solver
// never calls the model. Each solve() step hands back a request, the caller
// evaluates the residuals or the Jacobian at the current x into its own
// arrays and calls solve() again, until a stop request arrives:
//
//   TrustRegionLeastSquares solver;
//   if (solver.init(n, m, x, lower, upper, tolerances, 1000, 100, 0.1) != kSuccess) ...
//   if (!solver.check(jacobian, residuals, lower, upper, tolerances).allValid()) ...
//   TrustRegionLeastSquares::Request request = kContinue;
//   while (true) {
//     if (solver.solve(x, residuals, jacobian, request) != kSuccess) ...
//     if (request == kEvaluateResiduals) model(x, residuals);
//     else if (request == kEvaluateJacobian) centralDifferenceJacobian(...);
//     else if (request < 0) break;  // one of the stop requests
//   }
//
// Bounds: each parameter is held in [lower_j, upper_j]; infinite bounds (or
// null bound arrays) give the unbounded problem. The step is a Levenberg-
// Marquardt step in the Moré-scaled trust region, computed on the QR
// factorisation of the Jacobian's free columns (LAPACK DGEQRF) and projected
// onto the box; a parameter on a bound whose gradient pushes outward is held
// fixed for that step.
//
// The Jacobian is column-major m x n: jacobian[i + j*m] = d f_i / d x_j.
// The solver keeps copies of everything it needs between steps; the caller's
// arrays only have to stay alive across one solve() call.

#include <array>
#include <vector>

class TrustRegionLeastSquares {
 public:
  enum Status {
    kSuccess = 0,
    kInvalidOption,     // a size, limit, tolerance or step bound out of range
    kNotInitialised,    // solve() or results() before a successful init()
    kNumericalFailure,  // non-finite residuals or Jacobian, or LAPACK refused the step
  };

  // The request of the last solve() step. The stop codes name which test
  // ended the run.
  enum Request {
    kContinue = 0,
    kEvaluateResiduals = 1,  // write f(x) into the residual array
    kEvaluateJacobian = 2,   // write the Jacobian at x into the Jacobian array
    kStopIterationLimit = -1,
    kStopTrustRegionSize = -2,    // tolerance 1: the trust region shrank below it
    kStopResidualNorm = -3,       // tolerance 2: ||f|| fell below it
    kStopSingularJacobian = -4,   // tolerance 3: every Jacobian column norm below it
    kStopTrialStep = -5,          // tolerance 4: the trial step's norm below it
    kStopPredictedDecrease = -6,  // tolerance 5: ||f|| - ||f + J s|| below it
  };

  // The six stopping tolerances, all > 0, in this order: trust-region size,
  // residual norm, Jacobian column norm, trial-step norm, predicted decrease
  // of the residual norm, precision of the trial-step calculation (the
  // relative width at which the search for the damping parameter gives up).
  using Tolerances = std::array<double, 6>;

  // The verdict of check(): kValid, or why an input would be refused.
  enum CheckCode {
    kValid = 0,
    kMissing,       // a null array, or no successful init()
    kInvalidValue,  // NaN or infinity where a finite value is needed, a tolerance <= 0
    kInconsistent,  // a lower bound above its upper bound
  };
  struct CheckReport {
    CheckCode handle = kValid;
    CheckCode jacobian = kValid;
    CheckCode residuals = kValid;
    CheckCode tolerances = kValid;
    CheckCode lowerBounds = kValid;
    CheckCode upperBounds = kValid;
    bool allValid() const;
  };

  struct Results {
    int iterations = 0;               // trial steps taken, accepted or not
    Request stopRequest = kContinue;  // the stop request that ended the run
    double initialResidualNorm = 0.0;
    double finalResidualNorm = 0.0;
  };

  // Residual callback of centralDifferenceJacobian: writes the m residuals at
  // the n parameters x. It is called for several x in turn on the calling
  // thread, so it may keep a cache of its own in user_data.
  using ResidualFunction = void (*)(int m, int n, const double* x, double* residuals,
                                    void* user_data);

  // Starts a run from x (n values, moved into the bounds). lower and upper
  // may be null (unbounded); initial_step_bound scales the first trust region
  // (its size is that factor times the scaled norm of x, or the factor itself
  // for x = 0) and must lie in [0, 100], 0 meaning 100. kInvalidOption when
  // n < 1, m < n, a limit < 1, a tolerance <= 0 or the step bound is out of
  // range.
  Status init(int n, int m, const double* x, const double* lower, const double* upper,
              const Tolerances& tolerances, int max_iterations, int max_trial_step_iterations,
              double initial_step_bound);

  // Looks at the arrays the run will use (the Jacobian and residual arrays
  // for presence; the bounds and tolerances for their values) without
  // changing anything.
  CheckReport check(const double* jacobian, const double* residuals, const double* lower,
                    const double* upper, const Tolerances& tolerances) const;

  // One step of the run. request is the request the previous step returned
  // (kContinue for the first step); on return it holds the next one. x (n
  // values) receives the point at which to evaluate. A stop request repeats
  // until init() starts a new run.
  Status solve(double* x, double* residuals, double* jacobian, Request& request);

  Status results(Results& out) const;

 private:
  enum class Phase {
    kStart,
    kAwaitInitialResiduals,
    kAwaitJacobian,
    kAwaitTrialResiduals,
    kStopped
  };

  double residualNorm(const double* f) const;
  // Computes the next trial point into trial_x_ and its predicted decrease.
  // Returns kContinue when a point waits to be evaluated, else a stop code.
  Request prepareTrialStep(Status& status);
  bool computeStep(double delta, std::vector<double>& step, Status& status);
  // The damped step of the parameters in `free`, the others held.
  bool computeFreeStep(const std::vector<int>& free, double delta, std::vector<double>& step,
                       Status& status);
  Request stop(Request request, double* x);

  int n_ = 0;
  int m_ = 0;
  bool initialised_ = false;
  Tolerances tolerances_{};
  int max_iterations_ = 0;
  int max_trial_step_iterations_ = 0;
  double step_factor_ = 100.0;
  std::vector<double> lower_, upper_;

  Phase phase_ = Phase::kStart;
  Results results_;
  std::vector<double> x_, f_, jacobian_, scale_, gradient_;
  std::vector<double> trial_x_;
  double f_norm_ = 0.0;
  double delta_ = 0.0;
  double predicted_ = 0.0;  // predicted decrease of ||f||^2 for the trial step
  double step_norm_ = 0.0;  // scaled norm of the trial step
  double lambda_ = 0.0;     // damping of the last step
};

// Central-difference Jacobian of f at x into jacobian (column-major m x n):
// parameter j moves to x_j (1 +- step), or to x_j +- step when |x_j| does not
// exceed step. Returns kInvalidOption for sizes below 1, a step <= 0 or null
// arrays, else kSuccess.
TrustRegionLeastSquares::Status centralDifferenceJacobian(
    TrustRegionLeastSquares::ResidualFunction f, int n, int m, double* jacobian, const double* x,
    double step, void* user_data);
