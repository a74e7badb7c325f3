// The built-in cross-section model of the material characterization line: the stripline and
// solver input it builds, the resampled grid, and the solved line against closed forms.
#include "core/material_characterization/material_characterization_algo.h"
#include "core/material_characterization/material_characterization_cross_section.h"
#include "core/mesh/stripline.h"
#include "libraries/support/errors.h"
#include "testing/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using Core::MaterialCharacterizationResult;
using Core::MaterialCharacterizationSettings;
using Core::Mesh::RlgcData;
using Core::Mesh::SolverInput;
using Core::Mesh::Stripline;

constexpr double kPi = 3.14159265358979323846;
constexpr double kC0 = 299792458.0;

MaterialCharacterizationResult laminate(double dk = 3.9, double df = 0.01) {
  MaterialCharacterizationResult result;
  result.dk_ = dk;
  result.df_ = df;
  return result;
}

const Stripline& stripline(const SolverInput& input) {
  return dynamic_cast<const Stripline&>(*input.gc_geometry_);
}

double mil(const LengthValue& value) {
  return value.valueIn(LengthMil);
}

TEST(MaterialCrossSection, StriplineOfTheSettings) {
  struct Case {
    const char* name;
    LengthValue long_width, short_width, thickness;
    bool differential;
    double pw_mil, teta;
  };
  const Case cases[] = {
      {"thin pair", {10, LengthMil}, {10, LengthMil}, {0.1, LengthMil}, true, 99.8, 90},
      {"thick pair", {10, LengthMil}, {10, LengthMil}, {1.2, LengthMil}, true, 200, 90},
      {"at the limit", {10, LengthMil}, {10, LengthMil}, {0.2, LengthMil}, true, 199.6, 90},
      {"trapezoid", {10, LengthMil}, {8, LengthMil}, {2, LengthMil}, false, 200, 63.43494882},
      {"wider top", {8, LengthMil}, {10, LengthMil}, {2, LengthMil}, false, 200, -63.43494882},
      // Widths in mil and mm: the half difference in mm, t (um) converted to mm.
      {"mixed units", {0.254, LengthMm}, {9, LengthMil}, {25.4, LengthUm}, true, 200, 63.43494882},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MaterialCharacterizationSettings settings;
    settings.traceLongWidth_ = c.long_width;
    settings.traceShortWidth_ = c.short_width;
    settings.traceThickness_ = c.thickness;
    settings.traceIsDifferential_ = c.differential;
    const SolverInput input =
        Core::materialCharacterizationCrossSectionInput(settings, laminate(), true);
    const Stripline& s = stripline(input);
    EXPECT_NEAR(mil(s.PW), c.pw_mil, 1e-9);
    EXPECT_EQ(s.PW.unit, LengthMil);
    EXPECT_NEAR(s.teta, c.teta, 1e-6);
    EXPECT_EQ(s.n, c.differential ? 2 : 1);
    // h1 = above + t, dl = w_long + s, each in the finer unit of its two operands.
    EXPECT_NEAR(mil(s.h1), 6 + mil(c.thickness), 1e-6);
    EXPECT_EQ(s.h1.unit, std::min(LengthMil, c.thickness.unit));
    EXPECT_NEAR(mil(s.dl), mil(c.long_width) + 10, 1e-6);
    EXPECT_NEAR(mil(s.h2), 4, 1e-12);
    EXPECT_EQ(s.w.value, c.long_width.value);
    EXPECT_NEAR(mil(s.planeThickness), 1.3, 1e-12);
    // A pair is centred on the planes, as a single trace is.
    const double d = c.differential ? (mil(s.PW) - mil(s.dl)) / 2 : mil(s.PW) / 2;
    EXPECT_NEAR(mil(s.d), d, 1e-6);
    EXPECT_EQ(s.symmetric, c.differential);
    EXPECT_EQ(s.maxEdge.value, 0.0);
    EXPECT_EQ(s.referenceLength.value, c.thickness.value);
    EXPECT_EQ(s.resultsLengthUnit, LengthMil);
    EXPECT_FALSE(s.enhancedMesh || s.Ins || s.optimizeImpedance || s.sweepTraceSpace.enabled ||
                 s.sweepConductorSize.enabled || s.sweepDielectricSize.enabled);
  }
}

TEST(MaterialCrossSection, MaterialsAndSolverSettings) {
  MaterialCharacterizationSettings settings;
  settings.copperConductivity_ = 5.8e7;
  const SolverInput input =
      Core::materialCharacterizationCrossSectionInput(settings, laminate(4.1, 0.02), true);
  ASSERT_TRUE(input.gc_geometry_ && input.rl_geometry_);
  EXPECT_NE(input.gc_geometry_, input.rl_geometry_);
  EXPECT_FALSE(input.lext_geometry_);
  const Stripline& s = stripline(input);
  EXPECT_EQ(s.airMaterial.name, "Air");
  EXPECT_TRUE(s.airMaterial.identifiedByName);
  EXPECT_EQ(s.conductorMaterial.name, "Copper");
  EXPECT_EQ(s.conductorMaterial.type, PelzoMaterial::Metal);
  EXPECT_EQ(s.conductorMaterial.sigma, 5.8e7);
  EXPECT_EQ(s.planeMaterial, s.conductorMaterial);
  EXPECT_EQ(s.coreMaterial, s.dielectricMaterial);
  // The laminate is Dk 4.1 and Df 0.02 at 1 GHz.
  double value = 0, loss = 0;
  ASSERT_TRUE(s.coreMaterial.epsilon.getValues(1e9, 0.0, value, loss));
  EXPECT_NEAR(value, 4.1, 1e-9);
  EXPECT_NEAR(loss, 0.02, 1e-9);
  EXPECT_EQ(s.coreMaterial.color, "#A7D7DB");

  EXPECT_TRUE(input.gc_enabled_ && input.rl_enabled_ && !input.lext_enabled_);
  EXPECT_TRUE(input.custom_mesh_settings_ && input.adaptive_refinement_);
  EXPECT_EQ(input.gc_iteration_limit_, 20);
  EXPECT_EQ(input.gc_tolerance_, 0.1);
  EXPECT_EQ(input.rl_iteration_limit_, 10);
  EXPECT_EQ(input.rl_tolerance_, 1.0);
  EXPECT_TRUE(input.field_output_disabled_);
  // 20 GHz at 20 points per decade from 10 MHz.
  EXPECT_EQ(input.frequencyCount(), int(std::ceil(20 * std::log10(2000.0))));
  EXPECT_FALSE(input.roughness_enabled_);
}

TEST(MaterialCrossSection, RoughModelTakesTheSnowballsOfTheLevel) {
  const MaterialCharacterizationSettings settings;
  const struct {
    const char* name;
    std::optional<double> level;
    double snowballs;
  } cases[] = {
      {"no level", std::nullopt, 46.778}, {"level 10", 10.0, 78.998}, {"smooth", -14.5, 0.059}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MaterialCharacterizationResult result = laminate();
    result.roughnessLevel_ = c.level;
    EXPECT_NEAR(Core::materialCharacterizationSnowballCount(result.roughnessLevelOrZero()),
                c.snowballs, 1e-9);
    const SolverInput input =
        Core::materialCharacterizationCrossSectionInput(settings, result, false);
    EXPECT_TRUE(input.roughness_enabled_);
    EXPECT_EQ(input.roughness_model_, SolverInput::Snowball);
    EXPECT_NEAR(input.rough_model2_length_.valueIn(LengthM), 0.5e-6, 1e-18);
    EXPECT_NEAR(input.rough_model2_factor_, c.snowballs * 4 * kPi * 0.25e-12 / 8.836e-11, 1e-9);
  }
}

TEST(MaterialCrossSection, TruncationAtOrBelowTheSweepStartIsRefused) {
  for (const FrequencyValue top :
       {FrequencyValue{10, FrequencyMHz}, FrequencyValue{1, FrequencyKHz},
        FrequencyValue{20, FrequencyUnit(9)}}) {
    MaterialCharacterizationSettings settings;
    settings.truncationFreq_ = top;
    MaterialCharacterizationResult result = laminate();
    try {
      Core::calculateMaterialCharacterizationCrossSection(settings, result, true);
      ADD_FAILURE() << top.value;
    } catch (const ERuntimeError& e) {
      EXPECT_STREQ(e.what(),
                   "The truncation frequency must be above 10 MHz for the built-in cross-section "
                   "solver.");
    }
    EXPECT_FALSE(result.smoothRlgcData_);
  }
}

// Settings that no line has are refused in words before a geometry is made of them, and a
// line too long for its S-parameters (1e6 in) after the solve; no RLGC data is kept.
TEST(MaterialCrossSection, SettingsOfNoLineAreRefused) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    std::function<void(MaterialCharacterizationSettings&)> change;
    const char* error;
  } cases[] = {
      {"conductivity -1", [](auto& s) { s.copperConductivity_ = -1; },
       "The copper conductivity must be greater than zero."},
      {"conductivity 1", [](auto& s) { s.copperConductivity_ = 1; },
       "The copper conductivity must be at least 1e6 S/m, the conductivity of a metal."},
      {"length NaN", [=](auto& s) { s.dutLength_.value = nan; },
       "The DUT length must be greater than zero."},
      {"length -1", [](auto& s) { s.dutLength_.value = -1; },
       "The DUT length must be greater than zero."},
      {"length 0", [](auto& s) { s.dutLength_.value = 0; },
       "The DUT length must be greater than zero."},
      {"length inf", [=](auto& s) { s.dutLength_.value = inf; },
       "The DUT length must be a finite number."},
      {"length 1e6 in", [](auto& s) { s.dutLength_.value = 1e6; },
       "The smooth model holds S-parameters that are not numbers; check the DUT length and the "
       "copper conductivity."},
      {"width NaN", [=](auto& s) { s.traceLongWidth_.value = nan; },
       "The trace long width must be greater than zero."},
      {"short width 0", [](auto& s) { s.traceShortWidth_.value = 0; },
       "The trace short width must be greater than zero."},
      {"thickness of an unknown unit", [](auto& s) { s.traceThickness_.unit = LengthUnit(9); },
       "The trace thickness must be greater than zero."},
      {"height above inf", [=](auto& s) { s.aboveHeight_.value = inf; },
       "The height above the trace must be a finite number."},
      {"height below -2", [](auto& s) { s.belowHeight_.value = -2; },
       "The height below the trace must be greater than zero."},
  };
  for (const auto& c : cases) {
    MaterialCharacterizationSettings settings;
    settings.traceIsDifferential_ = false;
    settings.truncationFreq_ = FrequencyValue{15, FrequencyMHz};
    c.change(settings);
    MaterialCharacterizationResult result = laminate();
    EXPECT_EQ(orim_test::errorText([&] {
                Core::calculateMaterialCharacterizationCrossSection(settings, result, true);
              }),
              c.error)
        << c.name;
    EXPECT_FALSE(result.smoothRlgcData_) << c.name;
  }
  // A pair also needs its spacing.
  MaterialCharacterizationSettings pair;
  pair.traceSpacing_.value = 0;
  EXPECT_EQ(orim_test::errorText(
                [&] { Core::materialCharacterizationCrossSectionInput(pair, laminate(), true); }),
            "The trace spacing must be greater than zero.");
}

TEST(MaterialCrossSection, ResamplingHoldsTheEndsAndInterpolatesBetween) {
  RlgcData data;
  data.portCount = 2;
  data.freq = {1e7, 2e7, 4e7};
  for (double f : data.freq) {
    data.rl.append(RlgcData::Matrix{{{f * 1e-15, f * 1e-6}}});
    data.gc.append(RlgcData::Matrix{{{1e-10, f * 1e-12}}});
  }
  const RlgcData grid = Core::resampleMaterialCharacterizationRlgc(data, 4e7);
  ASSERT_EQ(grid.freq.size(), 6401);
  EXPECT_EQ(grid.portCount, 2);
  EXPECT_EQ(grid.freq.front(), 0.0);
  EXPECT_EQ(grid.freq.back(), 4e7);
  EXPECT_DOUBLE_EQ(grid.freq[1], 4e7 / 6400);
  ASSERT_TRUE(Core::Mesh::isConsistent(grid));
  // Below the first solved point the 10 MHz values hold.
  EXPECT_EQ(grid.rl[0][0][0], data.rl[0][0][0]);
  EXPECT_EQ(grid.gc[1599][0][0], data.gc[0][0][0]);
  // 30 MHz lies half-way between 20 and 40 MHz.
  EXPECT_NEAR(grid.rl[4800][0][0].imag(), 30.0, 1e-9);
  EXPECT_NEAR(grid.gc[4800][0][0].imag(), 30e-6, 1e-15);
  EXPECT_NEAR(grid.rl[4800][0][0].real(), 3e-8, 1e-20);
  EXPECT_EQ(grid.gc[4800][0][0].real(), 1e-10);
}

// The modelled pair between 10 and 20 MHz: a mixed-mode 4-port on the output grid whose RLGC
// data the result keeps; the rough model leaves them.
TEST(MaterialCrossSection, PairModelsOnTheOutputGrid) {
  MaterialCharacterizationSettings settings;
  settings.truncationFreq_ = FrequencyValue{0.02, FrequencyGHz};
  MaterialCharacterizationResult result = laminate();
  result.smoothRlgcData_ = RlgcData();  // left by an earlier run
  const PortNetworkPtr smooth =
      Core::calculateMaterialCharacterizationCrossSection(settings, result, true);
  ASSERT_TRUE(smooth);
  EXPECT_EQ(smooth->getName(), "smooth");
  const PelzoParameterMatrix& m = smooth->getMatrix();
  EXPECT_EQ(m.getNumPorts(), 4);
  EXPECT_EQ(m.getPortDefinitionType(), PortDefinitionHybrid);
  ASSERT_EQ(m.getNumFreqs(), 6401u);
  const std::vector<double> hz = m.getFreqValues(FrequencyHz);
  EXPECT_EQ(hz.front(), 0.0);
  EXPECT_NEAR(hz.back(), 2e7, 1e-6);
  EXPECT_NEAR(hz[6400 / 2], 1e7, 1e-6);
  // D1 -> D2 is the through path of the pair, near 1 at DC; nothing converts between modes.
  EXPECT_GT(std::abs(m.getComplex(1, 0, 0)), 0.95);
  EXPECT_LT(std::abs(m.getComplex(2, 0, 0)), 1e-6);
  ASSERT_TRUE(result.smoothRlgcData_);
  const RlgcData& kept = *result.smoothRlgcData_;
  EXPECT_EQ(kept.freq.size(), 6401);
  EXPECT_EQ(kept.portCount, 4);
  // Grid points below 10 MHz carry the 10 MHz data.
  EXPECT_EQ(kept.rl[0], kept.rl[3200]);
  EXPECT_EQ(kept.gc[17], kept.gc[3200]);
  EXPECT_NE(kept.rl[3200], kept.rl[6400]);

  result.roughnessLevel_ = 10.0;
  const RlgcData before = kept;
  const PortNetworkPtr rough =
      Core::calculateMaterialCharacterizationCrossSection(settings, result, false);
  ASSERT_TRUE(rough);
  EXPECT_EQ(rough->getName(), "rough");
  EXPECT_EQ(rough->getMatrix().getNumFreqs(), 6401u);
  ASSERT_TRUE(result.smoothRlgcData_);
  EXPECT_EQ(result.smoothRlgcData_->rl, before.rl);
  // Roughness adds loss: the rough differential through path is the weaker one at the top.
  EXPECT_LT(std::abs(rough->getMatrix().getComplex(1, 0, 6400)),
            std::abs(m.getComplex(1, 0, 6400)));
}

TEST(MaterialCrossSection, SingleTraceIsASingleEndedTwoPort) {
  MaterialCharacterizationSettings settings;
  settings.traceIsDifferential_ = false;
  settings.truncationFreq_ = FrequencyValue{15, FrequencyMHz};
  MaterialCharacterizationResult result = laminate();
  const PortNetworkPtr smooth =
      Core::calculateMaterialCharacterizationCrossSection(settings, result, true);
  ASSERT_TRUE(smooth);
  EXPECT_EQ(smooth->getMatrix().getNumPorts(), 2);
  EXPECT_EQ(smooth->getMatrix().getPortDefinitionType(), PortDefinitionSingleEnded);
  EXPECT_EQ(smooth->getMatrix().getNumFreqs(), 6401u);
  EXPECT_EQ(result.smoothRlgcData_->portCount, 2);
}

// The models' 0 Hz point is the line at DC at every Df: from the smooth model's own R and G (held
// from 10 MHz; G is 0 where Df is) the closed form of the single trace, and for the rough model
// and the pair a passive, reciprocal point. With Df 0 it came out with S21 1.997 (+6 dB).
TEST(MaterialCrossSection, ZeroHertzPointIsTheLineAtDcAtEveryDf) {
  for (const double df : {0.0, 0.002, 0.01, 0.03}) {
    for (const bool differential : {false, true}) {
      if (differential && df != 0.0 && df != 0.01)
        continue;  // the pair's solve is the slow one
      SCOPED_TRACE(testing::Message() << "Df " << df << (differential ? ", pair" : ", trace"));
      MaterialCharacterizationSettings settings;
      settings.traceIsDifferential_ = differential;
      settings.truncationFreq_ = FrequencyValue{15, FrequencyMHz};
      MaterialCharacterizationResult result = laminate(3.9, df);
      result.roughnessLevel_ = 10.0;
      for (const bool smooth : {true, false}) {
        const PortNetworkPtr model =
            Core::calculateMaterialCharacterizationCrossSection(settings, result, smooth);
        ASSERT_TRUE(model);
        const PelzoParameterMatrix& m = model->getMatrix();
        ASSERT_EQ(m.getFreqValues(FrequencyHz).front(), 0.0);
        const int ports = m.getNumPorts();
        for (int col = 0; col < ports; ++col) {
          double power = 0.0;
          for (int row = 0; row < ports; ++row) {
            power += std::norm(m.getComplex(row, col, 0));
            EXPECT_LT(std::abs(m.getComplex(row, col, 0) - m.getComplex(col, row, 0)), 1e-12);
          }
          EXPECT_LE(power, 1.0 + 1e-12) << "column " << col << (smooth ? " smooth" : " rough");
        }
        if (!smooth || differential)
          continue;
        // One trace: R and G of its DC point, the chain matrix of gamma l = sqrt(R G) l.
        const RlgcData& kept = *result.smoothRlgcData_;
        const double r = kept.rl[0][0][0].imag(), g = kept.gc[0][0][0].imag();
        EXPECT_EQ(g == 0.0, df == 0.0) << g;
        const double l = settings.dutLength_.valueIn(LengthM);
        const double gl = std::sqrt(r * g) * l;
        const double shc = gl > 0.0 ? std::sinh(gl) / gl : 1.0;
        const double b = r * l * shc / 50.0, c = g * l * shc * 50.0;
        const double den = 2.0 * std::cosh(gl) + b + c;
        EXPECT_NEAR(std::abs(m.getComplex(0, 0, 0) - (b - c) / den), 0.0, 1e-12);
        EXPECT_NEAR(std::abs(m.getComplex(1, 0, 0) - 2.0 / den), 0.0, 1e-12);
        EXPECT_NEAR(std::abs(m.getComplex(1, 1, 0) - (b - c) / den), 0.0, 1e-12);
      }
    }
  }
}

// One solve of the default pair at 1 GHz; the planes may be changed first.
RlgcData solvePairAt1GHz(double plane_width_mil) {
  const MaterialCharacterizationSettings settings;
  SolverInput input = Core::materialCharacterizationCrossSectionInput(settings, laminate(), true);
  input.freq_start_ = input.freq_stop_ = 1e9;
  if (plane_width_mil > 0)
    for (const auto& geometry : {input.gc_geometry_, input.rl_geometry_}) {
      Stripline& s = dynamic_cast<Stripline&>(*geometry);
      s.PW = LengthValue{plane_width_mil, LengthMil};
      s.d = LengthValue{(plane_width_mil - s.dl.valueIn(LengthMil)) / 2, LengthMil};
      s.updateParameters();
    }
  return Core::solveMaterialCharacterizationCrossSection(input);
}

// The default pair in one homogeneous laminate: L C of each mode is eps_r / c0^2, and the
// differential impedance does not depend on how far the planes reach beyond it.
TEST(MaterialCrossSection, DefaultPairAgainstClosedForms) {
  const RlgcData pair = solvePairAt1GHz(0);
  ASSERT_EQ(pair.freq.size(), 1);
  ASSERT_EQ(pair.portCount, 4);
  const auto& lr = pair.rl[0];
  const auto& cg = pair.gc[0];
  const double l_odd = lr[0][0].real() - lr[0][1].real();
  const double c_odd = cg[0][0].real() - cg[0][1].real();
  const double l_even = lr[0][0].real() + lr[0][1].real();
  const double c_even = cg[0][0].real() + cg[0][1].real();
  // L_ext C = eps_r / c0^2 for each mode; the internal inductance of the copper only adds to L
  // (a little at 1 GHz).
  for (const double lc : {l_odd * c_odd, l_even * c_even}) {
    EXPECT_GT(lc * kC0 * kC0 / 3.9, 0.999);
    EXPECT_LT(lc * kC0 * kC0 / 3.9, 1.02);
  }
  // G / (omega C) is the laminate's loss tangent.
  EXPECT_NEAR(cg[0][0].imag() / (2 * kPi * 1e9 * cg[0][0].real()), 0.01, 0.0005);
  // The two traces are mirror images.
  EXPECT_NEAR(lr[1][1].real() / lr[0][0].real(), 1.0, 1e-3);
  EXPECT_NEAR(cg[1][1].real() / cg[0][0].real(), 1.0, 1e-3);

  const double z_diff = 2 * std::sqrt(l_odd / c_odd);
  const RlgcData wide = solvePairAt1GHz(400);
  const auto& wlr = wide.rl[0];
  const auto& wcg = wide.gc[0];
  const double z_diff_wide =
      2 * std::sqrt((wlr[0][0].real() - wlr[0][1].real()) / (wcg[0][0].real() - wcg[0][1].real()));
  EXPECT_NEAR(z_diff_wide / z_diff, 1.0, 0.005) << z_diff << " " << z_diff_wide;
}

// The loop closed: the extraction finds the laminate again in the smooth model of the default
// pair, and the model measured against itself is smooth.
TEST(MaterialCrossSection, ExtractionFindsTheModelsLaminate) {
  MaterialCharacterizationSettings settings;
  MaterialCharacterizationResult model = laminate(3.9, 0.01);
  const PortNetworkPtr smooth =
      Core::calculateMaterialCharacterizationCrossSection(settings, model, true);
  ASSERT_TRUE(smooth);

  settings.mode_ = Core::MaterialCharacterizationMode::Single;
  MaterialCharacterizationResult extracted;
  Core::materialCharacterizationCalculateDkDf(smooth->getMatrix(), settings, extracted);
  // Two shortfalls add up. The inductance solve stops refining at its 1 % tolerance, and as
  // the magnetostatic energy converges from below the model's external inductance is about 1 %
  // low: (L - R / omega) C c0^2 is 0.988 to 0.991 times the laminate's eps' over the band, and
  // reaches it as the tolerance is tightened. The raw Dk from (beta - alpha) lies about Df under
  // the laminate by design. The extraction reports 3.81 (-2.2 %) and Df 0.010.
  EXPECT_NEAR(extracted.dk_ / 3.9, 1.0, 0.025) << extracted.dk_;
  EXPECT_NEAR(extracted.df_, 0.01, 0.002);

  settings.mode_ = Core::MaterialCharacterizationMode::Dual;
  Core::materialCharacterizationCalculateRoughnessLevel(smooth->getMatrix(), smooth->getMatrix(),
                                                        settings, extracted);
  ASSERT_TRUE(extracted.roughnessLevel_);
  EXPECT_EQ(*extracted.roughnessLevel_, -14.52);
}

}  // namespace
