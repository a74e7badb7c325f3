#include "core/matrix_operations/gated_passivity_p.h"
#include "core/matrix_operations/matrix_operations_p.h"
#include "core/matrix_operations/parameter_matrix_operations.h"
#include "core/records/wrapper_message_error.h"
#include "libraries/math/pelzo_math.h"
#include "libraries/sparameters/scattering_form.h"
#include "libraries/sparameters/touchstone_writer.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/progress_relay.h"
#include "libraries/support/units.h"

#include <atomic>
#include <cmath>
#include <complex>
#include <exception>
#include <optional>

#include <omp.h>

namespace Core {
namespace ParameterMatrixOperations {

using namespace MatrixOperationsDetail;

namespace {

using Complex = std::complex<double>;

// Longest time record per element; beyond it the buffers of a whole matrix
// could not be allocated anyway.
constexpr double kMaxTimePoints = 268435456.0;  // 2^28

// The delay plus the fixed 20 ps lead of the pulse, in the delay's own unit.
TimeValue withPulseLead(TimeValue delay) {
  const double seconds_per_unit = secondsPerTimeUnit(delay.unit);
  if (seconds_per_unit != 0.0)
    delay.value += 2e-11 / seconds_per_unit;
  return delay;
}

// Pulse response of element (row, col) over the grid, real parts stored at
// col + ports (row + ports t).
void calculateFixtureCharacterizationTParametersHelper(
    int row, int col, int ports, size_t num_time_points, const PelzoParameterMatrix& interpolated,
    const std::vector<double>& grid, double rise_time_s, double delay_s, double* buffer) {
  const std::vector<Complex> values = interpolated.getComplex(row, col);
  std::vector<double> times(num_time_points);
  std::vector<Complex> response(num_time_points);
  int err = -1;
  const bool ok =
      pelzoCalculateStepTdr(grid.size(), values.data(), grid.data(), times.data(), response.data(),
                            rise_time_s, delay_s, 50.0, false, &err, false);
  if (!ok || err != 0)
    PELZO_THROW_LOGIC_ERROR(trOperations("Error performing TDR calculation."));
  const size_t n = static_cast<size_t>(ports);
  for (size_t t = 0; t < num_time_points; ++t) {
    // A NaN or infinite value in the element's data spreads over its whole response; such time
    // parameters must not pass for a result.
    if (!std::isfinite(response[t].real()))
      PELZO_THROW_LOGIC_ERROR(trOperations("Error converting to time-parameters: the response of "
                                           "element (%1, %2) is not a finite number.")
                                  .arg(row + 1)
                                  .arg(col + 1));
    buffer[static_cast<size_t>(col) + n * (static_cast<size_t>(row) + n * t)] = response[t].real();
  }
}

// "35 ps", "inf s"; a unit outside the table by its code.
QString timeText(const TimeValue& time) {
  if (secondsPerTimeUnit(time.unit) == 0.0)
    return trOperations("%1 (unit code %2)").arg(time.value).arg(time.unit);
  return QStringLiteral("%1 %2").arg(time.value).arg(EnumBase<Time>::getStorableName(time.unit));
}

// A rise time that is not NaN in seconds. An infinite one turns every sample into NaN; zero, a
// negative one or an unknown unit shapes no pulse at all.
double riseTimeSeconds(const TimeValue& rise_time) {
  const double rise_s = toSeconds(rise_time);
  if (!(rise_s > 0.0 && std::isfinite(rise_s)))
    PELZO_THROW_LOGIC_ERROR(
        trOperations("The rise time must be a finite time above 0, or NaN for the default rise "
                     "time: %1 given.")
            .arg(timeText(rise_time)));
  return rise_s;
}

// The weight, against DC, that the pulse of the default rise time keeps at the top of its band:
// on the way back from time what a gate leaves there is amplified at most 1 / 0.2 = 5-fold.
constexpr double kDefaultPulseWeight = 0.2;

// The least weight, against DC, that the pulse may keep at the top of the band on the way back
// from time: what a gate leaves there is divided by it.
constexpr double kLeastPulseWeight = 1e-3;

// The longest rise time, in seconds, whose pulse keeps `weight` of its DC value at `f_hz`.
double longestRiseSeconds(double weight, double f_hz) {
  return 3.0 * std::sqrt(-2.0 * std::log(weight)) / (2.0 * M_PI * f_hz);
}

// Where a rise time longer than the default one divides the band handed back by a weaker pulse
// than the default does at the band's top, and with it what a gate leaves there.
struct AmplifiedBand {
  double from_hz = 0.0;
  double top_hz = 0.0;
  double amplification = 0.0;  // at the top
  double longest_ps = 0.0;     // the longest rise time that keeps the default's weight at the top
};

// The band above the point where the pulse of standard deviation `sigma` keeps less than the
// default's weight, up to `top_hz`; none when it keeps that weight to the top.
std::optional<AmplifiedBand> amplifiedBand(double sigma, double top_hz) {
  const double limit_hz = std::sqrt(-2.0 * std::log(kDefaultPulseWeight)) / (2.0 * M_PI * sigma);
  if (!(limit_hz < top_hz))
    return std::nullopt;
  const double w = 2.0 * M_PI * top_hz;
  AmplifiedBand band;
  band.from_hz = limit_hz;
  band.top_hz = top_hz;
  band.amplification = std::exp(w * w * sigma * sigma / 2.0);
  band.longest_ps = longestRiseSeconds(kDefaultPulseWeight, top_hz) * 1e12;
  return band;
}

// "The rise time 88 ps amplifies what a gate leaves above 9.73 GHz ... up to 892-fold at 20 GHz"
QString amplifiedBandText(const TimeValue& rise_time, const AmplifiedBand& band) {
  return trOperations(
             "The rise time %1 amplifies what a gate leaves above %2 GHz more than the "
             "default rise time does at the top of the band (%3-fold), up to %4-fold at "
             "%5 GHz")
      .arg(timeText(rise_time))
      .arg(band.from_hz * 1e-9, 0, 'g', 3)
      .arg(1.0 / kDefaultPulseWeight, 0, 'g', 3)
      .arg(band.amplification, 0, 'f', 0)
      .arg(band.top_hz * 1e-9, 0, 'g', 6);
}

QString longestRiseText(const AmplifiedBand& band) {
  return trOperations(
             "A rise time of at most %1 ps keeps the whole band as reliable as the "
             "default one.")
      .arg(std::floor(band.longest_ps * 10.0) / 10.0, 0, 'f', 1);
}

// The words a gated result carries. Gated S-parameters materially less passive than the
// network they were gated from are named with their bands, and with the cause where it is known.
// Time parameters that end at the top of the network's band hold a gate's residue there (a lossy
// line gated around its pulse came back with |S21| up to 80 at the top of a 20 GHz band, at the
// default rise time), and a rise time longer than the default one amplifies a residue: both make
// single elements exceed what the network has, and are warned of. Where each element stays
// within and only the elements together are not passive, the gates kept parts that do not belong
// together (the first reflection and the first transmission of a mismatched line): told at Info
// level. The pulse's weight alone only says how much a residue would be amplified: gated as the
// Gating tool gates, from a copy extended beyond the band, a lossy line came back as right at
// 64 ps on 20 GHz as at the default, so a result that stays passive there is not called
// unreliable.
// Returns the texts told at Warning level, for the result to carry.
QStringList reportGatedResult(const GatedPassivityExcess& excess,
                              const std::optional<AmplifiedBand>& amplified,
                              const TimeValue& rise_time, double time_top_hz, double source_top_hz,
                              size_t points) {
  if (!excess.judged) {
    QString text = trOperations(
        "The passivity of the gated S-parameters could not be checked: a "
        "singular value decomposition failed.");
    if (amplified)
      text += QLatin1Char(' ') + amplifiedBandText(rise_time, *amplified) + QLatin1Char('.') +
              QLatin1Char(' ') + longestRiseText(*amplified);
    emitMessageOutput(MessageLevel::Warning, text);
    return {text};
  }
  // Time parameters of the network itself, not of a copy extended beyond its band, end where
  // the network's band does: a gate's residue there reaches the last band and makes single
  // elements exceed what the network has in the bands below it.
  const bool time_top_in_band = time_top_hz <= source_top_hz * (1.0 + 1e-6);
  const auto reaches_amplified = [&](const GatedPassivityBand& band) {
    return amplified && band.to_hz >= amplified->from_hz;
  };
  QStringList warnings;
  std::vector<GatedPassivityBand> at_top, in_amplified, combined;
  bool unexplained = false;
  for (const GatedPassivityBand& band : excess.bands) {
    if (reaches_amplified(band))
      in_amplified.push_back(band);
    if (time_top_in_band && (band.last + 1 == points || !band.elements_within))
      at_top.push_back(band);
    else if (!reaches_amplified(band) && band.elements_within)
      combined.push_back(band);
    else if (!reaches_amplified(band))
      unexplained = true;
  }
  if (!excess.bands.empty()) {
    QString text = trOperations(
                       "The gated S-parameters are not passive %1: their largest singular value "
                       "reaches %2 at %3 GHz, where that of the network they were gated from is "
                       "%4. No passive network has such S-parameters.")
                       .arg(gatedBandsText(excess.bands))
                       .arg(excess.worst_sigma, 0, 'g', 3)
                       .arg(excess.worst_hz * 1e-9, 0, 'g', 4)
                       .arg(excess.source_sigma, 0, 'g', 3);
    if (!at_top.empty())
      text += QLatin1Char(' ') +
              trOperations(
                  "The time parameters end at %1 GHz, the top of the network's band, "
                  "where a gate's edges leave a residue that reaches down into the band: "
                  "the S-parameters %2 are not reliable, nor are those close below. Time "
                  "parameters of a copy extended beyond the band (the Gating tool "
                  "extends its copy by 25 %) put the residue above the band.")
                  .arg(time_top_hz * 1e-9, 0, 'g', 6)
                  .arg(gatedBandsText(at_top));
    if (!in_amplified.empty())
      text += QLatin1Char(' ') + amplifiedBandText(rise_time, *amplified) +
              trOperations(": the S-parameters %1 are not reliable.")
                  .arg(gatedBandsText(in_amplified)) +
              QLatin1Char(' ') + longestRiseText(*amplified);
    if (!combined.empty())
      text +=
          QLatin1Char(' ') + trOperations(
                                 "Each element on its own stays as passive as the network %1; only "
                                 "together they are not, as when gates keep different parts of the "
                                 "elements' responses.")
                                 .arg(gatedBandsText(combined));
    const bool only_combined = at_top.empty() && in_amplified.empty() && !unexplained;
    emitMessageOutput(only_combined ? MessageLevel::Info : MessageLevel::Warning, text);
    if (!only_combined)
      warnings << text;
  }
  if (amplified && in_amplified.empty())
    emitMessageOutput(MessageLevel::Info,
                      amplifiedBandText(rise_time, *amplified) +
                          trOperations("; the gated S-parameters there stay as passive as the "
                                       "network they were gated from.") +
                          QLatin1Char(' ') + longestRiseText(*amplified));
  return warnings;
}

// "Z", "ABCD": the stored type as a Touchstone option line names it.
QString typeText(ParameterType type) {
  switch (type) {
    case ParameterS:
      return QStringLiteral("S");
    case ParameterY:
      return QStringLiteral("Y");
    case ParameterZ:
      return QStringLiteral("Z");
    case ParameterT:
      return QStringLiteral("T");
    case ParameterABCD:
      return QStringLiteral("ABCD");
    case ParameterH:
      return QStringLiteral("H");
    case ParameterG:
      return QStringLiteral("G");
    default:
      return trOperations("unknown (code %1)").arg(static_cast<int>(type));
  }
}

// Pulse responses are those of the scattering parameters at the matrix's own reference. A Z or
// Y matrix of a line has poles at DC and at each half-wave resonance, which no pulse resolves,
// and T or ABCD values are no responses at all. An S matrix is copied as it is.
bool hasScatteringForm(ParameterType stored) {
  return stored == ParameterS || stored == ParameterZ || stored == ParameterY ||
         stored == ParameterT || stored == ParameterABCD;
}

PelzoParameterMatrix responseForm(const PelzoParameterMatrix& matrix) {
  const ParameterType stored = matrix.getParameterType();
  if (stored == ParameterS)
    return matrix;
  if (!hasScatteringForm(stored))
    PELZO_THROW_LOGIC_ERROR(
        trOperations("The network holds %1-parameters, which have no S form here; time "
                     "parameters are formed from S-parameters only.")
            .arg(typeText(stored)));
  try {
    return scatteringForm(matrix);
  } catch (...) {
    throwWrapperMessageError(
        trOperations("The network's %1-parameters could not be converted to S-parameters at its "
                     "reference of %2 ohm, from which time parameters are formed.")
            .arg(typeText(stored))
            .arg(matrix.getRefImpedanceOhms()),
        "Core::ParameterMatrixOperations::convertFreqParametersToTime", __FILE__, __LINE__);
  }
}

// The S-parameters restored from time parameters, given back in the type `source` is stored in
// (its reference is theirs already), so that they compare with it and export as it does.
void restoreStoredType(PelzoParameterMatrix& result, ParameterType stored) {
  if (stored == ParameterS)
    return;
  try {
    result.convertParameterType(stored);
  } catch (...) {
    throwWrapperMessageError(
        trOperations("The S-parameters restored from the time parameters could not be converted "
                     "back to %1-parameters, the type the network is stored in.")
            .arg(typeText(stored)),
        "Core::ParameterMatrixOperations::convertTimeParametersToFreq", __FILE__, __LINE__);
  }
  if (!result.isValid() || result.getParameterType() != stored)
    PELZO_THROW_LOGIC_ERROR(
        trOperations("The S-parameters restored from the time parameters could not be converted "
                     "back to %1-parameters, the type the network is stored in.")
            .arg(typeText(stored)));
}

}  // namespace

TimeValue getDefaultRiseTime(const PelzoParameterMatrix& matrix) {
  PELZO_HARD_ASSERT(matrix.isValid());
  PELZO_HARD_ASSERT(matrix.getNumFreqs() > 0);
  const double f_max = frequenciesHz(matrix).back();
  TimeValue rise;
  rise.value = longestRiseSeconds(kDefaultPulseWeight, f_max);
  rise.unit = TimeS;
  return rise;
}

void convertFreqParametersToTime(const PelzoParameterMatrix& matrix, PelzoParameterMatrix& result,
                                 TimeValue rise_time, TimeValue delay) {
  // A script converts any network it holds, one converted before included.
  if (matrix.getParameterType() == ParameterTime)
    PELZO_THROW_RUNTIME_ERROR(
        trOperations("The network holds time-domain values already; convert "
                     "it back to frequency parameters first."));
  // The step comes from the first two points; a script may hand over a network of fewer.
  if (matrix.getNumPorts() < 1 || matrix.getNumFreqs() < 2)
    PELZO_THROW_RUNTIME_ERROR(
        trOperations("Conversion to time-parameters needs at least 2 frequency points; the "
                     "network has %1.")
            .arg(matrix.getNumPorts() < 1 ? 0 : matrix.getNumFreqs()));

  // Only the first step is used to build the grid, so a sweep that is not
  // uniform (a logarithmic one) would be silently misread.
  const std::vector<double> f = frequenciesHz(matrix);
  const double df = f[1] - f[0];
  if (!(df > 0.0))
    PELZO_THROW_LOGIC_ERROR(
        trOperations("Frequency points must increase for conversion to time-parameters."));
  for (size_t i = 1; i + 1 < f.size(); ++i) {
    if (!(std::fabs((f[i + 1] - f[i]) - df) <= 1e-6 * df))
      PELZO_THROW_LOGIC_ERROR(trOperations(
          "Frequency points must be uniformly spaced for conversion to time-parameters."));
  }
  const double e_value = std::trunc(f.back() / df);
  if (!(2.0 * e_value <= kMaxTimePoints))
    PELZO_THROW_LOGIC_ERROR(
        trOperations("Too many time points for conversion to time-parameters: %1 (at most %2).")
            .arg(2.0 * e_value, 0, 'g', 12)
            .arg(kMaxTimePoints, 0, 'g', 12));
  // The values are resampled onto the grid from DC, which takes more than two points.
  if (e_value < 2.0)
    PELZO_THROW_RUNTIME_ERROR(
        trOperations("Conversion to time-parameters resamples the network onto a grid from 0 Hz "
                     "in its first step of %1, which needs at least 3 points; its points up to "
                     "%2 give %3. Use a network with more frequency points.")
            .arg(frequencyText(df, 6), frequencyText(f.back(), 6))
            .arg(e_value + 1.0));
  if (std::isnan(rise_time.value))
    rise_time = getDefaultRiseTime(matrix);
  const double rise_s = riseTimeSeconds(rise_time);
  const size_t e = static_cast<size_t>(e_value);
  std::vector<double> grid(e + 1);
  for (size_t i = 0; i <= e; ++i) grid[i] = static_cast<double>(i) * df;

  PelzoParameterMatrix interpolated = responseForm(matrix);
  interpolated.interpolate(grid);
  const size_t num_time_points = 2 * e;
  const int n = interpolated.getNumPorts();

  if (!std::isfinite(toSeconds(delay)))
    PELZO_THROW_LOGIC_ERROR(
        trOperations("The delay must be a finite time: %1 given.").arg(timeText(delay)));
  delay = withPulseLead(delay);
  const double delay_s = toSeconds(delay);

  // The stimulus: the step response of a flat spectrum.
  const std::vector<Complex> flat(grid.size(), Complex(1.0, 0.0));
  std::vector<double> times(num_time_points);
  std::vector<Complex> stimulus(num_time_points);
  int err = -1;
  if (!pelzoCalculateStepTdr(grid.size(), flat.data(), grid.data(), times.data(), stimulus.data(),
                             rise_s, delay_s, 50.0, false, &err, true) ||
      err != 0)
    PELZO_THROW_LOGIC_ERROR(trOperations("Error converting to time-parameters."));
  std::vector<double> reference(num_time_points);
  for (size_t t = 0; t < num_time_points; ++t) reference[t] = stimulus[t].real();

  std::vector<double> buffer(num_time_points * static_cast<size_t>(n) * n, 0.0);
  const long long components = static_cast<long long>(n) * n;
  std::atomic<bool> failed{false};
  std::atomic<long long> done{0};
  std::exception_ptr error;
  // One thread per element pays only when the elements are many or long: a
  // 2-port of 1001 points converts faster than the threads start.
  const bool parallel =
      static_cast<double>(components) * static_cast<double>(num_time_points) >= double(1 << 16);
#pragma omp parallel for schedule(static) if (parallel)
  for (long long k = 0; k < components; ++k) {
    if (failed.load())
      continue;
    try {
      calculateFixtureCharacterizationTParametersHelper(
          static_cast<int>(k / n), static_cast<int>(k % n), n, num_time_points, interpolated, grid,
          rise_s, delay_s, buffer.data());
      done.fetch_add(1);
#pragma omp critical
      if (omp_get_thread_num() == 0)
        setGlobalProgress(ProgressState::Value,
                          static_cast<double>(done.load()) / static_cast<double>(components), true,
                          QStringLiteral("%p%"));
    } catch (...) {
      failed.store(true);
#pragma omp critical
      error = std::current_exception();
    }
  }
  if (error)
    std::rethrow_exception(error);

  result = std::move(interpolated);
  result.setTimePoints(times);
  result.setTimeStep(times[1]);
  result.setReferenceResponse(std::move(reference));
  result.setFreq({}, 0);
  std::vector<double> zeros(buffer.size(), 0.0);
  result.setDataVectors(std::move(buffer), std::move(zeros));
  result.setDataFormat(FormatReIm);
  result.setParameterType(ParameterTime);
}

void convertTimeParametersToFreq(const PelzoParameterMatrix& source,
                                 const PelzoParameterMatrix& time_matrix,
                                 PelzoParameterMatrix& result, TimeValue rise_time,
                                 TimeValue delay) {
  // Both come from the caller (a script passes any two networks): said in words.
  if (!source.isValid() || source.getParameterType() == ParameterTime)
    PELZO_THROW_RUNTIME_ERROR(
        trOperations("The network whose frequencies are restored must hold frequency parameters."));
  // The result is resampled onto the network's own points, which takes more than two.
  if (source.getNumFreqs() < 3)
    PELZO_THROW_RUNTIME_ERROR(
        trOperations("The frequency parameters are restored by resampling onto the points of "
                     "the network they came from, which needs at least 3 of them; it has %1. "
                     "Use a network with more frequency points.")
            .arg(source.getNumFreqs()));
  if (!time_matrix.isValid() || time_matrix.getParameterType() != ParameterTime)
    PELZO_THROW_RUNTIME_ERROR(trOperations(
        "The network to convert to frequencies must hold time parameters (from the conversion "
        "to time)."));
  if (time_matrix.getNumPorts() != source.getNumPorts())
    PELZO_THROW_RUNTIME_ERROR(
        trOperations("The time parameters have %1 ports, the network they came from has %2.")
            .arg(time_matrix.getNumPorts())
            .arg(source.getNumPorts()));
  // The time parameters are the responses of S-parameters at the reference of the network they
  // were formed from; restored onto a network of another reference they would be read at that
  // one.
  if (time_matrix.getRefImpedanceOhms() != source.getRefImpedanceOhms())
    PELZO_THROW_RUNTIME_ERROR(
        trOperations("The time parameters were formed at a reference of %1 ohm, the network whose "
                     "frequencies are restored is at %2 ohm: restore them onto the network they "
                     "were formed from.")
            .arg(time_matrix.getRefImpedanceOhms())
            .arg(source.getRefImpedanceOhms()));

  const std::vector<double>& t = time_matrix.getTimePoints();
  const size_t samples = t.size();
  const double dt = t[1] - t[0];
  // The transform of M samples dt apart has its bins at multiples of
  // 1 / (M dt), the record length, not of 1 / t_last = 1 / ((M - 1) dt):
  // that spacing would stretch the frequency axis by M / (M - 1) and turn a
  // delay into a phase error that grows with frequency. The bins run from 0
  // to floor(M / 2): for the 2e samples of the conversion to time exactly its
  // e + 1 grid points.
  const double df = 1.0 / (static_cast<double>(samples) * dt);
  const size_t c = samples / 2;
  if (!(dt > 0.0) || c < 2 || static_cast<double>(samples) > kMaxTimePoints)
    PELZO_THROW_LOGIC_ERROR(trOperations("Invalid time points for conversion to frequencies."));
  std::vector<double> grid(c + 1);
  for (size_t i = 0; i <= c; ++i) grid[i] = static_cast<double>(i) * df;

  // The pulse the conversion to time applied is divided out of every spectrum. Its default
  // rise time is that of the last bin: the time axis alone fixes it, so a time matrix converted
  // from an extrapolated copy of `source` comes back over its own pulse, not over the narrower
  // band of `source`.
  const double last_bin = grid.back();
  double sigma = std::sqrt(-2.0 * std::log(kDefaultPulseWeight)) / (2.0 * M_PI * last_bin);
  double centre_s = 1.2 * 3.0 * sigma;
  if (!std::isnan(rise_time.value)) {
    const double rise_s = riseTimeSeconds(rise_time);
    // As the conversion to time shapes it: sigma = rise / 3, centred at 1.2 rise.
    sigma = rise_s / 3.0;
    centre_s = 1.2 * rise_s;
    const double w = 2.0 * M_PI * last_bin;
    const double weight = std::exp(-w * w * sigma * sigma / 2.0);
    if (!(weight >= kLeastPulseWeight)) {
      const double longest_ps = longestRiseSeconds(kLeastPulseWeight, last_bin) * 1e12;
      PELZO_THROW_LOGIC_ERROR(
          trOperations("The rise time %1 is too long for the way back to frequency parameters: "
                       "its pulse keeps %2 of its weight at %3 GHz, the top of the time "
                       "parameters' band, too little to be divided out. Use a rise time of at "
                       "most %4 ps, or the default one.")
              .arg(timeText(rise_time))
              .arg(weight, 0, 'g', 3)
              .arg(last_bin * 1e-9, 0, 'g', 6)
              .arg(std::floor(longest_ps * 10.0) / 10.0, 0, 'f', 1));
    }
  }
  if (!std::isfinite(toSeconds(delay)))
    PELZO_THROW_LOGIC_ERROR(
        trOperations("The delay must be a finite time: %1 given.").arg(timeText(delay)));
  const double delay_s = toSeconds(withPulseLead(delay));
  std::vector<Complex> pulse(grid.size());
  gaussianPulseSpectrum(grid.size(), grid.data(), centre_s + delay_s, sigma, pulse.data());
  const Complex pulse_dc = pulse[0];
  for (Complex& p : pulse) p /= pulse_dc;

  result = source;
  result.setFreq(grid, 0);
  result.setParameterType(ParameterS);

  const size_t n = static_cast<size_t>(source.getNumPorts());
  const std::vector<double>& data = time_matrix.getFirstValues();
  PELZO_HARD_ASSERT(data.size() >= n * n * samples);
  std::vector<double> re(n * n * grid.size(), 0.0), im(re.size(), 0.0);
  std::vector<double> series(samples);
  std::vector<Complex> bins(samples / 2 + 1);
  for (size_t row = 0; row < n; ++row) {
    for (size_t col = 0; col < n; ++col) {
      for (size_t k = 0; k < samples; ++k) series[k] = data[col + n * (row + n * k)] * dt;
      int err = -1;
      if (!pelzoUseMklFft(series.data(), bins.data(), samples, &err) || err != 0)
        PELZO_THROW_LOGIC_ERROR(trOperations("Error converting to frequency parameters."));
      // The last bin approximates the continuous spectrum there: its
      // imaginary part follows its neighbour's.
      if (bins.size() >= 2)
        bins.back().imag(bins[bins.size() - 2].imag());
      for (size_t i = 0; i < grid.size(); ++i) {
        const Complex value = i < bins.size() ? bins[i] / pulse[i] : Complex(0.0, 0.0);
        re[col + n * (row + n * i)] = value.real();
        im[col + n * (row + n * i)] = value.imag();
      }
    }
  }
  result.setReIm(std::move(re), std::move(im));
  const std::vector<double> frequencies = frequenciesHz(source);
  result.interpolate(frequencies);
  // Judged while both are S-parameters at the same reference, told once the result is whole.
  // A source without an S form (H, G) has nothing to judge against; restoreStoredType then
  // refuses the result in words that name the stored type.
  const ParameterType stored = source.getParameterType();
  GatedPassivityExcess excess;
  if (hasScatteringForm(stored))
    excess = gatedPassivityExcess(scatteringForm(source), result);
  restoreStoredType(result, stored);
  // Only the band handed back counts: time parameters of a copy extrapolated beyond `source`
  // reach their weakest pulse above it.
  std::optional<AmplifiedBand> amplified;
  if (!std::isnan(rise_time.value))
    amplified = amplifiedBand(sigma, std::min(last_bin, frequencies.back()));
  // A file written of the result keeps the warnings on it.
  for (const QString& warning : reportGatedResult(excess, amplified, rise_time, last_bin,
                                                  frequencies.back(), frequencies.size()))
    appendTouchstoneCommentLine(result, trOperations("Warning: %1").arg(warning).toStdString());
}

}  // namespace ParameterMatrixOperations
}  // namespace Core
