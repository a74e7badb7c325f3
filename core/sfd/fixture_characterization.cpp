/*
 * Splits a measured fixture standard into a left and a right half and hands them back on the
 * standard's own frequency points. A single-ended S-parameter copy of the standard is referred to
 * 50 ohm and, with four ports, divided into a differential and a common-mode 2-port that take the
 * same route one after the other. The 2x-thru route builds an extended uniform grid, runs the
 * extraction context on it, then renormalises and corrects the halves, takes their display
 * profiles and only then cuts the extension away. Resampling to the standard's points, port
 * renumbering and the return to its own reference come last, in that order.
 */
#include "core/sfd/fixture_characterization.h"

#include "core/matrix_operations/parameter_matrix_operations.h"
#include "core/port_network/port_network.h"
#include "core/records/frequency_sweeper.h"
#include "core/sfd/fixture_extraction_context.h"
#include "core/sfd/fixture_matrix_operations.h"
#include "core/sfd/one_x_fixture_characterization.h"
#include "libraries/math/pelzo_math.h"
#include "libraries/sparameters/cascading.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Core {

namespace {

using Complex = std::complex<double>;

const char kSource[] = "core/sfd/fixture_characterization";
// The extended grid of a 2x-thru below 12 GHz reaches about 250 GHz.
const double kExtensionTopHz = 250e9;
// The reference the extraction is built for: its fixed references (50 ohm
// single-ended, 100 and 25 ohm for the two modes of a pair) and its
// impedance-estimate thresholds are those of a 50 ohm system.
const double kCharacterizationReferenceOhm = 50.0;
// Below 12 GHz the grid must reach about 250 GHz, so this bound refuses steps finer than roughly
// 250e9 / 1048576 = 238 kHz. The error text in prepareThru spells the number out and has to change
// with it.
const double kMaxExtendedPoints = 1048576.0;  // 2^20

// The context string is part of the key by which Qt finds a translation; with another context the
// existing translations of these messages are no longer found.
QString tr(const char* text) {
  return QCoreApplication::translate("FixtureCharacterization", text);
}

void info(const QString& text) {
  emitMessageOutput(MessageLevel::Info, text);
}

// Grid indices come from divisions such as top / step, which may give 999.9999999 instead of 1000.
// Plain truncation would then lose the last grid point.
int roundHalfUp(double x) {
  return static_cast<int>(std::floor(x + 0.5));
}

// last_index is included: a step of 10 and last_index 3 give 0, 10, 20, 30. Each point is a
// product and not a running sum, so rounding errors do not build up along the grid.
std::vector<double> uniformFromDc(double step, int last_index) {
  std::vector<double> grid(static_cast<size_t>(last_index) + 1);
  for (int k = 0; k <= last_index; ++k) grid[k] = k * step;
  return grid;
}

// The impedance profile of port 1 seen through the standard's pulse.
std::vector<Complex> impedanceProfile(const PelzoParameterMatrix& matrix, double sigma,
                                      double reference_ohm) {
  const std::vector<Complex> s11 = matrix.getComplex(0, 0);
  const std::vector<double> freqs = matrix.getFreqValues(0);
  // N points from 0 Hz up are the one-sided spectrum of a real signal with 2N - 2 time samples, so
  // 5 frequency points give 8 times. The callers therefore pass matrices that are still on the
  // uniform working grid from 0 Hz.
  std::vector<double> times(2 * freqs.size() - 2);
  std::vector<Complex> response(times.size());
  int err = 0;
  if (!pelzoCalculateStepTdr(freqs.size(), s11.data(), freqs.data(), times.data(), response.data(),
                             3.0 * sigma, 4.5 * sigma, reference_ohm, true, &err, true))
    throwRuntimeError("The impedance profile of the fixture standard could not be calculated.",
                      __PRETTY_FUNCTION__, kSource, __LINE__);
  return response;
}

// Steps shared by both 2x-thru extractions: the standard on a uniform grid
// from DC, extended past its top, as the working 2x-thru.
struct PreparedThru {
  // At least 1 after prepareThru; resampleHalf relies on that when it indexes the extended grid.
  int extension = 0;                   // o: points added past the top
  std::vector<double> extended_freqs;  // of the extended standard
  PelzoParameterMatrix working;        // K: uniform from 0 Hz
};

// Changes `s` in place: after the call it holds the extended standard, while `working` is a copy
// resampled from 0 Hz. `function` is only the name reported with an error.
PreparedThru prepareThru(PelzoParameterMatrix& s, bool extend_low_bands, const char* function) {
  const int n = static_cast<int>(s.getNumFreqs());
  PreparedThru prepared;
  prepared.extension = static_cast<int>(std::floor(0.075 * n));
  // floor(0.075 n) is 0 up to 13 points and 1 from 14 points on, so 14 points is the smallest
  // standard accepted here, also when the low-band extension below would add more.
  if (prepared.extension == 0)
    throwRuntimeError(tr("There are only %1 frequency points in the file, please check the input "
                         "S-parameters.")
                          .arg(n),
                      function, kSource, __LINE__);
  std::vector<double> f = s.getFreqValues(0);
  const double f0 = f.front();
  const double f_top = f.back();
  const double df = (f_top - f0) / (n - 1);
  if (extend_low_bands) {
    // Replaces the 7.5 % count. For 1000 points up to 10 GHz it is (250 / 10 - 1) * 1000 = 24000
    // points; from 12 GHz up it is the same 7.5 % as before.
    prepared.extension = fixtureExtensionPoints(n, f_top);
    // A fine step below 12 GHz would need millions of points up to 250 GHz.
    const double needed = std::floor(f_top * (1.0 + double(prepared.extension) / n) / df) + 1.0;
    // Written as a negated "<=" so that a NaN, for which every comparison is false, is refused as
    // well. The test comes before any resampling, so the large grid is never allocated.
    if (f_top < 12e9 && !(needed <= kMaxExtendedPoints))
      throwRuntimeError(tr("The 2x-thru's frequency step of %1 Hz would need %2 points up to 250 "
                           "GHz; at most 1048576 are supported.")
                            .arg(QString::number(df, 'g', 6))
                            .arg(QString::number(needed, 'f', 0)),
                        function, kSource, __LINE__);
  }
  const int last = roundHalfUp(f_top / df);
  // Equal spacing is judged by the second difference of the first three points: 10, 20, 30 gives 0
  // and keeps the grid, 10, 100, 1000 gives -810 and leads to resampling. The new grid starts at 0
  // Hz and ends at the rounded multiple of the mean step nearest the old top.
  if (2.0 * f[1] - f[2] - f0 != 0.0)
    s.interpolate(uniformFromDc(df, last));
  // The extension is passed as a share of the points, for example 75 / 1000 = 0.075, so it still
  // fits when the interpolation above has changed the number of points.
  s.extrapolate(double(prepared.extension) / n);
  prepared.extended_freqs = s.getFreqValues(0);
  prepared.working = s;
  const std::vector<double>& e = prepared.extended_freqs;
  // The step is taken again from the extended points. A grid of 1075 points from 10 MHz to 10.75
  // GHz has a 10 MHz step and becomes a working grid of 1076 points from 0 Hz.
  const double step = (e.back() - e.front()) / double(e.size() - 1);
  // The uniform grid from 0 Hz holds the extended points themselves when the
  // standard starts one step above 0 Hz: only its 0 Hz point is resampled then.
  resampleFixtureOnto(prepared.working, uniformFromDc(step, roundHalfUp(e.back() / step)));
  return prepared;
}

// Width of a Gaussian pulse whose spectrum exp(-(2 pi f sigma)^2 / 2) has fallen to 0.2 at the top
// frequency. A top of 250 GHz gives about 1.14 ps; doubling the top halves the width.
double pulseSigma(double top_hz) {
  return std::sqrt(-2.0 * std::log(0.2)) / (2.0 * M_PI * top_hz);
}

// Onto the extended grid, then linearly onto M - o points up to point M - o
// of it: the extension is cut away again.
void resampleHalf(PelzoParameterMatrix& half, const std::vector<double>& extended, int extension) {
  // The halves come on the uniform grid from 0 Hz made from the extended points
  // themselves (same count and end): their values at the extended points stand.
  resampleFixtureOnto(half, extended);
  // With 1075 extended points and an extension of 75, count is 1000 and the new grid ends at
  // extended[1000]. An extension of 0 would index one past the end, which prepareThru rules out.
  const int count = static_cast<int>(extended.size()) - extension;
  half.interpolate(FrequencyValue{extended.front(), FrequencyHz},
                   FrequencyValue{extended[count], FrequencyHz}, count, 0);
}

// Moves a curve from one frequency grid to another by linear interpolation. `values` must hold one
// entry per entry of `from_freqs`, because only the size of the latter is passed on.
std::vector<double> onto(const std::vector<double>& from_freqs, const std::vector<double>& values,
                         const std::vector<double>& to_freqs) {
  std::vector<double> out(to_freqs.size());
  interpolateLinearClamped(static_cast<int>(from_freqs.size()), static_cast<int>(to_freqs.size()),
                           from_freqs.data(), values.data(), to_freqs.data(), out.data());
  return out;
}

std::vector<double> realParts(const std::vector<Complex>& values) {
  std::vector<double> out(values.size());
  for (size_t k = 0; k < values.size(); ++k) out[k] = values[k].real();
  return out;
}

// A count larger than the curve returns the whole curve, so curves of unequal length can be cut
// with the same count.
template <class T>
std::vector<T> firstOf(const std::vector<T>& values, size_t count) {
  return std::vector<T>(values.begin(), values.begin() + std::min(count, values.size()));
}

// One part of a standard (a 2-port, or one mode of a 4-port) by the fixture
// type's route.
void characterizePart(PelzoParameterMatrix& part, const FixtureCharacterizationSettings& settings,
                      const ImpedanceValue& impedance, const ImpedanceValue& reference,
                      FixtureCharacterizationResult& result, qint32 fixture_type, bool tdr_method) {
  switch (fixture_type) {
    case 1:
    case 2:
    case 3:
      // The last two arguments encode the standard: type 1 passes false, false, type 2 false, true
      // and type 3 true, true. `tdr_method` plays no part on this route.
      calculate1xFixtureCharacterization(
          part, impedance, reference, settings.response_source_, settings.ideal_line_delay_,
          settings.ideal_line_, settings.estimate_impedance_, result, settings.reflection_run_,
          fixture_type == 3, fixture_type != 1);
      break;
    default:
      calculateS2pFixtureCharacterization(part, impedance, reference, settings.response_source_,
                                          settings.ideal_line_delay_, settings.ideal_line_,
                                          settings.estimate_impedance_, result,
                                          settings.reflection_run_, tdr_method);
      break;
  }
}

// The unit is an index into the factor table: 50 with unit 0 is 50e-12 s. A unit outside 0 to 5
// counts as a delay of 0.
double seconds(const TimeValue& value) {
  static const double kFactors[] = {1e-12, 1e-9, 1e-6, 1e-3, 1.0, 1e-15};
  return value.unit >= 0 && value.unit <= 5 ? value.value * kFactors[value.unit] : 0.0;
}

}  // namespace

// The two branches do not meet: 1000 points up to 11.9 GHz gain about 20000 points, the same 1000
// up to 12 GHz gain 75. The error check in prepareThru uses the same 12 GHz limit, so both have to
// be changed together.
int fixtureExtensionPoints(int points, double top_hz) {
  if (top_hz < 12e9)
    return static_cast<int>(std::floor((kExtensionTopHz / top_hz - 1.0) * points));
  return static_cast<int>(std::floor(0.075 * points));
}

void calculateS2pFixtureCharacterization(PelzoParameterMatrix& standard,
                                         const ImpedanceValue& used_impedance,
                                         const ImpedanceValue& reference_impedance,
                                         qint32 response_source, const TimeValue& ideal_line_delay,
                                         bool ideal_line, bool estimate_impedance,
                                         FixtureCharacterizationResult& result, bool reflection_run,
                                         bool tdr_method) {
  PreparedThru thru = prepareThru(standard, true, "Core::calculateS2pFixtureCharacterization");
  const PelzoParameterMatrix& k = thru.working;
  FixtureExtractionContext x(k);
  x.response_source_ = response_source;
  // The run itself starts with the reference as its impedance and with estimation switched off.
  // The estimate is made afterwards on request and overwrites used_impedance_, which is why
  // `source` is read only after that call.
  x.used_impedance_ = reference_impedance;
  x.reference_impedance_ = reference_impedance;
  x.estimate_impedance_ = false;
  x.ideal_line_ = ideal_line;
  x.ideal_line_delay_ = ideal_line_delay;
  x.makeTimeAxis();
  const double sigma = pulseSigma(thru.extended_freqs.back());
  const double reference_ohm = reference_impedance.ohms();
  // The input's profile again after the run, unless an ideal line goes in front of it.
  const std::vector<Complex> input_profile_plain = impedanceProfile(k, sigma, reference_ohm);
  // The context needs its time axis and this profile before either run is started.
  x.impedance_profile_ = realParts(input_profile_plain);
  if (reflection_run)
    x.run();
  else
    x.runTimeGated();

  ImpedanceValue source = used_impedance;
  if (estimate_impedance) {
    x.estimateUsedImpedance();
    source = x.used_impedance_;
  }
  PelzoParameterMatrix left = x.left_fixture_;
  // The reflection run gives the left half only; the halves are taken as
  // mirror images, both with port 1 outside.
  PelzoParameterMatrix right = reflection_run ? x.left_fixture_ : x.right_fixture_;
  // The halves are renormalised before the S21 correction, which compares them with the standard
  // `k`. All three are still on the working grid at this point.
  renormalizeFixtureImpedance(left, source.ohms(), reference_ohm);
  renormalizeFixtureImpedance(right, source.ohms(), reference_ohm);
  if (!reflection_run) {
    if (tdr_method)
      correctFixtureS21(k, left, right);
    else
      correctFixtureS21AndS22(k, left, right);
  }
  result.time_axis_ = x.time_axis_;

  // The profiles as displayed: with the ideal line in front when there is one.
  const double line_delay = seconds(ideal_line_delay);
  auto displayProfile = [&](const PelzoParameterMatrix& matrix) {
    if (!ideal_line)
      return impedanceProfile(matrix, sigma, reference_ohm);
    return impedanceProfile(addIdealLine(matrix, reference_ohm, line_delay), sigma, reference_ohm);
  };
  std::vector<Complex> left_profile = displayProfile(left);
  std::vector<Complex> right_profile = displayProfile(right);
  std::vector<Complex> input_profile = ideal_line ? displayProfile(k) : input_profile_plain;

  // A reflection crosses the ideal line twice, so the line adds two delays to the window. With a
  // delay_ of 100 ps and a line of 50 ps the display ends at 1.2 ns + 0.1 ns = 1.3 ns.
  const double window_end = 12.0 * x.delay_ + (ideal_line ? 2.0 * line_delay : 0.0);
  // The first time at or past the window end is itself dropped: times 0, 1, 2, 3 with an end of 2
  // keep 0 and 1. If no time reaches the end, all but the last sample are kept; an empty axis
  // keeps none.
  size_t keep = result.time_axis_.empty() ? 0 : result.time_axis_.size() - 1;
  for (size_t i = 0; i < result.time_axis_.size(); ++i) {
    if (result.time_axis_[i] >= window_end) {
      keep = i;
      break;
    }
  }
  result.time_axis_.resize(std::min(keep, result.time_axis_.size()));
  result.setFixtureTdrProfiles(0, firstOf(left_profile, keep), firstOf(right_profile, keep));
  result.setInputTdrProfile(0, realParts(firstOf(input_profile, keep)));

  // Comes after the profiles, because from here on the halves no longer lie on the uniform grid
  // from 0 Hz that impedanceProfile works on.
  resampleHalf(left, thru.extended_freqs, thru.extension);
  resampleHalf(right, thru.extended_freqs, thru.extension);
  result.left_fixture_ = std::move(left);
  result.right_fixture_ = std::move(right);
  result.frequencies_ = thru.extended_freqs;

  const std::vector<double> working_freqs = k.getFreqValues(0);
  const std::vector<double>& e = thru.extended_freqs;
  // Key 0 holds the reflection products and key 1 the ratios. The context computes them on the
  // working grid, so they are interpolated onto the extended points.
  result.setQualityMetrics(0, onto(working_freqs, x.getLeftReflectionProduct(), e),
                           onto(working_freqs, x.getRightReflectionProduct(), e));
  result.setQualityMetrics(1, onto(working_freqs, x.getLeftReflectionRatio(), e),
                           onto(working_freqs, x.getRightReflectionRatio(), e));
}

void calculateS2pFixtureCharacterizationFromTotal(PelzoParameterMatrix& standard,
                                                  ImpedanceValue& impedance,
                                                  const ImpedanceValue& reference_impedance,
                                                  qint32 response_source,
                                                  const TimeValue& /*delay*/,
                                                  FixtureCharacterizationResult& result) {
  // Without the low-band option the extension is 7.5 % at any top frequency, which keeps the grid
  // small for a standard below 12 GHz.
  PreparedThru thru =
      prepareThru(standard, false, "Core::calculateS2pFixtureCharacterizationFromTotal");
  const PelzoParameterMatrix& k = thru.working;
  FixtureExtractionContext x(k);
  x.response_source_ = response_source;
  x.used_impedance_ = reference_impedance;
  x.reference_impedance_ = reference_impedance;
  x.estimate_impedance_ = false;
  x.ideal_line_ = false;
  x.makeTimeAxis();
  const double sigma = pulseSigma(thru.extended_freqs.back());
  const double reference_ohm = reference_impedance.ohms();
  x.impedance_profile_ = realParts(impedanceProfile(k, sigma, reference_ohm));
  x.runTimeGated();
  x.estimateUsedImpedance();
  // `impedance` is both input and output, so its entry value has to be saved before the estimate
  // replaces it. The renormalisation below uses the entry value, not the estimate.
  const double entry_ohm = impedance.ohms();
  impedance = x.used_impedance_;
  PelzoParameterMatrix left = x.left_fixture_;
  PelzoParameterMatrix right = x.right_fixture_;
  renormalizeFixtureImpedance(left, entry_ohm, reference_ohm);
  renormalizeFixtureImpedance(right, entry_ohm, reference_ohm);
  correctFixtureS21(k, left, right);
  resampleHalf(left, thru.extended_freqs, thru.extension);
  resampleHalf(right, thru.extended_freqs, thru.extension);
  // Read before the move below, which may leave `left` without its data.
  result.frequencies_ = left.getFreqValues(0);
  result.left_fixture_ = std::move(left);
  result.right_fixture_ = std::move(right);
}

void splitModalParts(PelzoParameterMatrix& four_port, PelzoParameterMatrix& differential,
                     PelzoParameterMatrix& common) {
  // Pairs (1, 2) and (3, 4): the default pairing of a sequential network.
  PortNetwork network;
  network.setMatrix(four_port, true);
  network.setPortOrder(PortNetwork::PortOrderSequential);
  network.convertMatrixToDifferentialWithDefaultMapping(false);
  // The caller's matrix becomes the mixed-mode one, including its port mappings;
  // calculateFixtureCharacterization later uses it as the template for combineModalFixtures.
  four_port = network.getMatrix();
  auto part = [&four_port](int first) {
    // Starts as a copy to keep the frequencies and the other properties, then shrinks to two
    // ports. The quadrants that couple the two modes are not read, so mode conversion is dropped
    // here.
    PelzoParameterMatrix result = four_port;
    const pelzo_uint64 points = four_port.getNumFreqs();
    std::vector<double> re(4 * points), im(4 * points);
    for (pelzo_uint64 p = 0; p < points; ++p) {
      for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
          const Complex v = four_port.getComplex(first + r, first + c, p);
          // Row-major 2 x 2 blocks, one per frequency point: point 1, row 1, column 0 is element 4
          // + 2 + 0 = 6.
          re[4 * p + 2 * r + c] = v.real();
          im[4 * p + 2 * r + c] = v.imag();
        }
      }
    }
    result.setNumPorts(2);
    result.setPortDefinitionType(PortDefinitionSingleEnded);
    result.setPortDefinitionMappings({});
    result.setReIm(std::move(re), std::move(im));
    return result;
  };
  differential = part(0);
  common = part(2);
}

void combineModalFixtures(const PelzoParameterMatrix& differential,
                          const PelzoParameterMatrix& common, PelzoParameterMatrix& target) {
  PELZO_HARD_ASSERT(differential.getNumFreqs() == common.getNumFreqs());
  const pelzo_uint64 points = differential.getNumFreqs();
  // The zeros are the mode-conversion terms; the loop fills just the two diagonal blocks. For
  // point 0 the common-mode term S(0,0) goes to element 4 * 2 + 2 = 10, the third diagonal entry.
  std::vector<double> re(16 * points, 0.0), im(16 * points, 0.0);
  for (pelzo_uint64 p = 0; p < points; ++p) {
    for (int r = 0; r < 2; ++r) {
      for (int c = 0; c < 2; ++c) {
        const Complex d = differential.getComplex(r, c, p);
        const Complex cc = common.getComplex(r, c, p);
        re[16 * p + 4 * r + c] = d.real();
        im[16 * p + 4 * r + c] = d.imag();
        re[16 * p + 4 * (r + 2) + c + 2] = cc.real();
        im[16 * p + 4 * (r + 2) + c + 2] = cc.imag();
      }
    }
  }
  target.setFreq(differential.getFreqValues(0), 0);
  target.setReIm(std::move(re), std::move(im));
  // Has to follow the data: it transforms the mixed-mode values just written, using the mappings
  // that `target` brought along.
  target.convertToSingleEnded();
}

PelzoParameterMatrix addIdealLine(const PelzoParameterMatrix& matrix, double impedance_ohm,
                                  double delay_s) {
  const std::vector<double> freqs = matrix.getFreqValues(0);
  FrequencySweeper sweep;
  sweep.sweep_type_ = 0;
  sweep.start_ = freqs.front();
  sweep.stop_ = freqs.back();
  // The step is read from the first two points, so the sweep fits a uniform grid. Where it yields
  // another number of points, the line is interpolated onto the matrix's frequencies.
  sweep.step_ = freqs[1] - freqs[0];
  sweep.freq_unit_ = 0;
  PelzoParameterMatrix line = ParameterMatrixOperations::buildDelayLineMatrix(
      TimeValue{delay_s, TimeS}, ImpedanceValue(impedance_ohm, Ohm),
      ImpedanceValue(impedance_ohm, Ohm), sweep, matrix.getNumPorts());
  if (line.getNumFreqs() != freqs.size())
    line.interpolate(freqs);
  else
    line.setFreq(freqs, 0);  // the same points, without the sweep's rounding
  // The line was built with frequency unit 0, so a copy of the matrix is put in the same unit
  // before the two are cascaded. The caller's matrix is not touched.
  PelzoParameterMatrix in_hertz = matrix;
  in_hertz.setFreqUnit(0);
  std::unique_ptr<PelzoParameterMatrix, PelzoParameterMatrixDeleter> cascaded(
      pelzoCascadeTwoParameterMatrices(&line, &in_hertz));
  if (!cascaded)
    throwRuntimeError("Error cascading: One of the matrices is NULL.", __PRETTY_FUNCTION__, kSource,
                      __LINE__);
  return *cascaded;
}

void calculateFixtureCharacterization(const PelzoParameterMatrix& standard,
                                      const FixtureCharacterizationSettings& settings,
                                      FixtureCharacterizationResult& result, qint32 fixture_type,
                                      bool tdr_method) {
  const PelzoParameterMatrix& matrix = standard;
  PELZO_HARD_ASSERT(matrix.isValid() && matrix.getNumFreqs() > 2);
  PelzoParameterMatrix working = standard;
  working.convertPortDefinitionType(PortDefinitionSingleEnded, {});
  working.convertParameterType(ParameterS);
  const std::vector<double> own_freqs = standard.getFreqValues(0);
  // A standard referred to another impedance is the same network seen from
  // there: it is characterised at the extraction's own reference, and the
  // halves go back to the standard's reference, so that they meet a total
  // structure of that reference.
  const double own_reference = working.getRefImpedanceOhms();
  if (!(std::isfinite(own_reference) && own_reference > 0.0))
    throwRuntimeError(tr("The fixture standard's reference impedance must be a positive number of "
                         "ohms; it is %1.")
                          .arg(own_reference),
                      __PRETTY_FUNCTION__, kSource, __LINE__);
  // A 75 ohm standard is brought to 50 ohm here, and its halves return to 75 ohm in
  // toOwnReference. That lambda acts on `result`, so it may run only after both final halves have
  // been stored there.
  renormalizeReference(working, kCharacterizationReferenceOhm);
  auto toOwnReference = [&]() {
    renormalizeReference(result.left_fixture_, own_reference);
    renormalizeReference(result.right_fixture_, own_reference);
  };

  if (working.getNumPorts() == 2) {
    characterizePart(working, settings, settings.single_ended_impedance_,
                     ImpedanceValue(kCharacterizationReferenceOhm, Ohm), result, fixture_type,
                     tdr_method);
    result.left_fixture_.interpolate(own_freqs);
    result.right_fixture_.interpolate(own_freqs);
    result.frequencies_ = own_freqs;
    toOwnReference();
  } else if (working.getNumPorts() == 4) {
    const QVector<qint32>& mapping = settings.port_mapping_;
    if (mapping.size() != 4)
      throwRuntimeError(tr("The port mapping of a 4-port standard must list 4 ports."),
                        __PRETTY_FUNCTION__, kSource, __LINE__);
    // Working port k + 1 is input port mapping[k]; an entry outside 1..4
    // leaves a 0 that the reordering refuses.
    std::vector<pelzo_int32> inverse(4, 0);
    for (int i = 0; i < 4; ++i)
      if (mapping[i] >= 1 && mapping[i] <= 4)
        inverse[mapping[i] - 1] = i + 1;
    // With the mapping {2, 3, 4, 1} the inverse is {4, 1, 2, 3}. A repeated entry also leaves a 0:
    // {1, 1, 2, 3} gives {2, 3, 4, 0}.
    working.reorderPorts(inverse);
    PelzoParameterMatrix differential, common;
    splitModalParts(working, differential, common);

    // The common mode runs first and into its own record, so a refusal there leaves the caller's
    // `result` unwritten. The differential run then fills `result` directly and supplies its time
    // axis.
    FixtureCharacterizationResult common_result;
    info(tr("Calculating fixture characterization for common mode part."));
    characterizePart(common, settings, settings.common_mode_impedance_,
                     ImpedanceValue(kCharacterizationReferenceOhm / 2.0, Ohm), common_result,
                     fixture_type, tdr_method);
    info(tr("Calculating fixture characterization for differential mode part."));
    characterizePart(differential, settings, settings.differential_impedance_,
                     ImpedanceValue(2.0 * kCharacterizationReferenceOhm, Ohm), result, fixture_type,
                     tdr_method);

    auto& metrics = result.quality_metrics_;
    const auto& common_metrics = common_result.quality_metrics_;
    // Each run stores its curves under keys 0 and 1. The differential ones are copied to 2 and 3,
    // the common-mode ones go to 4 and 5, and 0 and 1 stay differential.
    for (int key = 0; key < 2; ++key) {
      if (metrics.count(key))
        metrics[key + 2] = metrics[key];
      if (common_metrics.count(key))
        metrics[key + 4] = common_metrics.at(key);
    }
    if (fixture_type == 0) {
      const std::vector<double> differential_input = result.getInputTdrProfile();
      const std::vector<double> common_input = common_result.getInputTdrProfile();
      // Each mode is cut at a window set by its own delay, so the lengths can differ. With 300 and
      // 260 samples, the curves under keys 1 and 2 and the shared time axis all get 260.
      const size_t length = std::min(differential_input.size(), common_input.size());
      const auto differential_fixtures = result.getFixtureTdrProfiles();
      const auto common_fixtures = common_result.getFixtureTdrProfiles();
      result.setInputTdrProfile(1, firstOf(differential_input, length));
      result.setInputTdrProfile(2, firstOf(common_input, length));
      if (differential_fixtures.size() == 2)
        result.setFixtureTdrProfiles(1, firstOf(differential_fixtures[0], length),
                                     firstOf(differential_fixtures[1], length));
      if (common_fixtures.size() == 2)
        result.setFixtureTdrProfiles(2, firstOf(common_fixtures[0], length),
                                     firstOf(common_fixtures[1], length));
      result.time_axis_ = firstOf(result.time_axis_, length);
    }
    // The mapping itself undoes the inverse applied above and returns the halves to the standard's
    // port numbering.
    std::vector<pelzo_int32> back(mapping.begin(), mapping.end());
    auto combine = [&](const PelzoParameterMatrix& d, const PelzoParameterMatrix& c) {
      PelzoParameterMatrix fixture = working;
      combineModalFixtures(d, c, fixture);
      fixture.interpolate(own_freqs);
      fixture.reorderPorts(back);
      return fixture;
    };
    // Both 4-ports are complete before either is stored, since combine reads the 2-port halves
    // still held in `result`.
    PelzoParameterMatrix left = combine(result.left_fixture_, common_result.left_fixture_);
    PelzoParameterMatrix right = combine(result.right_fixture_, common_result.right_fixture_);
    result.left_fixture_ = std::move(left);
    result.right_fixture_ = std::move(right);
    result.frequencies_ = own_freqs;
    toOwnReference();
  } else {
    throwRuntimeError(
        tr("Parameter matrix with %1 port(s) is not supported.").arg(working.getNumPorts()),
        __PRETTY_FUNCTION__, kSource, __LINE__);
  }
  info(tr("Fixture characterization calculated successfully."));
}

}  // namespace Core
