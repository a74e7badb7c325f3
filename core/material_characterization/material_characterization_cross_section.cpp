/*
 * Turns the trace dimensions and the Dk, Df and roughness of a result into S-parameters of the
 * line by solving its cross-section. The settings are checked first, then a stripline geometry is
 * built and cloned into a solver input; the solved RLGC matrices are resampled to an even
 * frequency grid and turned into S-parameters over the DUT length. The smooth and rough models
 * take the same path and differ in the input only by its roughness fields. A smooth run also
 * leaves its resampled RLGC data in the result.
 */
#include "core/material_characterization/material_characterization_cross_section.h"

#include "core/material_characterization/material_characterization_model_checks_p.h"
#include "core/mesh/solver_output.h"
#include "core/mesh/stripline.h"
#include "libraries/math/pelzo_math.h"
#include "libraries/support/errors.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Core {

namespace {

using MaterialModelChecks::requirePositive;

QString tr(const char* text) {
  return QCoreApplication::translate("Core::MaterialCharacterization", text);
}

constexpr double kPi = 3.14159265358979323846;
// Huray model: snowball radius and the hexagonal tile area it is spread over.
constexpr double kSnowballRadiusM = 0.5e-6;
constexpr double kHexagonalTileAreaM2 = 8.836e-11;
// S/m: the lowest conductivity of a metal conductor, far below copper's 5.8e7.
constexpr double kLowestMetalConductivity = 1e6;

LengthValue mil(double value) {
  return LengthValue{value, LengthMil};
}

// The cast to unsigned turns a negative value into a very large one, so this one comparison
// rejects both ends of the range.
bool validUnit(LengthUnit unit) {
  return static_cast<unsigned>(unit) <= static_cast<unsigned>(LengthMil);
}

// The finer (smaller index) of two units; an invalid unit loses to a valid one.
LengthUnit commonUnit(const LengthValue& a, const LengthValue& b) {
  // With both units invalid the answer is mil, so callers still get a unit they can convert to.
  if (!validUnit(a.unit))
    return validUnit(b.unit) ? b.unit : LengthMil;
  if (!validUnit(b.unit))
    return a.unit;
  return std::min(a.unit, b.unit);
}

// a + sign x b in the finer unit of the two; a value with an invalid unit counts as 0.
LengthValue combine(const LengthValue& a, const LengthValue& b, double sign) {
  // Both operands are converted before adding, so mixed units are fine: 1 mm minus 100 um has its
  // result in the finer of the two units, not in that of the first operand.
  const LengthUnit unit = commonUnit(a, b);
  return LengthValue{a.valueIn(unit) + sign * b.valueIn(unit), unit};
}

LengthValue half(const LengthValue& value) {
  return LengthValue{value.value / 2, value.unit};
}

PelzoMaterialParameterValue unitConstant() {
  PelzoMaterialParameterValue value;
  value.kind = PelzoMaterialParameterValue::Constant;
  value.value = 1.0;
  value.tanDelta = 0.0;
  return value;
}

PelzoMaterial airMaterial() {
  PelzoMaterial air;
  air.name = "Air";
  air.type = PelzoMaterial::Dielectric;
  air.color = "#FFFFFF";
  air.identifiedByName = true;
  air.sigma = 0.0;
  return air;
}

PelzoMaterial copperMaterial(double conductivity) {
  PelzoMaterial copper;
  copper.name = "Copper";
  copper.type = PelzoMaterial::Metal;
  copper.color = "#FFFF00";
  copper.mu = unitConstant();
  copper.sigma = conductivity;
  return copper;
}

// The wideband laminate with Dk and Df at 1 GHz, corners at 1 Hz and 1000 GHz.
PelzoMaterial laminateMaterial(double dk, double df) {
  PelzoMaterial laminate;
  laminate.name = "dielectric";
  laminate.type = PelzoMaterial::Dielectric;
  laminate.color = "#A7D7DB";
  laminate.epsilon.kind = PelzoMaterialParameterValue::Djordjevich;
  laminate.epsilon.djordjevichType = PelzoMaterialParameterValue::SingleFrequency;
  laminate.epsilon.djordjevichLowerFreq = FrequencyValue{1.0, FrequencyHz};
  laminate.epsilon.djordjevichUpperFreq = FrequencyValue{1000.0, FrequencyGHz};
  laminate.epsilon.djordjevichFreq = FrequencyValue{1.0, FrequencyGHz};
  laminate.epsilon.djordjevichDk = dk;
  laminate.epsilon.djordjevichDf = df;
  laminate.mu = unitConstant();
  laminate.sigma = 0.0;
  return laminate;
}

// Side-wall angle of the trapezoid in degrees: atan(t / ((long - short) / 2)), 90 for a
// rectangle, negative when the long width is the smaller one.
double sideWallAngle(const LengthValue& long_width, const LengthValue& short_width,
                     const LengthValue& thickness) {
  // The overhang is what one side wall covers horizontally, half the difference of the widths.
  // Widths of 6 and 5 mil at a thickness of 1.2 mil give 0.5 mil, and atan(1.2 / 0.5) is about
  // 67.4 degrees.
  const LengthValue overhang = half(combine(long_width, short_width, -1.0));
  const LengthUnit unit = commonUnit(overhang, thickness);
  const double run = overhang.valueIn(unit);
  // Equal widths leave no overhang; returning here keeps the division below from dividing by zero.
  if (run == 0.0)
    return 90.0;
  return std::atan(thickness.valueIn(unit) / run) * 180.0 / kPi;
}

QSharedPointer<Mesh::Stripline> buildStripline(const MaterialCharacterizationSettings& settings,
                                               const MaterialCharacterizationResult& result) {
  QSharedPointer<Mesh::Stripline> line(new Mesh::Stripline());
  const LengthValue& t = settings.traceThickness_;
  const double t_mil = t.valueIn(LengthMil);
  line->w = settings.traceLongWidth_;
  line->t = t;
  // The upper height includes the trace thickness while the lower one does not: 4 mil above a 1.2
  // mil trace gives h1 = 5.2 mil.
  line->h1 = combine(settings.aboveHeight_, t, 1.0);
  line->h2 = settings.belowHeight_;
  line->dl = combine(settings.traceLongWidth_, settings.traceSpacing_, 1.0);
  line->planeThickness = mil(1.3);
  // Planes a thousand trace thicknesses wide, at most 200 mil.
  line->PW = 1000.0 * t_mil > 200.0 ? mil(200.0) : mil(998.0 * t_mil);
  // A pair is centred on the planes as a single trace is, so neither sees a plane end sooner.
  line->d =
      settings.traceIsDifferential_ ? half(combine(line->PW, line->dl, -1.0)) : half(line->PW);
  line->teta = sideWallAngle(settings.traceLongWidth_, settings.traceShortWidth_, t);
  line->n = settings.traceIsDifferential_ ? 2 : 1;
  line->pointX = 0.0;
  line->pointY = 0.0;
  line->maxEdge = mil(0.0);
  line->referenceLength = t;  // the working edge length without a maximum edge
  line->Ins = false;
  line->enhancedMesh = false;
  line->sweepDielectricSize.enabled = false;
  line->sweepConductorSize.enabled = false;
  line->sweepTraceSpace.enabled = false;
  line->optimizeImpedance = false;
  line->resultsLengthUnit = LengthMil;
  // Trace and planes share one metal, and core and dielectric share one laminate, so a single Dk
  // and Df describe the whole insulation around the trace.
  const PelzoMaterial copper = copperMaterial(settings.copperConductivity_);
  const PelzoMaterial laminate = laminateMaterial(result.dk_, result.df_);
  line->airMaterial = airMaterial();
  line->coreMaterial = laminate;
  line->dielectricMaterial = laminate;
  line->conductorMaterial = copper;
  line->planeMaterial = copper;
  // Stays last, once the dimensions and materials above are set.
  line->updateParameters();
  return line;
}

// The settings the model is built from, before any geometry is made of them: the geometry's own
// checks would only say that it cannot be created.
void checkModelSettings(const MaterialCharacterizationSettings& settings) {
  requirePositive(settings.dutLength_.valueIn(LengthM), tr("DUT length"));
  // Runs before the metal limit below, so that a zero or negative conductivity is handled as not
  // positive and not as a poor metal.
  requirePositive(settings.copperConductivity_, tr("copper conductivity"));
  // Below a metal's conductivity the conductor is no skin-effect conductor the solver models.
  if (settings.copperConductivity_ < kLowestMetalConductivity)
    PELZO_THROW_RUNTIME_ERROR(
        tr("The copper conductivity must be at least 1e6 S/m, the conductivity of a metal."));
  requirePositive(settings.traceLongWidth_.valueIn(LengthM), tr("trace long width"));
  requirePositive(settings.traceShortWidth_.valueIn(LengthM), tr("trace short width"));
  requirePositive(settings.traceThickness_.valueIn(LengthM), tr("trace thickness"));
  // Only a pair needs a spacing; a single trace may leave it at zero.
  if (settings.traceIsDifferential_)
    requirePositive(settings.traceSpacing_.valueIn(LengthM), tr("trace spacing"));
  requirePositive(settings.aboveHeight_.valueIn(LengthM), tr("height above the trace"));
  requirePositive(settings.belowHeight_.valueIn(LengthM), tr("height below the trace"));
}

// Rejects infinities as well as NaN; an empty list passes.
bool allFinite(const std::vector<double>& values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

// Linear in the roughness level: level 0 gives 46.778 spheres, level 1 gives 50 and level 10 gives
// 78.998. The count stays fractional, so a small change of the level still changes the model.
double materialCharacterizationSnowballCount(double roughness_level) {
  return 46.778 + 3.222 * roughness_level;
}

Mesh::SolverInput materialCharacterizationCrossSectionInput(
    const MaterialCharacterizationSettings& settings, const MaterialCharacterizationResult& result,
    bool smooth) {
  checkModelSettings(settings);
  const double top_hz = settings.truncationFreq_.valueIn(FrequencyHz);
  // Written as a negated comparison so that a NaN frequency is refused too. A truncation frequency
  // equal to the sweep start also fails, as it would leave no range to sweep.
  if (!(top_hz > kMaterialCharacterizationSweepStartHz))
    PELZO_THROW_RUNTIME_ERROR(
        tr("The truncation frequency must be above 10 MHz for the built-in cross-section "
           "solver."));

  const QSharedPointer<Mesh::Stripline> line = buildStripline(settings, result);
  Mesh::SolverInput input;
  // The GC and RL solves each get their own clone, so work on one geometry does not reach the
  // other.
  input.gc_geometry_ = line->clone();
  input.rl_geometry_ = line->clone();
  input.gc_enabled_ = true;
  input.rl_enabled_ = true;
  input.lext_enabled_ = false;
  input.custom_mesh_settings_ = true;
  input.adaptive_refinement_ = true;
  // The GC refinement may take twice as many passes as the RL one and has a tolerance ten times
  // smaller.
  input.gc_iteration_limit_ = 20;
  input.gc_tolerance_ = 0.1;
  input.gc_max_edge_ = 0.0;
  input.rl_iteration_limit_ = 10;
  input.rl_tolerance_ = 1.0;
  input.rl_max_edge_ = 0.0;
  input.field_output_disabled_ = true;
  input.freq_sweep_type_ = 1;
  input.freq_points_per_decade_ = 20;
  input.freq_start_ = kMaterialCharacterizationSweepStartHz;
  input.freq_stop_ = top_hz;
  input.freq_unit_ = FrequencyHz;
  input.roughness_enabled_ = !smooth;
  if (!smooth) {
    input.roughness_model_ = Mesh::SolverInput::Snowball;
    // The same radius as kSnowballRadiusM, here in micrometres; change both together, or the
    // length and the factor below describe different spheres.
    input.rough_model2_length_ = LengthValue{0.5, LengthUm};
    const double snowballs = materialCharacterizationSnowballCount(result.roughnessLevelOrZero());
    // The total surface of the spheres divided by the tile area. At level 1, 50 spheres of about
    // 3.14e-12 m2 each on 8.836e-11 m2 give a factor of about 1.78.
    input.rough_model2_factor_ =
        snowballs * 4.0 * kPi * kSnowballRadiusM * kSnowballRadiusM / kHexagonalTileAreaM2;
  }
  return input;
}

// Needs at least one of the two geometries. The input is not constant because the sweep
// combinations are stored in it before the solve; use a fresh input for each model.
Mesh::RlgcData solveMaterialCharacterizationCrossSection(Mesh::SolverInput& input) {
  // No geometry sweep is on: one combination, in the solver input's row order.
  QVector<Mesh::SolverSweepRow> rejected;
  const Mesh::MeshGeomPtr& first = input.gc_geometry_ ? input.gc_geometry_ : input.rl_geometry_;
  PELZO_HARD_ASSERT(first);
  input.setSweepCombinations(input.collectSweepCombinations(*first, rejected));
  input.applyMaxEdge();

  Mesh::SolverOutput output;
  // The frequency initialisation comes before the sweep, and the sweep fills the output that the
  // extraction at the end reads.
  input.solveFreqInit(true);
  input.solveSweep(output.frequencies);
  input.reportCompletion();
  return Mesh::rlExtractForMaterialCharacterization(output);
}

// The solved points need not be evenly spaced; the returned grid is, from 0 Hz to top_hz with both
// ends included. Empty or inconsistent data stops at the assertion.
Mesh::RlgcData resampleMaterialCharacterizationRlgc(const Mesh::RlgcData& data, double top_hz) {
  PELZO_HARD_ASSERT(!data.freq.isEmpty() && Mesh::isConsistent(data));
  const int points = kMaterialCharacterizationGridPoints;
  const int solved = data.freq.size();
  // Each conductor has two ports, so a single line has 1 x 1 matrices and a pair, with four ports,
  // has 2 x 2 ones.
  const int n = data.portCount / 2;

  Mesh::RlgcData grid;
  grid.portCount = data.portCount;
  grid.freq.resize(points);
  // The product with top_hz is formed first, in floating point, so no integer division truncates
  // it. Five points up to 20 GHz would lie at 0, 5, 10, 15 and 20 GHz.
  for (int k = 0; k < points; ++k) grid.freq[k] = k * top_hz / (points - 1);
  const Mesh::RlgcData::Matrix zero(n, QVector<std::complex<double>>(n));
  grid.rl.fill(zero, points);
  grid.gc.fill(zero, points);

  // Both buffers are reused by every call of resample below, 16 calls for a pair: four matrix
  // elements with four quantities each.
  std::vector<double> source(static_cast<size_t>(solved));
  std::vector<double> target(static_cast<size_t>(points));
  // One quantity of element (i, j) over frequency: read by `get`, written by `set`.
  auto resample = [&](auto get, auto set) {
    for (int c = 0; c < solved; ++c) source[size_t(c)] = get(c);
    // The grid starts at 0 Hz, below the first frequency of the sweep, so its lowest points depend
    // on the clamping at the ends.
    interpolateLinearClamped(solved, points, data.freq.constData(), source.data(),
                             grid.freq.constData(), target.data());
    for (int k = 0; k < points; ++k) set(k, target[size_t(k)]);
  };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      resample([&](int c) { return data.rl[c][i][j].real(); },
               [&](int k, double v) { grid.rl[k][i][j].real(v); });
      resample([&](int c) { return data.rl[c][i][j].imag(); },
               [&](int k, double v) { grid.rl[k][i][j].imag(v); });
      resample([&](int c) { return data.gc[c][i][j].real(); },
               [&](int k, double v) { grid.gc[k][i][j].real(v); });
      resample([&](int c) { return data.gc[c][i][j].imag(); },
               [&](int k, double v) { grid.gc[k][i][j].imag(v); });
    }
  return grid;
}

PortNetworkPtr calculateMaterialCharacterizationCrossSection(
    const MaterialCharacterizationSettings& settings, MaterialCharacterizationResult& result,
    bool smooth) {
  Mesh::SolverInput input = materialCharacterizationCrossSectionInput(settings, result, smooth);
  // Taken from the input and not from the settings again, so that the grid ends exactly where the
  // sweep did.
  const double top_hz = input.freq_stop_;
  const Mesh::RlgcData solved = solveMaterialCharacterizationCrossSection(input);
  const Mesh::RlgcData grid = resampleMaterialCharacterizationRlgc(solved, top_hz);
  PelzoParameterMatrix matrix;
  grid.calculateSParams(matrix, settings.dutLength_, ImpedanceValue(50.0, Ohm));
  // A line so long that its hyperbolic functions overflow gives no S-parameters.
  if (!allFinite(matrix.getReValues()) || !allFinite(matrix.getImValues()))
    PELZO_THROW_RUNTIME_ERROR(
        smooth ? tr("The smooth model holds S-parameters that are not numbers; check the DUT "
                    "length and the copper conductivity.")
               : tr("The rough model holds S-parameters that are not numbers; check the DUT "
                    "length and the copper conductivity."));
  // Stored only after the finiteness check, so a failed run leaves the earlier smooth data in
  // place. A rough run does not touch it.
  if (smooth)
    result.smoothRlgcData_ = grid;
  PortNetworkPtr network(new PortNetwork());
  network->setMatrix(std::move(matrix), true);
  network->setName(smooth ? QStringLiteral("smooth") : QStringLiteral("rough"));
  // The same port order and conversion as for a matrix loaded from IMLCRun, which keeps the two
  // sources of models comparable.
  network->setPortOrder(PortNetwork::PortOrderOddEven);
  network->convertMatrixToDifferentialWithDefaultMapping(true);
  return network;
}

}  // namespace Core
