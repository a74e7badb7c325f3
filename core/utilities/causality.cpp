/*
 * Rates how causal a network-parameter component is, builds a causal replacement for it and can
 * write such replacements back into a matrix. causalityCheck hands one component, or all of them
 * in parallel, to the worker, which re-grids it from zero frequency, sets the time axis,
 * transforms to an impulse response, reconstructs by the chosen method and then measures the early
 * energy. The CausalityInfo record carries the state between these steps, so their order matters:
 * time_ must exist before the reconstruction and reference_time_ must be final before the rating.
 * enforceMatrixCausality comes last and needs the records of the whole matrix.
 */
#include "core/utilities/causality.h"

#include "core/utilities/causality_p.h"
#include "core/utilities/omp_messages.h"
#include "libraries/math/complex_fft.h"
#include "libraries/math/parallel_threads.h"
#include "libraries/math/pelzo_math.h"
#include "libraries/sparameters/pelzo_sparameters_matrix.h"
#include "libraries/sparameters/quality_percentages.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/progress_relay.h"

#include <omp.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <vector>

namespace Core {
namespace Utilities {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kCausalLimit = 5e-7;
// Beyond this many grid points one component's transforms alone would need
// gigabytes; such a grid comes from a broken or absurdly fine first step.
constexpr double kMaxGridPoints = 16.0 * 1024 * 1024;
const char* const kSource = "core/utilities";

// Free functions have no class context for translation, so the context is named here.
QString tr(const char* text) {
  return QCoreApplication::translate("Core::Utilities", text);
}

QString componentName(const PelzoParameterMatrix& matrix, int row, int col) {
  return QString::fromStdString(PelzoParameterMatrix::getComponentName(
      matrix.getParameterType(), matrix.getPortDefinitionType(), matrix.getPortDefinitionMappings(),
      matrix.getNumPorts(), static_cast<pelzo_uint64>(row), static_cast<pelzo_uint64>(col), true));
}

// Inverse real FFT of the K one-sided values into w zero-initialised slots
// (real parts); slots beyond the N = 2K - 2 samples stay 0.
QVector<double> impulseResponse(const QVector<double>& re, const QVector<double>& im, int w) {
  QVector<double> out(std::max(w, 0), 0.0);
  const int K = std::min(re.size(), im.size());
  // A single value would make N zero and leave nothing to transform.
  if (K < 2 || w <= 0)
    return out;
  std::vector<pelzo_complex> spectrum(K);
  for (int k = 0; k < K; ++k) spectrum[k] = {re[k], im[k]};
  // K one-sided values describe a real signal of 2(K - 1) samples: K = 10 gives N = 18.
  const std::uint64_t N = 2 * static_cast<std::uint64_t>(K - 1);
  std::vector<pelzo_complex> samples(N);
  int err = 0;
  pelzoFftWrapper(static_cast<std::uint64_t>(K), spectrum.data(), samples.data(), 1.0, &err);
  if (err != 0)
    PELZO_THROW_RUNTIME_ERROR(tr("Cannot calculate the impulse response of a matrix component."));
  // w comes from a rounded-up quotient in createCausalityTimeData and can exceed N, so the copy
  // stops at the shorter of the two lengths.
  const int count = static_cast<int>(std::min<std::uint64_t>(N, static_cast<std::uint64_t>(w)));
  for (int i = 0; i < count; ++i) out[i] = samples[i].real();
  return out;
}

// A one-port matrix in hertz holding the given values.
PelzoParameterMatrix onePort(std::vector<double> freq, std::vector<double> re,
                             std::vector<double> im) {
  PelzoParameterMatrix m;
  m.setNumPorts(1);
  m.setFreq(std::move(freq), 0);
  m.setReIm(std::move(re), std::move(im));
  return m;
}

// The impulse response is one period of a periodic signal, so its second
// half (from sample N/2 = K - 1 on) holds the negative times. The delay of
// the frequency-domain model never reaches past that half, so energy there
// arrived before any delay: a time-advanced response, e^{+j w tau}, lands
// there and would otherwise pass as causal. Share of that energy.
double wrappedEnergyShare(const QVector<double>& times, const QVector<double>& h, int start) {
  const int w = std::min(times.size(), h.size());
  // With K = 10 and w = 18 the tail runs from sample 9 to sample 17. A start at the last sample or
  // later leaves no interval to integrate.
  if (start >= w - 1)
    return 0.0;
  std::vector<double> e(w);
  for (int i = 0; i < w; ++i) e[i] = h[i] * h[i];
  int err = 0;
  const double total = integrateTrapezoidUniform(times.constData(), e.data(), w, &err);
  const double tail =
      integrateTrapezoidUniform(times.constData() + start, e.data() + start, w - start, &err);
  return tail / total;
}

// Round half up, also for negative quotients.
long long roundHalfUp(double q) {
  if (q >= 0.0)
    return static_cast<long long>(std::floor(q + 0.5));
  // Truncation goes toward zero, so the fraction is first made positive by stepping below q. For q
  // = -2.5, a is -3, the second term is trunc(1.0) = 1 and the result is -2; for q = -2.6 the
  // second term is trunc(0.9) = 0 and the result is -3.
  const double a = std::trunc(q - 1.0);
  return static_cast<long long>(a + std::trunc(q - a + 0.5));
}

}  // namespace

namespace Detail {

QVector<double> minimumPhaseDelayErrors(const QVector<std::complex<double>>& model,
                                        const QVector<std::complex<double>>& data, double df,
                                        double dt, int count) {
  const int n = std::min(model.size(), data.size());
  QVector<double> errors(std::max(count, 0), 0.0);
  if (count <= 0)
    return errors;
  // |M e^{-j phi} - D|^2 = |M|^2 + |D|^2 - 2 Re(M conj(D) e^{-j phi}): the
  // cross term over all candidates is one chirp transform of M conj(D).
  double energy = 0.0;
  std::vector<std::complex<double>> cross(n);
  for (int j = 0; j < n; ++j) {
    // Both squared magnitudes are the same for every delay, so they are summed once; only the
    // cross term depends on the candidate.
    energy += std::norm(model[j]) + std::norm(data[j]);
    cross[j] = model[j] * std::conj(data[j]);
  }
  std::vector<std::complex<double>> sums(count);
  // df * dt is the phase in turns for one grid step and one delay step: grid index 3 with delay
  // index 2 turns by 6 * df * dt.
  if (!chirpTransform(static_cast<std::uint64_t>(n), cross.data(),
                      static_cast<std::uint64_t>(count), df * dt, sums.data()))
    PELZO_THROW_RUNTIME_ERROR(tr("Cannot calculate the delay of the minimum-phase model."));
  for (int k = 0; k < count; ++k) errors[k] = energy - 2.0 * sums[k].real();
  return errors;
}

QVector<std::complex<double>> timeDomainSpectrum(const QVector<double>& folded_response, int K) {
  QVector<std::complex<double>> out(std::max(K, 0), {0.0, 0.0});
  const int w = folded_response.size();
  if (K < 2 || w == 0)
    return out;
  // t_i f_k = i k / N on the check's grid, so sample i folds onto i mod N.
  const std::uint64_t N = 2 * static_cast<std::uint64_t>(K - 1);
  std::vector<pelzo_complex> samples(N, {0.0, 0.0});
  for (int i = 0; i < w; ++i) {
    const double c = (i == 0 || i == w - 1) ? 0.5 : 1.0;
    // The modulo matters when w is larger than N. With K = 10 and w = 19, sample 18 lands on slot
    // 0 and joins the half-weighted first sample instead of running past the buffer.
    samples[static_cast<std::uint64_t>(i) % N] += c * folded_response[i];
  }
  std::vector<pelzo_complex> spectrum(K);
  int err = 0;
  // Direction -1 reads N samples and yields K values, the reverse of the call in impulseResponse.
  pelzoFftWrapper(static_cast<std::uint64_t>(K), samples.data(), spectrum.data(), -1.0, &err);
  if (err != 0)
    PELZO_THROW_RUNTIME_ERROR(tr("Cannot calculate the spectrum of the causal time response."));
  std::copy(spectrum.begin(), spectrum.end(), out.begin());
  return out;
}

}  // namespace Detail

void createCausalityTimeData(const QVector<double>& freq, CausalityInfo& info) {
  PELZO_HARD_ASSERT(freq.size() >= 2 && freq.back() > 0);
  // This spacing makes the time axis match the samples of the inverse transform. A grid of 10
  // points from 0 to 900 MHz has dt = 0.556 ns and a period of 1 / 100 MHz = 10 ns, so 18 samples,
  // which is 2K - 2. Rounding in the quotient can let the ceil add one more.
  const double dt = 0.5 / freq.back();
  const double count = std::ceil((1.0 / (freq[1] - freq[0])) / dt);
  // Equal first frequencies make the quotient infinite, and converting that to int would be
  // undefined, so such a grid gets an empty time axis.
  const int w = std::isfinite(count) && count > 0.0 ? static_cast<int>(count) : 0;
  info.time_.resize(w);
  for (int i = 0; i < w; ++i) info.time_[i] = i * dt;
}

void reconstructMinimumPhase(const QVector<double>& grid, CausalityInfo& info) {
  PELZO_HARD_ASSERT(grid.size() >= 2 && info.time_.size() >= 2);
  const double df = grid[1] - grid[0];
  // Number of steps in the grid. Rounding absorbs the error that the worker's repeated addition of
  // df leaves in the last point: 900 MHz at 100 MHz gives e = 9 and therefore 10 points.
  const long long e = roundHalfUp(grid.back() / df);
  PELZO_HARD_ASSERT(e >= 2 && e < kMaxGridPoints);

  // The component on the uniform grid g_j = j df.
  std::vector<double> g(static_cast<size_t>(e) + 1);
  // Multiplying keeps the rounding error from building up along the grid, as it does with a
  // running sum.
  for (size_t j = 0; j < g.size(); ++j) g[j] = static_cast<double>(j) * df;
  PelzoParameterMatrix data =
      onePort(std::vector<double>(grid.constBegin(), grid.constEnd()),
              std::vector<double>(info.re_.constBegin(), info.re_.constEnd()),
              std::vector<double>(info.im_.constBegin(), info.im_.constEnd()));
  data.interpolate(g);
  const std::vector<double> re = data.getReValues();
  const std::vector<double> im = data.getImValues();
  const size_t points = g.size();

  // Log magnitude and its minimum phase from the folded real cepstrum.
  std::vector<pelzo_complex> log_magnitude(points);
  for (size_t j = 0; j < points; ++j) {
    const double power = re[j] * re[j] + im[j] * im[j];
    // The floor keeps log(0), which is minus infinity, out of the transform, where one such value
    // would spoil every output. A power of exactly 1e-20 still gives about -23; anything below it
    // becomes -200.
    log_magnitude[j] = {power >= 1e-20 ? 0.5 * std::log(power) : -200.0, 0.0};
  }
  const size_t N = 2 * static_cast<size_t>(e);
  std::vector<pelzo_complex> cepstrum(N);
  int err = 0;
  pelzoFftWrapper(points, log_magnitude.data(), cepstrum.data(), 1.0, &err);
  // The cepstrum of a real log magnitude is even. Negating its second half makes it odd, and the
  // transform of an odd real sequence is purely imaginary: that is the minimum phase. With e = 4
  // there are 8 slots; 5 to 7 change sign, while 0 and 4 have no partner and add only to the real
  // part.
  for (size_t i = points; i < N; ++i) cepstrum[i] = -cepstrum[i];
  std::vector<pelzo_complex> folded(points);
  int err2 = 0;
  pelzoFftWrapper(points, cepstrum.data(), folded.data(), -1.0, &err2);
  if (err != 0 || err2 != 0)
    PELZO_THROW_RUNTIME_ERROR(tr("Cannot calculate the minimum phase of a matrix component."));

  QVector<std::complex<double>> model(static_cast<int>(points));
  QVector<std::complex<double>> values(static_cast<int>(points));
  for (size_t j = 0; j < points; ++j) {
    // The phase comes from the imaginary part alone; the real part of folded is not the log
    // magnitude after the sign change, so the magnitude is taken from log_magnitude.
    model[j] = std::polar(std::exp(log_magnitude[j].real()), folded[j].imag());
    values[j] = {re[j], im[j]};
  }

  // Delay: the first whole number of time steps with the smallest error.
  const double dt = info.time_[1] - info.time_[0];
  // As many candidates as grid points, so the delays run from 0 to e * dt, half the period. With e
  // = 9 and dt = 0.556 ns the longest delay tried is 5 ns.
  const QVector<double> errors =
      Detail::minimumPhaseDelayErrors(model, values, df, dt, static_cast<int>(points));
  int best = 0;
  double smallest = 1e9;
  for (int k = 0; k < errors.size(); ++k) {
    // The strict comparison keeps the shortest delay among equal errors. If no error is below the
    // start value, the delay stays 0.
    if (errors[k] < smallest) {
      smallest = errors[k];
      best = k;
    }
  }
  info.reference_time_ = best * dt;

  // The delayed model, brought back onto the caller's grid.
  std::vector<double> model_re(points);
  std::vector<double> model_im(points);
  for (size_t j = 0; j < points; ++j) {
    const double magnitude = std::exp(log_magnitude[j].real());
    // A delay turns the phase in proportion to frequency: 0.5 ns at 1 GHz subtracts pi.
    const double phase = folded[j].imag() - 2.0 * kPi * g[j] * info.reference_time_;
    model_re[j] = magnitude * std::cos(phase);
    model_im[j] = magnitude * std::sin(phase);
  }
  PelzoParameterMatrix causal = onePort(g, std::move(model_re), std::move(model_im));
  // Needed so that causal_re_ and causal_im_ have one value for each entry of re_ and im_ and can
  // go through the same inverse transform.
  causal.interpolate(std::vector<double>(grid.constBegin(), grid.constEnd()));
  const std::vector<double> causal_re = causal.getReValues();
  const std::vector<double> causal_im = causal.getImValues();
  info.causal_re_ = QVector<double>(causal_re.begin(), causal_re.end());
  info.causal_im_ = QVector<double>(causal_im.begin(), causal_im.end());
  // The worker passes info.freq_ itself as grid, so this assignment has to stay last: it changes
  // what grid refers to.
  info.freq_ = QVector<double>(g.begin(), g.end());
}

void causalityCheckWorker(const PelzoParameterMatrix& matrix, int row, int col, CausalityInfo& info,
                          int method) {
  // Only this component is read and re-gridded: the resampling treats every
  // element on its own, so the rest of the matrix would not change it.
  const std::vector<double> f = matrix.getFreqValues(0);
  PELZO_HARD_ASSERT(f.size() >= 2);
  const double fmax = f.back();
  const double df = f[1] - f[0];
  // Written as a negated comparison so that a NaN step is refused too. A zero or negative step
  // would keep the grid loop below from ever reaching fmax.
  if (!(df > 0.0) || !std::isfinite(fmax))
    PELZO_THROW_RUNTIME_ERROR(
        tr("The frequencies of this matrix do not rise, causality can't be checked."));
  // Checked before the grid is built, because the loop allocates one entry per step. A matrix up
  // to 10 GHz with a first step of 100 Hz would ask for 100 million points and is refused here.
  if (fmax / df > kMaxGridPoints)
    PELZO_THROW_RUNTIME_ERROR(
        tr("The first frequency step of this matrix is too fine, causality can't be checked."));

  const size_t F = f.size();
  std::vector<double> re(F);
  std::vector<double> im(F);
  if (!pelzoParameterMatrixGetComponentValues(&matrix, static_cast<pelzo_uint64>(row),
                                              static_cast<pelzo_uint64>(col), re.data(), im.data()))
    PELZO_THROW_RUNTIME_ERROR(
        "Cannot get component value in a matrix: Invalid matrix or row / column given.");

  std::vector<double> grid;
  // The first step sets the spacing of the whole grid, and fmax itself stays out: frequencies from
  // 100 MHz to 1 GHz in steps of 100 MHz give the ten points 0 to 900 MHz.
  for (double g = 0.0; g < fmax; g += df) grid.push_back(g);
  PelzoParameterMatrix component = onePort(f, std::move(re), std::move(im));
  component.interpolate(grid);
  const std::vector<double> grid_re = component.getReValues();
  const std::vector<double> grid_im = component.getImValues();
  const std::vector<double> grid_f = component.getFreqValues(0);
  info.re_ = QVector<double>(grid_re.begin(), grid_re.end());
  info.im_ = QVector<double>(grid_im.begin(), grid_im.end());
  info.freq_ = QVector<double>(grid_f.begin(), grid_f.end());
  // Only the frequency-domain method replaces this; the others are rated against time zero.
  info.reference_time_ = 0.0;
  const int K = info.re_.size();

  // Has to precede the transforms and the reconstruction, which take their length and time step
  // from time_.
  createCausalityTimeData(info.freq_, info);
  const int w = info.time_.size();
  info.time_response_ = impulseResponse(info.re_, info.im_, w);

  if (method == CausalityMethod::FrequencyDomain) {
    reconstructMinimumPhase(info.freq_, info);
    info.causal_time_response_ = impulseResponse(info.causal_re_, info.causal_im_, w);
  } else if (method == CausalityMethod::TimeDomain) {
    // The first sample folded into the second, the rest as it is.
    QVector<double> folded(info.time_response_.size());
    if (!folded.isEmpty())
      prefixSumFirstTwo(folded.size(), info.time_response_.constData(), folded.data());
    info.causal_time_response_ = folded;
    const QVector<std::complex<double>> spectrum = Detail::timeDomainSpectrum(folded, K);
    info.causal_re_.resize(K);
    info.causal_im_.resize(K);
    for (int k = 0; k < K; ++k) {
      info.causal_re_[k] = spectrum[k].real();
      info.causal_im_[k] = spectrum[k].imag();
    }
  }

  // Energy at or before the delay counts as non-causal.
  int idx = 0;
  // Both reference_time_ and time_ are whole multiples of the same dt, so a fitted delay of 7
  // steps compares equal at i = 7 and idx ends there. With reference time 0, idx stays 0.
  for (int i = 0; i < w && info.reference_time_ >= info.time_[i]; ++i) idx = i;
  pelzo_int32 status = 0;
  info.non_causality_ = pelzoCalculateCausalityPercent(
      info.time_.constData(), w, info.time_response_.constData(), idx, &status);
  // K - 1 is half of N, the first sample that stands for a negative time. This share is added to
  // the one before the delay, so energy in either place can make the component non-causal.
  if (method == CausalityMethod::FrequencyDomain)
    info.non_causality_ += wrappedEnergyShare(info.time_, info.time_response_, K - 1);
  // The flag is only raised here, never cleared, so the record should come in fresh, as both
  // callers provide it. A NaN share fails the comparison and leaves the flag alone.
  if (info.non_causality_ < kCausalLimit)
    info.causal_ = true;
}

QVector<CausalityInfo> causalityCheckAllComponents(const PelzoParameterMatrix& matrix, int method) {
  const int n = matrix.getNumPorts();
  const int total = n * n;
  std::atomic<int> finished{0};
  std::atomic<bool> failed{false};
  std::exception_ptr captured;
  QStringList messages;

  setGlobalProgress(ProgressState::Value, 0.0, true, "%p%");
  emitMessageOutput(MessageLevel::Info, tr("Checking causality..."));

  QVector<CausalityInfo> result(total);
  // Each iteration writes only its own record; no iteration may detach or
  // resize the shared list.
  CausalityInfo* records = result.data();

#pragma omp parallel for schedule(static) num_threads(ParallelThreads::loopThreads(total))
  for (int i = 0; i < total; ++i) {
    const int row = i / n;
    const int col = i % n;
    QString text;
    // An OpenMP loop cannot be left early, so after a failure the remaining iterations run through
    // without work. Components already in progress still finish.
    if (!failed.load()) {
      // An exception that leaves the body of a parallel loop ends the program, so whatever is
      // thrown is kept here and passed on after the loop.
      try {
        causalityCheckWorker(matrix, row, col, records[i], method);
        text = (records[i].causal_ ? tr("Matrix component %1 is causal.")
                                   : tr("Matrix component %1 is non-causal."))
                   .arg(componentName(matrix, row, col));
        ++finished;
      } catch (...) {
        failed.store(true);
#pragma omp critical
        // Unnamed critical sections share one lock, so this write cannot collide with the one in
        // the message block below.
        captured = std::current_exception();
      }
    }
#pragma omp critical
    {
      try {
        const int done = finished.load();
        if (!text.isEmpty())
          messages << text;
        // Thread 0 of the team is the thread that entered the loop, so progress and messages go
        // out only from there. The other threads just queue their texts, and what is left at the
        // end is handed to the flush after the loop.
        if (omp_get_thread_num() == 0) {
          setGlobalProgress(ProgressState::Value, static_cast<double>(done) / total, true, "%p%");
          // Components finish in any order; sorting orders the texts within one batch, not across
          // batches.
          messages.sort();
          for (const QString& message : messages) emitMessageOutput(MessageLevel::Info, message);
          messages.clear();
        }
      } catch (...) {
        // A receiver of the relays failed: stop like a failed component.
        failed.store(true);
        captured = std::current_exception();
      }
    }
  }

  ompFlushMessagesAndRethrow(messages, captured);

  // Reached only when no component failed, so every record has its verdict by now.
  const bool causal = std::all_of(result.cbegin(), result.cend(),
                                  [](const CausalityInfo& info) { return info.causal_; });
  emitMessageOutput(MessageLevel::Info, causal ? tr("Causality checked, matrix is causal.")
                                               : tr("Causality checked, matrix is non-causal."));
  return result;
}

QVector<CausalityInfo> causalityCheck(const PelzoParameterMatrix& matrix, int row, int col,
                                      int method) {
  // The grid starts at zero, so its points below the first matrix frequency have no data of their
  // own. This limits how wide that gap may be.
  if (matrix.getFreq(0, 2) > 500.0) {
    const QString message =
        tr("There is no low frequency data in this matrix, causality can't be checked.");
    reportErrorQString(message, "Core::Utilities::causalityCheck", kSource, __LINE__);
    throw ERuntimeError(message, "Core::Utilities::causalityCheck", kSource, __LINE__);
  }
  QElapsedTimer timer;
  timer.start();

  QVector<CausalityInfo> result;
  if (row == -1 && col == -1) {
    result = causalityCheckAllComponents(matrix, method);
  } else {
    result.resize(1);
    const QString name = componentName(matrix, row, col);
    causalityCheckWorker(matrix, row, col, result[0], method);
    emitMessageOutput(MessageLevel::Info,
                      (result[0].causal_ ? tr("Causality checked, matrix component %1 is causal.")
                                         : tr("Causality checked, matrix component %1 is "
                                              "non-causal."))
                          .arg(name));
  }

  // The elapsed milliseconds are formatted as a time of day counted from the epoch: 125000 ms
  // reads "2 min 5 sec". UTC keeps a local zone offset from shifting the minutes.
  const QString elapsed =
      QDateTime::fromMSecsSinceEpoch(timer.elapsed(), Qt::UTC).toString(tr("m 'min' s 'sec'"));
  emitMessageOutput(MessageLevel::Info, tr("Causality calculation time: %1.").arg(elapsed));
  return result;
}

bool enforceMatrixCausality(PelzoParameterMatrix& matrix, const QVector<CausalityInfo>& infos) {
  const int n = matrix.getNumPorts();
  PELZO_HARD_ASSERT(infos.size() >= n * n);
  const std::vector<double> f = matrix.getFreqValues(0);
  const size_t F = f.size();
  // Full copies of the current values, so whatever the loops skip is written back unchanged.
  std::vector<double> re = matrix.getReValues();
  std::vector<double> im = matrix.getImValues();
  const double f_first = F > 0 ? f[0] : 0.0;
  const size_t block = static_cast<size_t>(n) * static_cast<size_t>(n);
  for (int row = 0; row < n; ++row) {
    for (int col = 0; col < n; ++col) {
      const CausalityInfo& r = infos[row * n + col];
      if (r.freq_.size() < 2)
        continue;
      const double step = r.freq_[1] - r.freq_[0];
      // A matrix frequency on the grid may come out a hair below its index
      // (0.3 GHz / 0.1 GHz = 2.9999...); flooring that would shift every
      // value by one grid point.
      const double first_index = std::floor(f_first / step + 1e-6);
      // A record without a usable grid leaves its element as it is.
      if (!(step > 0.0) || !(first_index >= 0.0) || first_index > 1e15)
        continue;
      // The upper bound just checked keeps this conversion within the integer range.
      const long long m = static_cast<long long>(first_index);
      // Grid points left from index m on. A record without a reconstruction has empty causal
      // values, which makes this zero or negative, and the copy loop then does not run.
      const long long available =
          static_cast<long long>(std::min(r.causal_re_.size(), r.causal_im_.size())) - m;
      // Matrix frequency i takes grid value m + i, which requires the matrix to be spaced by the
      // same step. For 100 MHz to 1 GHz, m is 1 and the ten grid points leave 9 values, so the
      // tenth frequency, beyond the grid, keeps its own value.
      const long long count = std::min<long long>(available, static_cast<long long>(F));
      for (long long i = 0; i < count; ++i) {
        // Values lie in one n * n block per frequency, row by row inside it: for n = 2, row 1,
        // column 0 and i = 3 the index is 0 + 2 + 12 = 14.
        const size_t index = static_cast<size_t>(col) + static_cast<size_t>(n) * row +
                             block * static_cast<size_t>(i);
        re[index] = r.causal_re_[static_cast<int>(m + i)];
        im[index] = r.causal_im_[static_cast<int>(m + i)];
      }
    }
  }
  matrix.setReIm(std::move(re), std::move(im));
  return true;
}

}  // namespace Utilities
}  // namespace Core
