/*
 * Fits pole/residue models to parameter matrices, derives the frequency grid that several matrices
 * share, and cascades a list of matrices. Both fitting entry points check the pole count, bring
 * the frequencies to hertz and hand the element values to enforceResiduePassivity; one writes the
 * sampled model back into the matrix, the other returns poles, residues and constants. Values are
 * laid out with the column fastest, then the row, then the point. The functions share no mutable
 * state, and progress goes out as Info messages.
 */
#include "core/matrix_operations/parameter_matrix_ext.h"

#include "core/matrix_operations/matrix_operations_p.h"
#include "core/records/wrapper_message_error.h"
#include "core/utilities/rational_fit.h"
#include "libraries/sparameters/cascading.h"
#include "libraries/sparameters/pelzo_sparameters_algo.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTime>

#include <complex>
#include <deque>

namespace ParameterMatrixExt {

namespace {

using Core::MatrixOperationsDetail::frequenciesHz;
using Core::MatrixOperationsDetail::sweepFrequenciesHz;
using ComplexVector = QVector<std::complex<double>>;

// Upper bound for elements times sweep points in fit: a 4-port has 16 elements and may therefore
// ask for 625000 points.
constexpr qint64 kMaxFittedValues = 10000000;

QString tr(const char* text) {
  return QCoreApplication::translate("ParameterMatrixExt", text);
}

void info(const QString& text) {
  emitMessageOutput(MessageLevel::Info, text);
}

// Elapsed time as minutes and seconds ("2 min 5 sec"); hours are dropped.
QString elapsedText(const QElapsedTimer& timer) {
  // The remainder keeps the value inside one day, the range QTime accepts, and small enough for
  // the cast to int.
  const qint64 ms = timer.elapsed() % (24LL * 3600 * 1000);
  return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)).toString(tr("m 'min' s 'sec'"));
}

// The public functions whose names the refusals carry, also when a helper
// raises them.
const char kFitFunction[] = "ParameterMatrixExt::fit";
const char kParametersFunction[] = "ParameterMatrixExt::getFittingParameters";

// Takes the line from the caller, so the error points at the check that failed and not at this
// helper.
[[noreturn]] void refuse(const QString& message, const char* function, int line) {
  throwRuntimeError(message, function, __FILE__, line);
}

// Pole counts accepted by both fits, checked in this order.
void validatePoles(int poles, int num_freqs, const char* function) {
  if (poles >= num_freqs)
    refuse(tr("Number of poles must be less than number of frequencies; "
              "Number of frequncies is %1.")
               .arg(num_freqs),
           function, __LINE__);
  if (poles % 2 == 1)
    refuse(tr("Number of poles must be even."), function, __LINE__);
  // Also catches negative odd counts: -3 % 2 is -1 in C++, so they pass the parity test above.
  // Together the checks demand at least 3 frequency points.
  if (poles < 2)
    refuse(tr("Number of poles must equal to or more than 2."), function, __LINE__);
}

// All n*n element values at every point, element index fastest.
ComplexVector allElementValues(const PelzoParameterMatrix& matrix) {
  // The library's value order is kept, so element (r, c) at point p sits at c + n * (r + n * p),
  // the order in which fitMatrix writes its results back.
  const std::vector<double> re = matrix.getReValues();
  const std::vector<double> im = matrix.getImValues();
  ComplexVector values(static_cast<int>(re.size()));
  for (size_t i = 0; i < re.size(); ++i) values[static_cast<int>(i)] = {re[i], im[i]};
  return values;
}

QVector<double> toQVector(const std::vector<double>& values) {
  return QVector<double>(values.begin(), values.end());
}

void storeModel(PelzoParameterMatrix& matrix, const std::vector<double>& frequencies,
                std::vector<double> re, std::vector<double> im) {
  // Unit code 0 is hertz, the unit sweepFrequenciesHz delivers. In fitMatrix this helper is the
  // one place that changes the matrix, so whatever fails before it leaves the data as they were.
  matrix.setFreq(frequencies, 0);
  matrix.setReIm(std::move(re), std::move(im));
}

void fitMatrix(PelzoParameterMatrix& matrix, int num_poles, bool common_poles, bool use_residue_d,
               const FrequencySweeper& sweeper, bool enforce_passivity, int max_iterations) {
  QElapsedTimer timer;
  timer.start();
  const qint64 sweep_points = sweeper.getNumPoints();
  const int n = matrix.getNumPorts();
  const int num_freqs = static_cast<int>(matrix.getNumFreqs());
  const qint64 elements = static_cast<qint64>(n) * n;

  // Computed in 64 bits and checked before the sweep's points are allocated. The divisions by n in
  // the message are reached with n nonzero, since without ports the product is 0.
  if (elements * sweep_points > kMaxFittedValues)
    refuse(tr("Please reduce frequency points; for %1 ports maximum number of "
              "frequency points is %2")
               .arg(n)
               .arg(kMaxFittedValues / n / n),
           kFitFunction, __LINE__);
  validatePoles(num_poles, num_freqs, kFitFunction);
  // A sweep without two points would leave a matrix without data behind a
  // successful call.
  if (sweep_points < 2)
    refuse(tr("The frequency sweep must have at least 2 points."), kFitFunction, __LINE__);
  PELZO_HARD_ASSERT(n > 0 && matrix.getParameterType() != ParameterTime);

  info(tr("Starting vector fitting..."));
  const std::vector<double> sweep = sweepFrequenciesHz(sweeper, n);
  const QVector<double> sweep_q = toQVector(sweep);
  const QVector<double> freqs = toQVector(frequenciesHz(matrix));
  const int nsw = static_cast<int>(sweep.size());
  // The limit checked above bounds nc * nsw by kMaxFittedValues, so the products and indices over
  // the sweep fit into int.
  const int nc = static_cast<int>(elements);

  std::vector<double> re(static_cast<size_t>(elements) * nsw, 0.0);
  std::vector<double> im(re.size(), 0.0);
  ComplexVector poles, residues;
  QVector<double> constants;
  QVector<double> fitted_freqs(num_freqs);
  double error = 0.0;

  if (common_poles) {
    const ComplexVector data = allElementValues(matrix);
    ComplexVector fitted(nc * num_freqs), evaluated(nc * nsw);
    // Fits on the matrix's own frequencies and samples the model on the sweep into evaluated.
    // Poles, residues and constants are passed unsized and not used afterwards, unlike in
    // getFittingParameters, which sizes them and passes true for the flag before the last
    // argument.
    Core::Utilities::enforceResiduePassivity(
        num_freqs, data, nc, freqs, num_poles, fitted, fitted_freqs, evaluated, sweep_q, nsw, error,
        enforce_passivity, max_iterations, poles, residues, constants, false, use_residue_d);
    for (int i = 0; i < nc * nsw; ++i) {
      re[static_cast<size_t>(i)] = evaluated[i].real();
      im[static_cast<size_t>(i)] = evaluated[i].imag();
    }
    info(tr("Fitting error = %1").arg(error) + ";");
    storeModel(matrix, sweep, std::move(re), std::move(im));
    info(tr("Number of points = %1").arg(matrix.getNumFreqs()) + ";");
  } else {
    ComplexVector data(num_freqs), fitted(num_freqs), evaluated(nsw);
    for (int r = 0; r < n; ++r) {
      for (int c = 0; c < n; ++c) {
        // Reads the matrix's original values for every element, which is why the results are
        // gathered in re and im and stored after both loops.
        for (int p = 0; p < num_freqs; ++p) data[p] = matrix.getComplex(r, c, p);
        Core::Utilities::enforceResiduePassivity(
            num_freqs, data, 1, freqs, num_poles, fitted, fitted_freqs, evaluated, sweep_q, nsw,
            error, false, 0, poles, residues, constants, false, use_residue_d);
        for (int k = 0; k < nsw; ++k) {
          // With n = 2, element (1, 0) at sweep point 3 goes to 0 + 2 * (1 + 2 * 3) = 14.
          const size_t index = static_cast<size_t>(c) + n * (r + static_cast<size_t>(n) * k);
          re[index] = evaluated[k].real();
          im[index] = evaluated[k].imag();
        }
        info(tr("Fitting error for S%1%2 = %3").arg(r + 1).arg(c + 1).arg(error));
      }
    }
    storeModel(matrix, sweep, std::move(re), std::move(im));
  }
  info(tr("Total Time: %1.").arg(elapsedText(timer)));
}

}  // namespace

void fit(PelzoParameterMatrix& matrix, int num_poles, bool common_poles, bool use_residue_d,
         const FrequencySweeper& sweeper, bool enforce_passivity, int max_iterations) {
  try {
    fitMatrix(matrix, num_poles, common_poles, use_residue_d, sweeper, enforce_passivity,
              max_iterations);
  } catch (...) {
    throwWrapperMessageError(tr("Error fitting matrix."), PELZO_FUNCTION_NAME, __FILE__, __LINE__);
  }
}

// Unlike fit, this lets refusals and fitting errors reach the caller unwrapped, and it leaves the
// matrix unchanged.
Core::ParameterMatrixFittingParameters getFittingParameters(const PelzoParameterMatrix& matrix,
                                                            const Core::FittingOptions& options) {
  QElapsedTimer timer;
  timer.start();
  int poles = options.num_poles_;
  const int num_freqs = static_cast<int>(matrix.getNumFreqs());
  const int n = matrix.getNumPorts();
  const int nc = n * n;

  validatePoles(poles, num_freqs, kParametersFunction);
  // A step that is not positive would refit the same count for ever; an odd
  // step would reach odd pole counts.
  if (options.poles_step_ <= 0 || options.poles_step_ % 2 != 0)
    refuse(tr("Pole step must be positive and even."), kParametersFunction, __LINE__);
  PELZO_HARD_ASSERT(n > 0 && matrix.getParameterType() != ParameterTime);

  info(tr("Starting vector fitting procedure..."));
  const ComplexVector data = allElementValues(matrix);
  const QVector<double> freqs = toQVector(frequenciesHz(matrix));
  ComplexVector fitted(nc * num_freqs), evaluated(nc * num_freqs), pole_values, residues;
  QVector<double> fitted_freqs(num_freqs), constants(nc);
  double error = 0.0;
  do {
    pole_values.resize(poles);
    // One residue per element and pole, so the size follows the pole count of each round: a 2-port
    // with 6 poles has 24.
    residues.resize(nc * poles);
    Core::Utilities::enforceResiduePassivity(
        num_freqs, data, nc, freqs, poles, fitted, fitted_freqs, evaluated, freqs, num_freqs, error,
        options.enforce_passivity_, options.max_passivity_iterations_, pole_values, residues,
        constants, true, options.fit_constant_term_);
    info(tr("Fitting error = %1; Number of poles = %2").arg(error).arg(poles));
    // The count can step past the last model tried. With 11 frequencies, 4 initial poles and a
    // step of 4, rounds run with 4 and 8; poles then becomes 12 and the loop ends. The result is
    // therefore taken from pole_values, which still holds 8, and not from poles.
    if (error > options.max_error_)
      poles += options.poles_step_;
  } while (error > options.max_error_ && poles < num_freqs);

  Core::ParameterMatrixFittingParameters result;
  result.poles_ = pole_values;
  result.residues_ = residues;
  result.constant_terms_ = constants;
  info(tr("Total time: %1.").arg(elapsedText(timer)));
  return result;
}

void getFittedFrequencies(std::vector<const PelzoParameterMatrix*> matrices, double& start,
                          double& stop, double& step, QVector<double>& grid) {
  bool first = true;
  for (const PelzoParameterMatrix* matrix : matrices) {
    PELZO_HARD_ASSERT(matrix);
    const std::vector<double> f = frequenciesHz(*matrix);
    if (f.size() < 2)
      PELZO_THROW_LOGIC_ERROR(
          tr("A matrix with fewer than 2 frequency points has no frequency step."));
    const double f0 = f.front();
    const double f1 = f.back();
    // Averaged over the whole range, so an unevenly sampled matrix counts with its mean spacing:
    // 11 points from 0 to 10 GHz give 1 GHz.
    const double mean_step = (f1 - f0) / static_cast<double>(f.size() - 1);
    if (first) {
      start = f0;
      stop = f1;
      step = mean_step;
      first = false;
      continue;
    }
    // Narrows the range to the overlap and keeps the coarsest step. Matrices over 0 to 10 GHz in 1
    // GHz steps and 2 to 8 GHz in 2 GHz steps give 2, 4, 6 and 8 GHz.
    if (f0 > start)
      start = f0;
    if (f1 < stop)
      stop = f1;
    if (mean_step > step)
      step = mean_step;
  }
  // Not positive (or NaN) the loop below would never end.
  if (!(step > 0.0))
    PELZO_THROW_LOGIC_ERROR(tr("The frequency step must be positive."));
  grid.clear();
  // The tenth of a step keeps the end point when repeated addition rounds slightly above stop; the
  // last point may thus lie a little beyond it. If the ranges are disjoint by more than that, the
  // grid stays empty and no error is raised.
  for (double point = start; point < stop + 0.1 * step;) {
    grid.append(point);
    // Near 10 GHz neighbouring doubles are about 2e-6 Hz apart, so adding 1e-7 Hz returns the same
    // point.
    const double next = point + step;
    // A step below the resolution of the points would never advance.
    if (next == point)
      PELZO_THROW_LOGIC_ERROR(tr("The frequency step must be positive."));
    point = next;
  }
}

}  // namespace ParameterMatrixExt

PelzoParameterMatrix cascadePortNetworks(const std::vector<const PelzoParameterMatrix*>& matrices) {
  if (matrices.empty())
    return PelzoParameterMatrix();
  // Every entry is checked before the first conversion, because scatteringChain passes null
  // entries through unchanged.
  for (const PelzoParameterMatrix* matrix : matrices) {
    // An unusable entry is a caller's mistake; an empty result would pass
    // for a cascade that happened.
    if (matrix == nullptr || !matrix->isValid())
      PELZO_THROW_LOGIC_ERROR(
          QCoreApplication::translate("ParameterMatrixExt", "Invalid matrix given for cascading."));
  }
  // The blocks are joined as S-parameters; the cascade is handed back in the
  // first block's type, at its reference, as the library's copy of it would be.
  std::deque<PelzoParameterMatrix> converted;
  // The chain may point into converted, so that deque has to live until the cascade has been
  // computed.
  const std::vector<const PelzoParameterMatrix*> chain =
      Core::MatrixOperationsDetail::scatteringChain(matrices, converted);
  const PelzoParameterMatrixPtr cascaded(
      pelzoCascadeParameterMatrixSequence(chain.data(), static_cast<pelzo_int32>(chain.size())));
  if (!cascaded)
    return PelzoParameterMatrix();
  // The type comes from the caller's first matrix, because the first entry of chain is already in
  // S form.
  cascaded->convertParameterType(matrices.front()->getParameterType());
  return *cascaded;
}
