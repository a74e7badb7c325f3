// The three entries of the material characterization and the two-pass de-embedding.
#include "core/material_characterization/material_characterization_algo.h"

#include "core/material_characterization/material_characterization_measured_p.h"
#include "core/material_characterization/material_characterization_numerics.h"
#include "core/material_characterization/material_characterization_report_p.h"
#include "core/material_characterization/material_characterization_sweep.h"
#include "core/port_network/port_order_check.h"
#include "core/sfd/sfd_algo.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace Core {

namespace {

using MaterialReport::fail;
using MaterialReport::tr;

QString notSupported() {
  return tr("Parameter matrix not supported.");
}

bool isMixedModeFourPort(const PelzoParameterMatrix& matrix) {
  return matrix.getNumPorts() == 4 && matrix.getPortDefinitionType() == PortDefinitionHybrid;
}

bool isSingleEndedTwoPort(const PelzoParameterMatrix& matrix) {
  return matrix.getNumPorts() == 2 && matrix.getPortDefinitionType() == PortDefinitionSingleEnded;
}

// Whether `matrix` is an input the mode accepts: dual mode a mixed-mode 4-port, single mode
// that or a 2-port.
bool fitsTheMode(const PelzoParameterMatrix& matrix, MaterialCharacterizationMode mode) {
  if (mode == MaterialCharacterizationMode::Dual)
    return isMixedModeFourPort(matrix);
  return isMixedModeFourPort(matrix) || isSingleEndedTwoPort(matrix);
}

// The leading points of `matrix` at or below `limit_hz`, in hertz and real/imaginary form, with
// the matrix's own frequencies and port count.
void cutAt(PelzoParameterMatrix& matrix, double limit_hz) {
  const std::vector<double> f = matrix.getFreqValues(FrequencyHz);
  size_t kept = 0;
  while (kept < f.size() && !(f[kept] > limit_hz)) ++kept;
  const size_t block = static_cast<size_t>(matrix.getNumPorts()) * matrix.getNumPorts();
  std::vector<double> re = matrix.getReValues();
  std::vector<double> im = matrix.getImValues();
  re.resize(block * kept);
  im.resize(block * kept);
  matrix.setFreq(std::vector<double>(f.begin(), f.begin() + kept), FrequencyHz);
  matrix.setReIm(std::move(re), std::move(im));
}

// Cuts both copies to the points up to the DUT's suggested cut-off frequency (at least
// 10 MHz); the settings copy takes the truncation that the cut-off step writes.
void materialCharacterizationTruncateAtSuggestedCutFreq(const PelzoParameterMatrix& dut,
                                                        PelzoParameterMatrix& total,
                                                        PelzoParameterMatrix& thru,
                                                        MaterialCharacterizationSettings settings) {
  const FrequencyValue cut = materialCharacterizationGetSuggestedCutFreq(dut, settings);
  const double limit = std::max(1e7, cut.valueIn(FrequencyHz));
  cutAt(total, limit);
  cutAt(thru, limit);
}

// One de-embedding pass; the fixture holders are filled and dropped.
PortNetworkPtr deembedOnce(const PortNetworkPtr& total_pn, const PortNetworkPtr& thru_pn,
                           bool modal, bool autocorrection) {
  PortNetworkPtr dut(new PortNetwork());
  dut->setPortOrder(total_pn->getPortOrder());
  sfdCalculate(thru_pn, total_pn, dut, total_pn->clone(), total_pn->clone(), modal, autocorrection,
               0);
  return dut;
}

}  // namespace

PortNetworkPtr materialCharacterizationDeembed(const PortNetworkPtr& total_pn,
                                               const PortNetworkPtr& thru_pn,
                                               const MaterialCharacterizationSettings& settings) {
  PELZO_HARD_ASSERT(total_pn && total_pn->getMatrix().isValid());
  PELZO_HARD_ASSERT(thru_pn && thru_pn->getMatrix().isValid());
  // The dual mode reads both modes of a pair: a 2-port has none to read.
  if (settings.mode_ == MaterialCharacterizationMode::Dual &&
      total_pn->getMatrix().getNumPorts() != 4)
    fail(tr("The dual mode needs a 4-port total structure (one differential pair); this one has "
            "%1 ports.")
             .arg(total_pn->getMatrix().getNumPorts()),
         "Core::materialCharacterizationDeembed", __LINE__);
  const bool modal = total_pn->getMatrix().getNumPorts() >= 4;
  const bool autocorrection = settings.fixtureAutocorrection_;
  // A pairing that misses the through paths leaves the fixture nothing to split.
  portOrderRequireTransmission(*total_pn, total_pn->getPortOrder());
  portOrderRequireTransmission(*thru_pn, thru_pn->getPortOrder());

  const PortNetworkPtr first = deembedOnce(total_pn, thru_pn, modal, autocorrection);
  first->convertMatrixToDifferentialWithDefaultMapping(true);

  PelzoParameterMatrix total = total_pn->getMatrix();
  PelzoParameterMatrix thru = thru_pn->getMatrix();
  materialCharacterizationTruncateAtSuggestedCutFreq(first->getMatrix(), total, thru, settings);
  total_pn->setMatrix(std::move(total), true);
  thru_pn->setMatrix(std::move(thru), true);

  const PortNetworkPtr dut = deembedOnce(total_pn, thru_pn, modal, autocorrection);
  dut->setName(QStringLiteral("dut"));
  return dut;
}

namespace {

// The band up to the truncation frequency must stay above the noise floor: where the through
// path sinks into it the phase loses turns, each of which shifts β and so Dk.
void refuseBandIntoNoise(const PelzoParameterMatrix& input,
                         const MaterialCharacterizationSettings& settings) {
  double edge = materialCharacterizationNoiseEdge(input, 0, 1);
  if (settings.mode_ == MaterialCharacterizationMode::Dual)
    edge = std::min(edge, materialCharacterizationNoiseEdge(input, 2, 3));
  const QString refusal = materialCharacterizationNoiseEdgeRefusal(
      edge, settings.truncationFreq_.valueIn(FrequencyGHz));
  if (!refusal.isEmpty())
    fail(refusal, "Core::materialCharacterizationCalculateDkDf", __LINE__);
}

// A line loses: a through path above 0 dB by more than an analyser's ripple gains, and the loss
// that gives Df is not the line's.
QString activeThroughWarning(const PelzoParameterMatrix& input,
                             const MaterialCharacterizationSettings& settings, double edge_hz) {
  double at_hz = 0.0;
  double gain = materialCharacterizationThroughGainDb(input, 0, 1, edge_hz, at_hz);
  if (settings.mode_ == MaterialCharacterizationMode::Dual) {
    double common_at_hz = 0.0;
    const double common = materialCharacterizationThroughGainDb(input, 2, 3, edge_hz, common_at_hz);
    if (common > gain) {
      gain = common;
      at_hz = common_at_hz;
    }
  }
  return materialCharacterizationActiveWarning(at_hz / 1e9, gain);
}

}  // namespace

void materialCharacterizationCalculateDkDf(const PelzoParameterMatrix& input_matrix,
                                           MaterialCharacterizationSettings& settings,
                                           MaterialCharacterizationResult& result) {
  static const char kFunction[] = "Core::materialCharacterizationCalculateDkDf";
  PELZO_HARD_ASSERT(input_matrix.isValid());
  if (!fitsTheMode(input_matrix, settings.mode_))
    fail(notSupported(), kFunction, __LINE__);
  // The line constants, the turn count and the models are those of S at 50 ohm.
  PelzoParameterMatrix holder;
  const PelzoParameterMatrix& input_s50 = MaterialMeasured::asScatteringAt50(
      input_matrix, holder, tr("DUT"), kFunction, MaterialReport::kAlgoSource);
  materialCharacterizationRequireLoss(input_s50, 0, 1, kFunction, MaterialReport::kAlgoSource);
  if (settings.mode_ == MaterialCharacterizationMode::Dual)
    materialCharacterizationRequireLoss(input_s50, 2, 3, kFunction, MaterialReport::kAlgoSource);
  const QString sweep_note = materialCharacterizationSweepNote(
      materialCharacterizationSweepSteps(input_s50.getFreqValues(FrequencyHz)));
  if (!sweep_note.isEmpty())
    emitMessageOutput(MessageLevel::Info, sweep_note);
  result.suggestedCutFreq_ = materialCharacterizationGetSuggestedCutFreq(input_s50, settings);
  refuseBandIntoNoise(input_s50, settings);
  // Steps that turn the phase by about half a turn lose turns unseen, each of which shifts β.
  const double edge_hz = settings.truncationFreq_.valueIn(FrequencyHz);
  const double length = settings.dutLength_.valueIn(LengthM);
  materialCharacterizationRequireFollowablePhase(input_s50, 0, 1, edge_hz, length, kFunction,
                                                 MaterialReport::kAlgoSource);
  if (settings.mode_ == MaterialCharacterizationMode::Dual)
    materialCharacterizationRequireFollowablePhase(input_s50, 2, 3, edge_hz, length, kFunction,
                                                   MaterialReport::kAlgoSource);
  bool df_from_search_start = false;
  if (settings.mode_ == MaterialCharacterizationMode::Dual)
    materialCharacterizationCalculateDkDfDualMode(input_s50, settings, result,
                                                  &df_from_search_start);
  else
    materialCharacterizationCalculateDkDfSingleMode(input_s50, settings, result,
                                                    &df_from_search_start);

  // A run that ends refused says no success first.
  if (result.df_ < 0.0)
    fail(tr("Bad data or unreasonable settings lead to a wrong result!"), kFunction, __LINE__);

  // Every doubt about the result is said; only a result without any is a success.
  QStringList warnings;
  const QString dk_warning = materialCharacterizationHighDkWarning(result.dk_);
  if (!dk_warning.isEmpty())
    warnings << dk_warning;
  const double truncation = settings.truncationFreq_.valueIn(FrequencyGHz);
  if (df_from_search_start)
    warnings << materialCharacterizationDfAtSearchStartWarning();
  else if (const QString low_df =
               materialCharacterizationLowDfWarning(result.df_, result.dk_, truncation);
           !low_df.isEmpty())
    warnings << low_df;
  const QString active = activeThroughWarning(input_s50, settings, edge_hz);
  if (!active.isEmpty())
    warnings << active;
  const double cutoff = result.suggestedCutFreq_.valueIn(FrequencyGHz);
  if (truncation > cutoff && cutoff > 10.0)
    warnings << tr(
        "Truncation frequency is higher than cutoff frequency. The calculation result "
        "maybe unreliable!");
  for (const QString& warning : warnings) emitMessageOutput(MessageLevel::Warning, warning);
  if (warnings.isEmpty())
    emitMessageOutput(MessageLevel::Info, tr("Material characterization calculated successfully."));
}

void materialCharacterizationCalculateRoughnessLevel(
    const PelzoParameterMatrix& input_matrix, const PelzoParameterMatrix& smooth_matrix,
    const MaterialCharacterizationSettings& settings, MaterialCharacterizationResult& result) {
  static const char kFunction[] = "Core::materialCharacterizationCalculateRoughnessLevel";
  PELZO_HARD_ASSERT(smooth_matrix.isValid());
  const bool dual = settings.mode_ == MaterialCharacterizationMode::Dual;
  const int smooth_ports = smooth_matrix.getNumPorts();
  // Dual mode reads both lines of a 4-port from the input and the smooth model alike.
  const bool smooth_fits = dual ? smooth_ports == 4 : smooth_ports == 2 || smooth_ports == 4;
  if (!smooth_fits || !input_matrix.isValid() || !fitsTheMode(input_matrix, settings.mode_))
    fail(notSupported(), kFunction, __LINE__);
  // The measured loss is set against the model's, both as S at 50 ohm (a model run gives that
  // already and is read as it is).
  PelzoParameterMatrix input_holder, smooth_holder;
  const PelzoParameterMatrix& input_s50 = MaterialMeasured::asScatteringAt50(
      input_matrix, input_holder, tr("DUT"), kFunction, MaterialReport::kAlgoSource);
  const PelzoParameterMatrix& smooth_s50 = MaterialMeasured::asScatteringAt50(
      smooth_matrix, smooth_holder, tr("smooth model"), kFunction, MaterialReport::kAlgoSource);
  const double length = settings.dutLength_.valueIn(LengthM);
  if (!(length > 0.0) || !std::isfinite(length))
    fail(tr("The DUT length must be greater than zero."), kFunction, __LINE__);
  // The level explains the loss the material leaves over; it needs the material's Dk and Df.
  if (!(std::isfinite(result.dk_) && result.dk_ >= 1.0 && std::isfinite(result.df_) &&
        result.df_ >= 0.0))
    fail(tr("The roughness level could not be determined: the result holds no Dk and Df of a "
            "material; calculate them first."),
         kFunction, __LINE__);
  if (dual)
    materialCharacterizationCalculateRoughnessDualMode(input_s50, smooth_s50, settings, result);
  else
    materialCharacterizationCalculateRoughnessSingleMode(input_s50, smooth_s50, settings, result);
  // The level's fit moves Dk on: a Dk no laminate has is named as the result now gives it.
  const QString dk_warning = materialCharacterizationHighDkWarning(result.dk_);
  if (!dk_warning.isEmpty())
    emitMessageOutput(MessageLevel::Warning, dk_warning);
}

}  // namespace Core
