#pragma once
// The loss per inch of a de-embedded length difference, its smoothed curve
// and the uncertainty of the measurement against that curve.
//
// Frequencies are in GHz and ascending. The loss model, anchored at the
// first fitted point (f0, y0), is y(f) = y0 + a d^2 + b d + c d^p with
// d = f - f0, fitted with the bounds a in [-10, 0], b and c in [0, 100],
// p in [0.2, 0.8] by bounded nonlinear least squares.

#include <QVector>

#include <limits>
#include <vector>

namespace Core {

// What the residual of the loss fit reads: the measured values, their
// frequencies and weights, all of one length.
struct DeltaLFittingData {
  std::vector<double> measured;
  std::vector<double> frequencies;
  std::vector<double> weights;
  // Derived once per fit so that the many residual evaluations of the
  // central differences cost one exponential per point.
  std::vector<double> rootWeights;
  std::vector<double> logDistances;  // log(f - f0); -inf at f0
  // (f - f0)^p for the last p seen: the differences of a, b and c leave p
  // alone, so most residual evaluations need no exponential at all.
  std::vector<double> powers;
  double powersExponent = std::numeric_limits<double>::quiet_NaN();
};

// The length of one trace in inches, refused (ERuntimeError, reported first) unless finite and
// above zero: a length that is NaN, 0 or not a number would turn a table into NaN and infinity.
double DeltaLCheckTraceLength(double inches);

// out[i] = -(values[i] / length): a dB insertion loss over a length becomes a
// positive loss per unit length. Refuses a zero or non-finite length, and a
// value that is not finite (no transmission, -inf dB, or NaN).
QVector<double>& DeltaLGetLossPerInch(QVector<double>& out, const QVector<double>& values,
                                      double length);

// The smoothed loss curve of `loss` (of the same length as `frequencies`)
// into out: points below 0.2 GHz keep their measured values; above, the loss
// model fitted over a window from 0.2 GHz whose upper end a halving search
// moves to the first frequency at which the measurement leaves the model by
// 20 % or more. Refuses a highest frequency below 10 GHz.
void DeltaLGetFittedCurve(const QVector<double>& frequencies, const QVector<double>& loss,
                          QVector<double>& out);

// At each report frequency e: the points within (e - 1, e + 1] GHz plus the
// first one above, D = measured - fitted over them, and
// (|mean D| + 3 sigma D) / |fitted at the window's centre| in per cent.
// centreIndices receives those centres.
void DeltaLGetUncertainty(const QVector<double>& frequencies, const QVector<double>& measured,
                          const QVector<double>& fitted, const QVector<double>& reportFrequencies,
                          QVector<int>& centreIndices, QVector<double>& uncertainties);

// The weighted bounded fit of the loss model: x (a, b, c, p) is the start
// point and receives the solution. precisions are the six stopping
// tolerances of the trust-region solver. Throws ERuntimeError when the
// solver refuses.
void DeltaLFitting_InsertionLoss(std::vector<double> measured, double initialStepBound,
                                 double jacobianPrecision, std::vector<double> precisions,
                                 std::vector<double>& x, std::vector<double> frequencies,
                                 std::vector<double> upperBounds, std::vector<double> lowerBounds,
                                 std::vector<double> weights);

// sqrt(w_i) (c d^p + a d^2 + b d + y0 - measured_i) for i < m; data is a
// DeltaLFittingData (its cache of powers is updated).
void deltaLFittingResidual(int m, int n, const double* x, double* residuals, void* data);

}  // namespace Core
