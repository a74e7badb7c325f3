// The EUL FEXT method: de-embedding, the core/prepreg Dk search and the roughness step.
#include "core/material_characterization/eul_fext_algo.h"

#include "core/material_characterization/eul_fext_xsectional.h"
#include "core/material_characterization/material_characterization_algo_common.h"
#include "core/material_characterization/material_characterization_measured_p.h"
#include "core/material_characterization/material_characterization_numerics.h"
#include "core/material_characterization/material_characterization_report_p.h"
#include "core/material_characterization/material_characterization_steps_p.h"
#include "core/records/wrapper_message_error.h"
#include "core/sfd/sfd_algo.h"
#include "core/utilities/unit_conversions.h"
#include "libraries/math/pelzo_math.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace Core {

namespace {

using MaterialReport::failIn;
using MaterialReport::tr;

constexpr char kSource[] = "core/material_characterization/eul_fext_algo";
constexpr double kTwoPi = 6.283185307179586;

void deembedInto(const PortNetworkPtr& total_pn, const PortNetworkPtr& thru2x_pn,
                 const PortNetworkPtr& dut, bool modal) {
  sfdCalculate(thru2x_pn, total_pn, dut, total_pn->clone(), total_pn->clone(), modal, true, 0);
}

// The THRU as the pipeline reads it: a single-ended differential THRU is brought into
// sequential order and converted to mixed mode (D1 D2 C1 C2); anything else is used as given.
PelzoParameterMatrix preparedThru(const PelzoParameterMatrix& thru_matrix,
                                  const EulFextSettings& settings) {
  if (!settings.thruIsDifferential_ ||
      thru_matrix.getPortDefinitionType() != PortDefinitionSingleEnded)
    return thru_matrix;
  // Odd/even ports can only be put in order on a pair: a file of another kind is the user's
  // to fix. (In sequential order a 2-port is used as it is.)
  if (settings.thruPortOrder_ != PortNetwork::PortOrderSequential && thru_matrix.getNumPorts() != 4)
    failIn(tr("A differential THRU needs 4 ports; this one has %1. Load a 4-port THRU, or mark "
              "the THRU single-ended or its port order sequential.")
               .arg(thru_matrix.getNumPorts()),
           "Core::eulFextCalculateDkDf", kSource, __LINE__);
  PortNetwork network;
  network.setMatrix(thru_matrix, true);
  network.setPortOrder(PortNetwork::PortOrderSequential);
  if (settings.thruPortOrder_ != PortNetwork::PortOrderSequential) {
    PelzoParameterMatrix reordered = network.getMatrix();
    reordered.reorderPorts({1, 3, 2, 4});
    network.setMatrix(std::move(reordered), true);
  }
  network.convertMatrixToDifferentialWithDefaultMapping(true);
  return network.getMatrix();
}

// A time of the FEXT comparison that must be a positive finite number.
void requirePositiveTime(double seconds, const QString& what, const char* function) {
  if (std::isinf(seconds))
    failIn(tr("The %1 must be a finite number.").arg(what), function, kSource, __LINE__);
  if (!(seconds > 0.0))
    failIn(tr("The %1 must be greater than zero.").arg(what), function, kSource, __LINE__);
}

// The FEXT peak is read with the sign the file gives it, and its sign sets which of core and
// prepreg takes the higher Dk. Far ends whose P/N pairs are swapped negate the FEXT together with
// the through paths, every magnitude unchanged: each line's through path (ports 1 to 2 and 3 to 4,
// the ends the FEXT is read between) is judged as the THRU's is, and an inverted one is refused.
// A line whose polarity its phase cannot tell is named in the warnings returned.
QStringList refuseInvertedEulLines(const PelzoParameterMatrix& eul_matrix) {
  static const char kFunction[] = "Core::eulFextCalculateDkDf";
  PelzoParameterMatrix m = eul_matrix;
  if (m.getPortDefinitionType() != PortDefinitionSingleEnded)
    m.convertPortDefinitionType(PortDefinitionSingleEnded,
                                PelzoParameterMatrix::PortDefinitionMappings());
  QStringList warnings;
  if (m.getNumPorts() != 4)
    return warnings;
  const std::vector<double> all_f = m.getFreqValues(FrequencyHz);
  const auto which = [](int a) {
    return tr("(The line from port %1 to port %2: the FEXT peak is read with the sign of its "
              "through path, and an inverted one swaps the Dk of core and prepreg.)")
        .arg(a + 1)
        .arg(a + 2);
  };
  for (int a = 0; a < 4; a += 2) {
    std::vector<double> f, phase, loss;
    for (size_t k = 0; k < all_f.size(); ++k) {
      const double angle = m.getAngle(a + 1, a, k) * kTwoPi / 360.0;
      if (!std::isfinite(angle) || !std::isfinite(all_f[k]))
        continue;
      f.push_back(all_f[k]);
      phase.push_back(angle);
      loss.push_back(-std::log(std::abs(m.getComplex(a + 1, a, k))));
    }
    // Ports a+1 and a+2 are the ends of one line, which passes nearly everything at the first
    // point; where they pass little, they are no line and say nothing of its polarity.
    if (phase.size() < 2 || !(std::exp(-loss.front()) > 0.5))
      continue;
    std::vector<double> rising(phase.size());
    unwrapPhase(static_cast<int>(phase.size()), phase.data(), rising.data());
    for (double& v : rising) v = -v;
    QString unknown;
    const QString inverted = materialCharacterizationInvertedThroughPath(
        f, rising, loss, MeasuredLine::EulStructure, &unknown);
    if (!inverted.isEmpty())
      failIn(inverted + QLatin1Char(' ') + which(a), kFunction, kSource, __LINE__);
    if (!unknown.isEmpty())
      warnings << unknown + QLatin1Char(' ') + which(a);
  }
  return warnings;
}

// The trial values every model run reads from the result.
void setTrial(EulFextResult& result, double core, double prepreg) {
  result.dkCoreAt1GHz_ = core;
  result.dkPrepregAt1GHz_ = prepreg;
}

// The model runs and what the search reads of them.
class ModelRuns {
 public:
  ModelRuns(const EulFextSettings& settings, const EulFextResult& result, ImlcRunInfo info,
            double length, double rise_time, double window)
      : settings_(settings),
        result_(result),
        info_(std::move(info)),
        length_(length),
        rise_time_(rise_time),
        window_(window) {}

  PelzoParameterMatrix model(bool eul_structure) const {
    const PortNetworkPtr network =
        eulFextCalculateMatrixForDk(settings_, result_, std::nullopt, info_, eul_structure);
    PELZO_HARD_ASSERT(network);
    return network->getMatrix();
  }

  // The effective Dk of the THRU model.
  double thruEffectiveDk() const {
    double dk = 0.0;
    calculateEffectiveDkAt1GHz(model(false), length_, dk);
    return dk;
  }

  // The FEXT peak of the EUL model, with its time when `peak_time` is given.
  double eulPeak(double* peak_time = nullptr) const {
    std::vector<double> t, v;
    calculateFextStepResponse(model(true), rise_time_, t, v, true, 0.0);
    double peak = 0.0;
    double time = 0.0;
    findFextPeak(std::move(t), std::move(v), window_, peak, time);
    if (peak_time)
      *peak_time = time;
    return peak;
  }

  double riseTime() const { return rise_time_; }
  double window() const { return window_; }

 private:
  const EulFextSettings& settings_;
  const EulFextResult& result_;
  ImlcRunInfo info_;
  double length_;
  double rise_time_;
  double window_;
};

struct DkPair {
  double core;
  double prepreg;
};

// Steps the split between core and prepreg until the measured peak lies strictly between two
// successive simulated ones; `last_peak` receives the peak of the last model built.
DkPair coarseSplit(const ModelRuns& runs, EulFextResult& result, double dk_meas, double p_meas,
                   double direction, double& last_peak) {
  double previous = p_meas;
  for (int j = 0; j < 20; ++j) {
    const double d = 0.05 * j * direction;
    setTrial(result, dk_meas - d, dk_meas + d);
    const double peak = runs.eulPeak();
    last_peak = peak;
    if ((p_meas - previous) * (p_meas - peak) < 0.0)
      return {dk_meas - d, dk_meas + d};
    previous = peak;
  }
  return {dk_meas, dk_meas};
}

// Shifts both Dk values together until the THRU model's effective Dk crosses the measured one.
DkPair coarseShift(const ModelRuns& runs, EulFextResult& result, const DkPair& split,
                   double dk_meas) {
  setTrial(result, split.core, split.prepreg);
  double previous = runs.thruEffectiveDk();
  const double direction = previous > dk_meas ? 1.0 : -1.0;
  for (int q = 1; q <= 20; ++q) {
    const double x = 0.05 * q * direction;
    setTrial(result, split.core - x, split.prepreg - x);
    const double effective = runs.thruEffectiveDk();
    if ((dk_meas - previous) * (dk_meas - effective) < 0.0)
      return {split.core - x, split.prepreg - x};
    previous = effective;
  }
  return split;
}

// The split in steps of 0.01 around `base` whose peak comes closest to the measured one.
DkPair fineSplit(const ModelRuns& runs, EulFextResult& result, const DkPair& base, double p_meas,
                 double& best_peak) {
  DkPair best = base;
  for (int u = 0; u < 8; ++u) {
    const double v = (u % 2 == 0 ? 1.0 : -1.0) * (u / 2 + 1) * 0.01;
    setTrial(result, base.core + v, base.prepreg - v);
    const double peak = runs.eulPeak();
    if (std::abs(p_meas - best_peak) > std::abs(p_meas - peak)) {
      best = {base.core + v, base.prepreg - v};
      best_peak = peak;
    }
  }
  return best;
}

// The common shift in steps of 0.01 whose THRU model comes closest to the measured Dk.
DkPair fineShift(const ModelRuns& runs, EulFextResult& result, const DkPair& base, double dk_meas,
                 double& best_effective) {
  setTrial(result, base.core, base.prepreg);
  best_effective = runs.thruEffectiveDk();
  const double direction = best_effective > dk_meas ? 1.0 : -1.0;
  DkPair best = base;
  for (int n = 1; n <= 6; ++n) {
    const double x = 0.01 * n * direction;
    setTrial(result, base.core - x, base.prepreg - x);
    const double effective = runs.thruEffectiveDk();
    if (std::abs(dk_meas - best_effective) > std::abs(dk_meas - effective)) {
      best = {base.core - x, base.prepreg - x};
      best_effective = effective;
    }
  }
  return best;
}

// Dk of core and prepreg and the common Df over the THRU's frequency points.
void fillCurves(const PelzoParameterMatrix& thru_matrix, const DkPair& dk, double df,
                EulFextResult& result) {
  const std::vector<double> f = thru_matrix.getFreqValues(FrequencyHz);
  result.dkCoreVector_.resize(f.size());
  result.dkPrepregVector_.resize(f.size());
  result.dfVector_.resize(f.size());
  for (size_t i = 0; i < f.size(); ++i) {
    const double omega = kTwoPi * f[i];
    const DjordjevicSarkarPoint core = djordjevicSarkarAt(dk.core, df, omega);
    result.dkCoreVector_[i] = core.dk;
    result.dfVector_[i] = core.df;
    result.dkPrepregVector_[i] = djordjevicSarkarAt(dk.prepreg, df, omega).dk;
  }
}

// The simulated FEXT of the final model, delayed to the measured peak when that comes later,
// beside the measured one resampled onto its time points, below 10 ns.
void fillFextComparison(const ModelRuns& runs, const std::vector<double>& t_m,
                        const std::vector<double>& v_m, double t_meas, EulFextResult& result) {
  const PelzoParameterMatrix model = runs.model(true);
  std::vector<double> t_s, v_s;
  calculateFextStepResponse(model, runs.riseTime(), t_s, v_s, true, 0.0);
  double peak = 0.0;
  double t_sim = 0.0;
  findFextPeak(t_s, v_s, runs.window(), peak, t_sim);
  const double delay = t_meas > t_sim ? t_meas - t_sim : 0.0;
  calculateFextStepResponse(model, runs.riseTime(), t_s, v_s, true, delay);
  std::vector<double> measured(t_s.size());
  interpolateLinearClamped(static_cast<int>(t_m.size()), static_cast<int>(t_s.size()), t_m.data(),
                           v_m.data(), t_s.data(), measured.data());
  result.fextTimeNs_.clear();
  result.simulatedFextMv_.clear();
  result.measuredFextMv_.clear();
  for (size_t i = 0; i < t_s.size() && t_s[i] < 1e-8; ++i) {
    result.fextTimeNs_.push_back(t_s[i] * 1e9);
    result.simulatedFextMv_.push_back(v_s[i] * 1000.0);
    result.measuredFextMv_.push_back(measured[i] * 1000.0);
  }
}

}  // namespace

namespace {

// Runs a step that reads the THRU. Its refusal is worded for the THRU's line; the method is named
// before it, since the script's wrapper names the calculation as a material characterization.
template <typename Step>
void readingTheThru(Step&& step) {
  try {
    step();
  } catch (const ERuntimeError&) {
    throwWrapperMessageError(tr("EUL FEXT cannot take Dk and Df from the THRU."),
                             "Core::eulFextCalculateDkDf", kSource, __LINE__);
  }
}

}  // namespace

PortNetworkPtr eulFextDeembed(const PortNetworkPtr& total_pn, const PortNetworkPtr& thru2x_pn) {
  PELZO_HARD_ASSERT(total_pn && total_pn->getMatrix().isValid());
  PELZO_HARD_ASSERT(thru2x_pn && thru2x_pn->getMatrix().isValid());
  const bool modal = total_pn->getMatrix().getNumPorts() >= 4;
  PortNetworkPtr dut(new PortNetwork());
  dut->setPortOrder(thru2x_pn->getPortOrder());
  deembedInto(total_pn, thru2x_pn, dut, modal);
  dut->convertMatrixToDifferentialWithDefaultMapping(true);
  dut->setPortOrder(thru2x_pn->getPortOrder());
  deembedInto(total_pn, thru2x_pn, dut, modal);
  dut->setName(QStringLiteral("dut"));
  return dut;
}

void eulFextCalculateDkDf(const PelzoParameterMatrix& thru_matrix,
                          const PelzoParameterMatrix& eul_matrix, const EulFextSettings& settings,
                          EulFextResult& result, ImlcRunInfo imlc_info) {
  static const char kFunction[] = "Core::eulFextCalculateDkDf";
  PELZO_HARD_ASSERT(thru_matrix.isValid());
  PELZO_HARD_ASSERT(eul_matrix.isValid());
  // The models of both structures are S at 50 ohm: so must be what they are compared with.
  PelzoParameterMatrix thru_holder, eul_holder;
  const PelzoParameterMatrix& thru_s50 =
      MaterialMeasured::asScatteringAt50(thru_matrix, thru_holder, tr("THRU"), kFunction, kSource);
  const PelzoParameterMatrix& eul_s50 = MaterialMeasured::asScatteringAt50(
      eul_matrix, eul_holder, tr("EUL structure"), kFunction, kSource);
  // Settings of no structure would still give Dk values, those of the search's start.
  checkEulFextModelSettings(settings);
  requirePositiveTime(timeValueInSeconds(settings.eulRiseTime_), tr("EUL rise time"), kFunction);
  requirePositiveTime(timeValueInSeconds(settings.eulWindowWidth_), tr("EUL window width"),
                      kFunction);
  const PelzoParameterMatrix thru = preparedThru(thru_s50, settings);

  QStringList df_warnings;
  readingTheThru([&] { calculateDkDfCommon(thru, settings, result, &df_warnings); });
  const double df_thru = result.dfAt1GHz_;
  if (df_thru < 0.0)
    failIn(tr("Bad data or unreasonable settings lead to a wrong result!"), kFunction, kSource,
           __LINE__);
  const QStringList polarity_warnings = refuseInvertedEulLines(eul_s50);

  const double length = settings.thruDutLength_.valueIn(LengthM);
  const ModelRuns runs(settings, result, std::move(imlc_info), length,
                       timeValueInSeconds(settings.eulRiseTime_),
                       timeValueInSeconds(settings.eulWindowWidth_));
  calculateRoughnessLevelCommon(thru, runs.model(false), settings, result);

  double dk_meas = 0.0;
  readingTheThru([&] { calculateEffectiveDkAt1GHz(thru, length, dk_meas); });
  emitMessageOutput(MessageLevel::Info, tr("The effective DK is %1.").arg(dk_meas));
  // The search starts from it and aims at it.
  MaterialSteps::refuseImpossibleDk(dk_meas, kFunction, kSource, MeasuredLine::Thru);

  std::vector<double> t_m, v_m;
  calculateFextStepResponse(eul_s50, runs.riseTime(), t_m, v_m, false, 0.0);
  double p_meas = 0.0;
  double t_meas = 0.0;
  findFextPeak(t_m, v_m, runs.window(), p_meas, t_meas);
  emitMessageOutput(MessageLevel::Info,
                    tr("The measured FEXT peak is %1 mV.").arg(p_meas * 1000.0));

  // Every search model carries Df 0.01; only the split and the common level of Dk move.
  setTrial(result, dk_meas, dk_meas);
  result.dfAt1GHz_ = 0.01;
  const double heights =
      settings.coreHeight_.valueIn(LengthMil) - settings.prepregHeight_.valueIn(LengthMil);
  const double direction = heights * p_meas > 0.0 ? -1.0 : 1.0;
  double best_peak = 0.0;
  const DkPair split = coarseSplit(runs, result, dk_meas, p_meas, direction, best_peak);
  const DkPair shifted = coarseShift(runs, result, split, dk_meas);
  const DkPair fine = fineSplit(runs, result, shifted, p_meas, best_peak);
  double best_effective = 0.0;
  const DkPair dk = fineShift(runs, result, fine, dk_meas, best_effective);
  emitMessageOutput(MessageLevel::Info,
                    tr("The simulated effective DK is %1.").arg(best_effective));
  emitMessageOutput(MessageLevel::Info, tr("The simulated FEXT peak is %1.").arg(best_peak));

  MaterialSteps::refuseImpossibleDk(std::min(dk.core, dk.prepreg), kFunction, kSource,
                                    MeasuredLine::Thru);
  fillCurves(thru_s50, dk, df_thru, result);
  setTrial(result, materialRound(dk.core, 2), materialRound(dk.prepreg, 2));
  fillFextComparison(runs, t_m, v_m, t_meas, result);
  result.dfAt1GHz_ = materialRound(df_thru, 4);
  emitMessageOutput(MessageLevel::Info, tr("The DK_Core is %1, DK_Prepreg is %2.")
                                            .arg(result.dkCoreAt1GHz_)
                                            .arg(result.dkPrepregAt1GHz_));
  // Every doubt about the result is said; only a result without any is a success.
  QStringList warnings;
  const QString dk_warning =
      eulFextHighDkWarning(std::max(result.dkCoreAt1GHz_, result.dkPrepregAt1GHz_));
  if (!dk_warning.isEmpty())
    warnings << dk_warning;
  warnings << df_warnings << polarity_warnings;
  for (const QString& warning : warnings) emitMessageOutput(MessageLevel::Warning, warning);
  if (warnings.isEmpty())
    emitMessageOutput(MessageLevel::Info, tr("EUL FEXT calculation successful."));
}

void eulFextCalculateRoughnessLevel(const PelzoParameterMatrix&, const PelzoParameterMatrix&,
                                    const PelzoParameterMatrix& smooth_matrix,
                                    const EulFextSettings&, EulFextResult&) {
  static const char kFunction[] = "Core::eulFextCalculateRoughnessLevel";
  PELZO_HARD_ASSERT(smooth_matrix.isValid());
  const int ports = smooth_matrix.getNumPorts();
  if (ports != 2 && ports != 4)
    failIn(tr("Parameter matrix not supported."), kFunction, kSource, __LINE__);
  emitMessageOutput(MessageLevel::Info, tr("EUL FEXT roughness calculation successful."));
}

}  // namespace Core
