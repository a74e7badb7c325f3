/*
 * Tests TrustRegionLeastSquares and centralDifferenceJacobian on problems with known answers. The
 * solver does not call the residual function itself: solve returns a request, and runSolver fills
 * the residuals or the Jacobian at the current x and calls solve again until the request is
 * negative. The results are held against a LAPACK least-squares solution, the Rosenbrock minimum
 * with and without a bound, and hand-derived derivatives. Other cases cover the iteration limit
 * and the refusal of bad input.
 */
#include "libraries/math/trust_region_least_squares.h"

#include <gtest/gtest.h>

#include <complex>

#ifndef lapack_complex_float
// Both macros must be set before lapacke.h is included, since that header picks its own complex
// types when they are undefined.
#define lapack_complex_float std::complex<float>
#endif
#ifndef lapack_complex_double
#define lapack_complex_double std::complex<double>
#endif
#include <lapacke.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using Solver = TrustRegionLeastSquares;

// Small but above zero: init refuses a set with a zero in it, as tested below.
const Solver::Tolerances kTight = {1e-14, 1e-14, 1e-14, 1e-14, 1e-20, 1e-16};

// f = A x - b with A column-major m x n.
struct LinearProblem {
  int m, n;
  std::vector<double> a, b;
};

// `data` must point to a LinearProblem. Element (i, j) lies at i + j * m, so with m = 30 row 2 of
// column 1 is a[32].
void linearResiduals(int m, int n, const double* x, double* f, void* data) {
  const auto* p = static_cast<const LinearProblem*>(data);
  for (int i = 0; i < m; ++i) {
    double r = -p->b[i];
    for (int j = 0; j < n; ++j) r += p->a[i + j * m] * x[j];
    f[i] = r;
  }
}

// (1 - x)^2 + 100 (y - x^2)^2 as two residuals.
void rosenbrock(int, int, const double* x, double* f, void*) {
  f[0] = 1.0 - x[0];
  // The factor 10 gives the 100 of the formula once squared.
  f[1] = 10.0 * (x[1] - x[0] * x[0]);
}

// When init or solve fails, runSolver returns early with `x` empty and `results` not filled in, so
// tests must assert `status` before reading either.
struct SolverRun {
  Solver::Status status = Solver::kSuccess;
  Solver::Request request = Solver::kContinue;
  Solver::Results results;
  std::vector<double> x;
};

// The caller's side of the reverse communication, as every fit writes it.
SolverRun runSolver(Solver::ResidualFunction f, void* data, int n, int m, std::vector<double> x,
                    const double* lower, const double* upper, int max_iterations = 1000,
                    const std::vector<double>* exact_jacobian = nullptr) {
  const Solver::Tolerances& tolerances = kTight;
  SolverRun run;
  Solver solver;
  std::vector<double> residuals(m, 0.0), jacobian(static_cast<size_t>(m) * n, 0.0);
  // x, the bounds and the limits are handed over here; a refusal ends the run before check or
  // solve is called.
  run.status = solver.init(n, m, x.data(), lower, upper, tolerances, max_iterations, 100, 0.0);
  if (run.status != Solver::kSuccess)
    return run;
  EXPECT_TRUE(solver.check(jacobian.data(), residuals.data(), lower, upper, tolerances).allValid());
  // Each pass answers one request. If the solver never stops, the guard ends the loop with a
  // request that is not negative, and the callers' ASSERT_LT fails instead of the test hanging.
  for (int guard = 0; guard < 100000; ++guard) {
    run.status = solver.solve(x.data(), residuals.data(), jacobian.data(), run.request);
    if (run.status != Solver::kSuccess)
      return run;
    // Residuals are taken at the x that solve has just written. A given exact Jacobian is copied
    // without regard to x, so it fits only residuals linear in x. A request that matches no branch
    // simply leads to the next solve.
    if (run.request == Solver::kEvaluateResiduals)
      f(m, n, x.data(), residuals.data(), data);
    else if (run.request == Solver::kEvaluateJacobian && exact_jacobian)
      jacobian = *exact_jacobian;
    else if (run.request == Solver::kEvaluateJacobian)
      EXPECT_EQ(centralDifferenceJacobian(f, n, m, jacobian.data(), x.data(), 1e-8, data),
                Solver::kSuccess);
    else if (run.request < 0)
      break;
  }
  solver.results(run.results);
  run.x = x;
  return run;
}

}  // namespace

TEST(TrustRegionLeastSquares, LinearProblemMatchesTheQrSolution) {
  LinearProblem p{30, 3, {}, {}};
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int i = 0; i < p.m * p.n; ++i) p.a.push_back(u(rng));
  for (int i = 0; i < p.m; ++i) p.b.push_back(u(rng));
  // dgels overwrites both arrays, the matrix with its factors and the right-hand side with the
  // solution, so it works on copies and `p` stays intact for the solver.
  std::vector<double> a = p.a, b = p.b;
  ASSERT_EQ(LAPACKE_dgels(LAPACK_COL_MAJOR, 'N', p.m, p.n, 1, a.data(), p.m, b.data(), p.m), 0);
  // The exact Jacobian: differences would move the optimum of a problem with
  // residual left by their own rounding.
  const SolverRun run =
      runSolver(linearResiduals, &p, p.n, p.m, {0.0, 0.0, 0.0}, nullptr, nullptr, 1000, &p.a);
  ASSERT_EQ(run.status, Solver::kSuccess);
  ASSERT_LT(run.request, 0);
  // With 30 equations and 3 unknowns, dgels leaves the solution in the first 3 elements of b.
  for (int j = 0; j < p.n; ++j) EXPECT_NEAR(run.x[j], b[j], 1e-10) << j;
}

TEST(TrustRegionLeastSquares, RosenbrockReachesItsMinimumUnboundedAndStopsOnABound) {
  const SolverRun unbounded = runSolver(rosenbrock, nullptr, 2, 2, {-1.2, 1.0}, nullptr, nullptr);
  ASSERT_EQ(unbounded.status, Solver::kSuccess);
  ASSERT_LT(unbounded.request, 0);
  // Hitting the iteration limit also gives a negative request, so it is ruled out separately.
  EXPECT_NE(unbounded.request, Solver::kStopIterationLimit);
  EXPECT_NEAR(unbounded.x[0], 1.0, 1e-8);
  EXPECT_NEAR(unbounded.x[1], 1.0, 1e-8);
  EXPECT_LT(unbounded.results.finalResidualNorm, unbounded.results.initialResidualNorm);

  const double inf = std::numeric_limits<double>::infinity();
  const double lower[] = {-inf, -inf};
  // The bound cuts off the minimum at (1, 1). With x held at 0.5 the best y is 0.5^2 = 0.25, which
  // makes the second residual zero and leaves 0.5 in the first.
  const double upper[] = {0.5, inf};
  const SolverRun bounded = runSolver(rosenbrock, nullptr, 2, 2, {-1.2, 1.0}, lower, upper);
  ASSERT_EQ(bounded.status, Solver::kSuccess);
  ASSERT_LT(bounded.request, 0);
  EXPECT_NE(bounded.request, Solver::kStopIterationLimit);
  EXPECT_DOUBLE_EQ(bounded.x[0], 0.5);
  EXPECT_NEAR(bounded.x[1], 0.25, 1e-8);
  // The projected gradient vanishes: x may only fall (its gradient is
  // negative, pointing out of the box), y has none left.
  double f[2];
  rosenbrock(2, 2, bounded.x.data(), f, nullptr);
  // The Jacobian transposed times f. At (0.5, 0.25), f = (0.5, 0), so gx = -0.5 and gy = 0.
  const double gx = -f[0] - 20.0 * bounded.x[0] * f[1];
  const double gy = 10.0 * f[1];
  EXPECT_LT(gx, 0.0);
  EXPECT_NEAR(gy, 0.0, 1e-8);
}

TEST(TrustRegionLeastSquares, IterationLimitStopsWithItsOwnRequest) {
  const SolverRun run = runSolver(rosenbrock, nullptr, 2, 2, {-1.2, 1.0}, nullptr, nullptr, 3);
  ASSERT_EQ(run.status, Solver::kSuccess);
  EXPECT_EQ(run.request, Solver::kStopIterationLimit);
  EXPECT_EQ(run.results.iterations, 3);
  EXPECT_EQ(run.results.stopRequest, Solver::kStopIterationLimit);
}

TEST(TrustRegionLeastSquares, InitAndCheckRefuseBadInput) {
  const double x[] = {1.0, 2.0};
  struct Case {
    const char* name;
    int n, m, iterations;
    double step_bound;
    double tolerance;
  };
  // Each row spoils one argument and keeps the others acceptable, so a refusal can be traced to
  // that argument.
  const Case cases[] = {
      {"no parameters", 0, 2, 10, 1.0, 1e-10},
      {"fewer residuals than parameters", 2, 1, 10, 1.0, 1e-10},
      {"no iterations", 2, 2, 0, 1.0, 1e-10},
      {"step bound above 100", 2, 2, 10, 100.5, 1e-10},
      {"negative step bound", 2, 2, 10, -1.0, 1e-10},
      {"zero tolerance", 2, 2, 10, 1.0, 0.0},
  };
  for (const Case& c : cases) {
    Solver solver;
    Solver::Tolerances tolerances = {1e-10, 1e-10, 1e-10, 1e-10, 1e-10, 1e-10};
    tolerances[3] = c.tolerance;
    EXPECT_EQ(
        solver.init(c.n, c.m, x, nullptr, nullptr, tolerances, c.iterations, 10, c.step_bound),
        Solver::kInvalidOption)
        << c.name;
  }

  Solver solver;
  std::vector<double> jacobian(4, 0.0), residuals(2, 0.0);
  // Before init there is nothing to check against, and the report says so in `handle`.
  EXPECT_EQ(solver.check(jacobian.data(), residuals.data(), nullptr, nullptr, kTight).handle,
            Solver::kMissing);
  ASSERT_EQ(solver.init(2, 2, x, nullptr, nullptr, kTight, 10, 10, 0.0), Solver::kSuccess);
  Solver::Tolerances bad = kTight;
  bad[4] = -1e-3;
  Solver::CheckReport report =
      solver.check(jacobian.data(), residuals.data(), nullptr, nullptr, bad);
  EXPECT_EQ(report.tolerances, Solver::kInvalidValue);
  EXPECT_FALSE(report.allValid());
  // The second pair is crossed, 3 above 2, while the first is in order. Both bound arrays are
  // reported, as neither alone is at fault.
  const double lower[] = {0.0, 3.0};
  const double upper[] = {1.0, 2.0};
  // The missing Jacobian does not end the check early: bounds and residuals are still judged in
  // the same report.
  report = solver.check(nullptr, residuals.data(), lower, upper, kTight);
  EXPECT_EQ(report.jacobian, Solver::kMissing);
  EXPECT_EQ(report.lowerBounds, Solver::kInconsistent);
  EXPECT_EQ(report.upperBounds, Solver::kInconsistent);
  EXPECT_EQ(report.residuals, Solver::kValid);
}

TEST(TrustRegionLeastSquares, CentralDifferencesMatchTheAnalyticJacobian) {
  const double x[] = {-1.2, 1e-9};  // the second moves by the absolute step
  double jacobian[4];
  ASSERT_EQ(centralDifferenceJacobian(rosenbrock, 2, 2, jacobian, x, 1e-6, nullptr),
            Solver::kSuccess);
  EXPECT_NEAR(jacobian[0], -1.0, 1e-9);
  // Column-major: elements 0 and 1 are the derivatives by x[0], here -1 and 24. A central
  // difference of a quadratic has no truncation error, so the tolerance only has to cover
  // rounding.
  EXPECT_NEAR(jacobian[1], -20.0 * x[0], 1e-7);
  EXPECT_NEAR(jacobian[2], 0.0, 1e-9);
  EXPECT_NEAR(jacobian[3], 10.0, 1e-7);
  // A zero step would mean dividing by zero, and it is refused.
  EXPECT_EQ(centralDifferenceJacobian(rosenbrock, 2, 2, jacobian, x, 0.0, nullptr),
            Solver::kInvalidOption);
}
