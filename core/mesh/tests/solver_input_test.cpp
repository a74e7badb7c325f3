// The sweep driver of the field solvers: its refusals, the normalisation of the settings and the
// meshing frequency, a stripline drive against the closed-form impedance, two geometry sweep
// combinations with progress, the roughness factors against closed forms, the region tables and
// the binary form.

#include "core/mesh/solver_input.h"

#include "core/mesh/custom_geometry.h"
#include "core/mesh/microstrip.h"
#include "core/mesh/stripline.h"
#include "core/mesh/tests/geometry_test_support.h"
#include "libraries/support/progress_relay.h"
#include "libraries/support/safe_data_stream.h"
#include "testing/log_capture.h"
#include "testing/report_capture.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <cmath>
#include <utility>

namespace {

using namespace Core::Mesh;

constexpr double kPi = 3.141592653589793;
constexpr double kMu0 = 1.2566370614359173e-6;
constexpr double kCopper = 5.8e7;

LengthValue mil(double value) {
  return {value, LengthMil};
}

PelzoMaterial copper() {
  PelzoMaterial m;
  m.name = "copper";
  m.type = PelzoMaterial::Metal;
  m.sigma = kCopper;
  return m;
}

PelzoMaterial dielectric(double eps_r, double tan_delta = 0.0) {
  PelzoMaterial m;
  m.name = "laminate";
  m.epsilon.value = eps_r;
  m.epsilon.tanDelta = tan_delta;
  return m;
}

// A w = 10 mil, t = 0.1 mil copper trace centred between copper planes 20 mil apart in εr = 4,
// planes 100 mil wide: the material characterisation's single-trace stripline.
QSharedPointer<Stripline> stripline() {
  QSharedPointer<Stripline> s(new Stripline);
  s->n = 1;
  s->w = mil(10);
  s->t = mil(0.1);
  s->h1 = mil(10.05);
  s->h2 = mil(9.95);
  s->d = mil(50);
  s->dl = mil(20);
  s->PW = mil(100);
  s->planeThickness = mil(1);
  s->teta = 90;
  s->conductorMaterial = copper();
  s->planeMaterial = copper();
  s->dielectricMaterial = dielectric(4.0);
  s->coreMaterial = dielectric(4.0);
  return s;
}

// Z0 of a zero-thickness strip of width w centred between planes b apart.
double striplineImpedance(double w, double b, double eps_r) {
  const double k = 1.0 / std::cosh(kPi * w / (2 * b));
  const double kp = std::sqrt(1.0 - k * k);
  return 30.0 * kPi / std::sqrt(eps_r) * std::comp_ellint_1(k) / std::comp_ellint_1(kp);
}

// The material characterisation's settings: GC 20 passes at 0.1 %, RL 10 passes at 1 %, edge
// lengths 0, adaptive refinement, no field output, a log sweep from 10 MHz (given in hertz).
void characterisationSettings(SolverInput& input, double stop_hz) {
  input.custom_mesh_settings_ = true;
  input.adaptive_refinement_ = true;
  input.gc_iteration_limit_ = 20;
  input.gc_tolerance_ = 0.1;
  input.rl_iteration_limit_ = 10;
  input.rl_tolerance_ = 1.0;
  input.gc_enabled_ = true;
  input.rl_enabled_ = true;
  input.field_output_disabled_ = true;
  input.freq_sweep_type_ = 1;
  input.freq_start_ = 1e7;
  input.freq_stop_ = stop_hz;
  input.freq_points_per_decade_ = 20;
  input.freq_unit_ = FrequencyHz;
}

QVector<SolverOutputFrequency> drive(SolverInput& input) {
  input.solveFreqInit(true);
  QVector<SolverOutputFrequency> outputs;
  const int count = input.frequencyCount() * input.sweep_combinations_.size();
  for (int i = 0; i < count; ++i) {
    SolverOutputFrequency record;
    input.solveSweepStep(i, record);
    outputs.append(record);
  }
  input.reportCompletion();
  return outputs;
}

// A geometry that already holds a mesh, so that solveFreqInit leaves it alone.
QSharedPointer<Stripline> meshedPlaceholder() {
  QSharedPointer<Stripline> s = stripline();
  s->triangles.append(MeshTriangle{0, 1, 2, 100});
  return s;
}

std::string refusal(SolverInput& input) {
  orim_test::ReportCapture reports;
  return orim_test::errorText([&] { input.solveFreqInit(true); });
}

TEST(SolverInputInit, Refusals) {
  {
    SolverInput input;
    input.gc_enabled_ = input.lext_enabled_ = input.rl_enabled_ = true;
    EXPECT_EQ(refusal(input), "No solver specified.");
  }
  {
    SolverInput input;
    input.gc_geometry_ = meshedPlaceholder();
    input.lext_enabled_ = true;
    EXPECT_EQ(refusal(input), "No solver with valid geometry specified.");
  }
  {
    // The check of the RL geometry fails after its announcement.
    SolverInput input;
    QSharedPointer<Stripline> s = stripline();
    s->w = mil(0);
    input.rl_geometry_ = s;
    input.rl_enabled_ = true;
    QStringList messages;
    std::string error;
    messages = orim_test::collectMessages([&] { error = refusal(input); });
    EXPECT_EQ(error, "Cannot create geometry for RL solver.");
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.first(), "Creating geometry for RL solver.");
  }
  struct Sweep {
    SweepRange Stripline::*range;
    LengthValue step;
    LengthValue stop;
    const char* error;
  };
  const Sweep sweeps[] = {
      {&Stripline::sweepTraceSpace, mil(0), mil(30),
       "The sweep step of the trace space must be greater than zero."},
      {&Stripline::sweepDielectricSize, mil(-1), mil(30),
       "The sweep step of the dielectric size must be greater than zero."},
      {&Stripline::sweepConductorSize, mil(std::nan("")), mil(30),
       "The sweep step of the conductor size must be greater than zero."},
  };
  for (const Sweep& sweep : sweeps) {
    SCOPED_TRACE(sweep.error);
    SolverInput input;
    QSharedPointer<Stripline> s = meshedPlaceholder();
    (s.data()->*sweep.range) = SweepRange{true, sweep.step, sweep.stop};
    input.gc_geometry_ = s;
    EXPECT_EQ(refusal(input), sweep.error);
    EXPECT_TRUE(input.sweep_combinations_.isEmpty());
  }
  // A million trace spaces times a million widths cannot be held; refused before any row.
  SolverInput input;
  QSharedPointer<Stripline> s = meshedPlaceholder();
  s->sweepTraceSpace = {true, mil(1), mil(20 + 999999)};
  s->sweepConductorSize = {true, mil(1), mil(10 + 999999)};
  input.gc_geometry_ = s;
  EXPECT_EQ(refusal(input),
            "The geometry sweep gives 1000000000000 combinations, more than can be stored.");
}

// Rows are (trace space, dielectric size, conductor size), trace space outermost, and the
// geometry checks each in its own argument order.
TEST(SolverInputInit, SweepCombinations) {
  SolverInput input;
  QSharedPointer<Stripline> s = meshedPlaceholder();
  s->sweepTraceSpace = {true, mil(5), mil(25)};
  s->sweepConductorSize = {true, mil(1), mil(11)};
  QVector<SolverSweepRow> rejected;
  const QVector<SolverSweepRow> rows = input.collectSweepCombinations(*s, rejected);
  ASSERT_EQ(rows.size(), 4);
  const double expected[4][3] = {{20, 9.95, 10}, {20, 9.95, 11}, {25, 9.95, 10}, {25, 9.95, 11}};
  for (int r = 0; r < 4; ++r) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(rows[r][k].value, expected[r][k]);
      EXPECT_EQ(rows[r][k].unit, LengthMil);
    }
  }
  EXPECT_TRUE(rejected.isEmpty());

  // A differential pair centred on its planes (5 mil traces 20 mil apart) has its one row; read
  // the other way round its pitch would be below its width and the row lost.
  QSharedPointer<Stripline> pair = meshedPlaceholder();
  pair->n = 2;
  pair->w = mil(5);
  pair->d = mil(40);
  pair->optimizeImpedanceType = 1;
  input.gc_geometry_ = pair;
  input.solveFreqInit(true);
  ASSERT_EQ(input.sweep_combinations_.size(), 1);
  EXPECT_EQ(input.sweep_combinations_[0][0].value, 20.0);
  EXPECT_EQ(input.sweep_combinations_[0][2].value, 5.0);
  // A trace space sweep whose stop lies below its start gives nothing, without a message.
  pair->sweepTraceSpace = {true, mil(1), mil(10)};
  EXPECT_TRUE(orim_test::collectMessages([&] { input.solveFreqInit(true); }).isEmpty());
  EXPECT_TRUE(input.sweep_combinations_.isEmpty());
  EXPECT_EQ(input.total_steps_, 0);
}

TEST(SolverInputInit, NormalisesTheSettings) {
  struct Row {
    bool custom;
    bool adaptive_in;
    bool adaptive_out;
    qint32 limit;
    double tolerance;
    double edge;
  };
  const Row rows[] = {{false, false, true, 10, 1.0, 0.0},
                      {false, true, true, 10, 1.0, 0.0},
                      {true, true, true, 7, 0.3, 0.0},
                      {true, false, false, 10, 1.0, 0.5}};
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.custom << row.adaptive_in);
    SolverInput input;
    input.gc_geometry_ = meshedPlaceholder();
    input.lext_geometry_ = meshedPlaceholder();
    input.rl_geometry_ = meshedPlaceholder();
    input.custom_mesh_settings_ = row.custom;
    input.adaptive_refinement_ = row.adaptive_in;
    input.gc_iteration_limit_ = input.lext_iteration_limit_ = input.rl_iteration_limit_ = 7;
    input.gc_tolerance_ = input.lext_tolerance_ = input.rl_tolerance_ = 0.3;
    input.gc_max_edge_ = input.lext_max_edge_ = input.rl_max_edge_ = 0.5;
    input.solveFreqInit(true);
    EXPECT_EQ(input.adaptive_refinement_, row.adaptive_out);
    EXPECT_EQ(input.gc_iteration_limit_, row.limit);
    EXPECT_EQ(input.rl_iteration_limit_, row.limit);
    EXPECT_EQ(input.lext_tolerance_, row.tolerance);
    EXPECT_EQ(input.gc_max_edge_, row.edge);
    EXPECT_EQ(input.rl_max_edge_, row.edge);
    // Solver kinds and flags went into the geometries.
    EXPECT_EQ(input.gc_geometry_->solverKind, 0);
    EXPECT_EQ(input.lext_geometry_->solverKind, 1);
    EXPECT_EQ(input.rl_geometry_->solverKind, 2);
    EXPECT_TRUE(input.rl_geometry_->Ins);
    EXPECT_FALSE(input.gc_geometry_->Ins);
    EXPECT_EQ(input.gc_geometry_->planeThickness.value, 0.0);
    EXPECT_EQ(input.rl_geometry_->planeThickness.value, 1.0);
    EXPECT_EQ(input.rl_geometry_->maxEdge.value, row.edge);
  }
}

TEST(SolverInputInit, MeshesForTheFrequencyPastTheSweep) {
  // A linear sweep 10 to 100 MHz by 10 has 10 points and meshes for its stop.
  SolverInput linear;
  linear.gc_geometry_ = stripline();
  linear.freq_start_ = 10;
  linear.freq_stop_ = 100;
  linear.freq_step_ = 10;
  linear.gc_max_edge_ = 0.8;
  linear.solveFreqInit(true);
  EXPECT_EQ(linear.frequencyCount(), 10);
  EXPECT_EQ(linear.gc_geometry_->skinDepthFrequency, 1e8);
  EXPECT_FALSE(linear.gc_geometry_->triangles.isEmpty());
  // Meshed without an edge limit; the user's edge comes back as the refinement bound.
  EXPECT_EQ(linear.gc_geometry_->maxEdge.value, 0.0);
  EXPECT_EQ(linear.gc_max_edge_, 0.8);
  EXPECT_EQ(linear.total_steps_, 10);

  // A log sweep meshes one of its steps above the stop.
  SolverInput log;
  log.rl_geometry_ = stripline();
  characterisationSettings(log, 2e10);
  log.gc_enabled_ = false;
  log.solveFreqInit(true);
  ASSERT_EQ(log.frequencyCount(), 67);
  EXPECT_NEAR(log.rl_geometry_->skinDepthFrequency / (2e10 * std::pow(2000.0, 1.0 / 66)), 1.0,
              1e-12);
}

TEST(SolverInputDrive, WithoutSolversOnlySetsTheSweepValues) {
  SolverInput input;
  QSharedPointer<Stripline> s = meshedPlaceholder();
  s->sweepConductorSize = {true, mil(2), mil(12)};
  input.gc_geometry_ = s;
  input.rl_geometry_ = meshedPlaceholder();
  input.freq_start_ = 1;
  input.freq_stop_ = 3;
  input.freq_step_ = 1;
  const QVector<SolverOutputFrequency> outputs = drive(input);
  ASSERT_EQ(input.sweep_combinations_.size(), 2);
  EXPECT_EQ(outputs.size(), 6);
  EXPECT_EQ(input.progress_count_, 0);
  EXPECT_EQ(input.total_steps_, 6);
  EXPECT_EQ(input.rl_geometry_->getConductorSize().value, 12.0);
  for (const SolverOutputFrequency& o : outputs) EXPECT_TRUE(o.gc.matrix.isEmpty());
}

// The whole drive of the material characterisation up to 20 GHz: 67 points, each a GC and an RL
// run on a mesh that keeps its refinement.
TEST(SolverInputDrive, StriplineImpedanceMatchesTheClosedForm) {
  SolverInput input;
  QSharedPointer<Stripline> s = stripline();
  input.gc_geometry_ = s->clone();
  input.rl_geometry_ = s->clone();
  characterisationSettings(input, 2e10);
  const QVector<SolverOutputFrequency> outputs = drive(input);
  ASSERT_EQ(outputs.size(), 67);
  const double expected = striplineImpedance(10, 20, 4);
  EXPECT_NEAR(expected, 50.25, 0.01);
  // The 67 points span 3.3 decades in 66 steps: point 40 lies closest to 1 GHz.
  const SolverOutputFrequency& at_1ghz = outputs[40];
  EXPECT_NEAR(at_1ghz.gc.frequency, 1e7 * std::pow(2000.0, 40.0 / 66), 1e-3);
  EXPECT_EQ(at_1ghz.rl.frequency, at_1ghz.gc.frequency);
  EXPECT_NEAR(at_1ghz.gc.frequency / 1e9, 1.0, 0.002);
  ASSERT_EQ(at_1ghz.gc.matrix.size(), 1);
  ASSERT_EQ(at_1ghz.rl.matrix.size(), 1);
  const double c = at_1ghz.gc.matrix[0][0].real();
  const double l = at_1ghz.rl.matrix[0][0].real();
  EXPECT_NEAR(std::sqrt(l / c), expected, 0.03 * expected) << "C " << c << " L " << l;
  // Both runs saw the same line: a TEM wave travels at c/√εr (the internal inductance adds a
  // little at 1 GHz).
  EXPECT_NEAR(l * c * 299792458.0 * 299792458.0 / 4.0, 1.0, 0.01);
  // Results only: no mesh travels in the outputs.
  EXPECT_TRUE(at_1ghz.rl.points.isEmpty());
  EXPECT_TRUE(at_1ghz.gc.geometry.triangles.isEmpty());
  // The resistance grows with the skin effect.
  EXPECT_GT(outputs.last().rl.matrix[0][0].imag(), 3 * outputs.first().rl.matrix[0][0].imag());
}

// Two pitches of a pair, GC and Lext on, field output kept.
TEST(SolverInputDrive, TwoCombinationsWithProgress) {
  SolverInput input;
  QSharedPointer<Stripline> pair = stripline();
  pair->n = 2;
  pair->d = mil(30);
  pair->sweepTraceSpace = {true, mil(5), mil(25)};
  input.gc_geometry_ = pair->clone();
  input.lext_geometry_ = pair->clone();
  input.gc_enabled_ = input.lext_enabled_ = true;
  input.custom_mesh_settings_ = input.adaptive_refinement_ = true;
  input.gc_iteration_limit_ = input.lext_iteration_limit_ = 3;
  input.gc_tolerance_ = input.lext_tolerance_ = 1.0;
  input.freq_start_ = 1;
  input.freq_stop_ = 3;
  input.freq_step_ = 1;
  input.freq_unit_ = FrequencyGHz;

  // Forget the last report of earlier drives, so that an equal one is not dropped as a repeat.
  setGlobalProgress(ProgressState::Stopped, 0.0, false, QString(), false);
  QVector<std::pair<double, QString>> progress;
  const QMetaObject::Connection connection =
      QObject::connect(&ProgressValueRegisterer::instance(), &ProgressValueRegisterer::progressSet,
                       [&](ProgressState::Type state, double value, bool shown, QString text) {
                         EXPECT_EQ(state, ProgressState::Value);
                         EXPECT_TRUE(shown);
                         progress.append({value, text});
                       });
  input.solveFreqInit(true);
  ASSERT_EQ(input.sweep_combinations_.size(), 2);
  EXPECT_EQ(input.total_steps_, 2 * 3 * 2);
  QVector<SolverOutputFrequency> outputs;
  qint64 second_ms = 0;
  for (int i = 0; i < 6; ++i) {
    SolverOutputFrequency record;
    QElapsedTimer timer;
    timer.start();
    input.solveSweepStep(i, record);
    if (i >= 3)
      second_ms += timer.elapsed();
    outputs.append(record);
  }
  QStringList report = orim_test::collectMessages([&] { input.reportCompletion(); });
  QObject::disconnect(connection);

  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const double pitch = i < 3 ? 20 : 25;
    EXPECT_EQ(outputs[i].gc.traceSpace, pitch);
    EXPECT_EQ(outputs[i].lext.traceSpace, pitch);
    EXPECT_EQ(outputs[i].gc.frequency, 1e9 * (i % 3 + 1));
    // Lext once per combination, at its first frequency.
    EXPECT_EQ(outputs[i].lext.frequency, 1e9);
    ASSERT_EQ(outputs[i].lext.matrix.size(), 2);
    EXPECT_EQ(outputs[i].lext.matrix, outputs[i < 3 ? 0 : 3].lext.matrix);
    // Field output: the snapshot, the run's region table and the display defaults.
    EXPECT_FALSE(outputs[i].gc.geometry.triangles.isEmpty());
    EXPECT_EQ(outputs[i].gc.excitation.size(), 6 * 299);
    EXPECT_EQ(outputs[i].gc.conductorListA, (QVector<double>{1.0, 0.0}));
    EXPECT_EQ(outputs[i].gc.complexValues.size(), 1);
    EXPECT_EQ(outputs[i].gc.displayInts[4], 1);
  }
  // The wider pitch couples less.
  EXPECT_LT(std::abs(outputs[3].lext.matrix[0][1].real()),
            std::abs(outputs[0].lext.matrix[0][1].real()));
  // Re-meshed for the second pitch: the right trace's right side lies at x = -50 + 30 + 25 + 5.
  auto hasSideAt = [](const SolverOutputData& o, double x) {
    for (const MeshSegment& s : o.geometry.segments) {
      if (std::abs(s.x1 - x) < 1e-9 && std::abs(s.x2 - x) < 1e-9)
        return true;
    }
    return false;
  };
  EXPECT_FALSE(hasSideAt(outputs[2].gc, 10.0));
  EXPECT_TRUE(hasSideAt(outputs[3].gc, 10.0));
  EXPECT_TRUE(hasSideAt(outputs[3].lext, 10.0));

  // The totals are the second combination's.
  EXPECT_LE(input.gc_total_ms_ + input.lext_total_ms_, second_ms);
  ASSERT_EQ(report.size(), 3);
  EXPECT_EQ(report[0], "Solver process was completed successfully.");
  EXPECT_EQ(report[1], QString("Total time for calculation of GC solver: %1.")
                           .arg(formatElapsedTime(input.gc_total_ms_)));
  EXPECT_EQ(report[2], QString("Total time for calculation of Lext solver: %1.")
                           .arg(formatElapsedTime(input.lext_total_ms_)));

  ASSERT_FALSE(progress.isEmpty());
  EXPECT_LE(progress.size(), 6);
  EXPECT_EQ(progress.last().first, 1.0);
  EXPECT_EQ(progress.last().second, "%p%, ETA: 0 min 0 sec");
  EXPECT_EQ(input.progress_count_, 12);
}

TEST(SolverInputRoughness, ClosedForms) {
  const double f = 1e9;
  const double depth = std::sqrt(1.0 / (kPi * f * kMu0 * kCopper));
  auto factor = [&](const SolverInput& input, double frequency) {
    QVector<double> values{1.0, -2.0};
    input.applyRoughnessCorrection(values, frequency, kCopper, 1.0, 4.0);
    EXPECT_EQ(values[1], -2.0 * values[0]);
    return values[0];
  };
  SolverInput hammerstad;
  hammerstad.roughness_model_ = SolverInput::HammerstadJensen;
  hammerstad.rough_rms_ = {depth, LengthM};
  EXPECT_NEAR(factor(hammerstad, f), 1.0 + 2.0 / kPi * std::atan(1.4), 1e-12);
  EXPECT_NEAR(factor(hammerstad, f), 1.605137, 1e-6);
  for (double frequency : {1e6, 1e8, 1e10, 1e12}) {
    EXPECT_GE(factor(hammerstad, frequency), 1.0);
    EXPECT_LE(factor(hammerstad, frequency), 2.0);
  }

  // The snowball fit of the material characterisation: N nodules of 0.5 µm on 88.36 µm².
  const double snowballs = 79;
  SolverInput snowball;
  snowball.roughness_model_ = SolverInput::Snowball;
  snowball.rough_model2_length_ = {0.5, LengthUm};
  snowball.rough_model2_factor_ = snowballs * 4 * kPi * 0.5e-6 * 0.5e-6 / 8.836e-11;
  for (double frequency : {1e7, 1e9, 2e10, 1e11}) {
    const double omega = 2 * kPi * frequency;
    const double g_h = 109762029718.5485;
    const double fit =
        1 + snowballs * 0.053331699642198846 / (1 + std::sqrt(g_h / omega) + g_h / (2 * omega));
    EXPECT_NEAR(factor(snowball, frequency), fit, 1e-12 * fit) << frequency;
  }

  SolverInput spheres;
  spheres.roughness_model_ = SolverInput::SphereScattering;
  spheres.rough_tile_side_ = {10, LengthUm};
  spheres.rough_nodule_height_ = {4, LengthUm};
  spheres.rough_nodule_base_ = {6, LengthUm};
  for (double frequency : {0.0, 1e6, 1e8, 1e9, 1e10, 5e10}) {
    const double k = factor(spheres, frequency);
    EXPECT_TRUE(std::isfinite(k)) << frequency;
    EXPECT_GE(k, 1.0) << frequency;
  }
  // A tile of no area gives no finite factor.
  spheres.rough_tile_side_ = {0, LengthUm};
  QVector<double> values{1.0};
  orim_test::ReportCapture reports;
  EXPECT_EQ(orim_test::errorText(
                [&] { spheres.applyRoughnessCorrection(values, 1e9, kCopper, 1.0, 4.0); }),
            "The roughness settings give no finite correction at 1000000000 Hz.");
  EXPECT_EQ(values[0], 1.0);

  SolverInput unknown;
  unknown.roughness_model_ = 7;
  unknown.rough_rms_ = {depth, LengthM};
  EXPECT_EQ(factor(unknown, f), 1.0);
}

// One RL run at 1 GHz, smooth and with the Hammerstad factor at Δ = δ: R scales, L does not.
TEST(SolverInputRoughness, RoughResistanceIsTheSmoothOneTimesTheFactor) {
  const double f = 1e9;
  const double depth = std::sqrt(1.0 / (kPi * f * kMu0 * kCopper));
  SolverOutputData runs[2];
  for (int rough = 0; rough < 2; ++rough) {
    SolverInput input;
    input.rl_geometry_ = stripline();
    input.rl_enabled_ = true;
    input.field_output_disabled_ = true;
    input.freq_start_ = input.freq_stop_ = 1;
    input.freq_unit_ = FrequencyGHz;
    input.roughness_enabled_ = rough == 1;
    input.rough_rms_ = {depth, LengthM};
    input.solveFreqInit(true);
    input.solveRl(runs[rough], FrequencyValue{1, FrequencyGHz});
    // A single conductor has a 1 × 1 external inductance.
    EXPECT_EQ(input.external_inductance_.size(), 1);
  }
  ASSERT_EQ(runs[0].matrix.size(), 1);
  ASSERT_EQ(runs[1].matrix.size(), 1);
  EXPECT_GT(runs[0].matrix[0][0].imag(), 0.0);
  EXPECT_NEAR(runs[1].matrix[0][0].imag() / runs[0].matrix[0][0].imag(),
              1.0 + 2.0 / kPi * std::atan(1.4), 1e-12);
  EXPECT_EQ(runs[1].matrix[0][0].real(), runs[0].matrix[0][0].real());
}

TEST(SolverInputTables, StandardGeometries) {
  Stripline s = *stripline();
  s.coreMaterial = dielectric(3.0, 0.01);
  s.planeMaterial.sigma = 4e7;
  s.segments = {MeshSegment{0, 1, 0, 0, 100, 0, 2}, MeshSegment{1, 1, 0, 1, 100, 0, 5}};
  QVector<double> table;
  QVector<qint32> kinds{9};
  SolverInput::buildRegionTable(s, &s, nullptr, table, kinds, FrequencyValue{1, FrequencyGHz});
  EXPECT_EQ(kinds, (QVector<qint32>{2, 5}));
  ASSERT_EQ(table.size(), 6 * 299);
  for (int row = 0; row < 299; ++row) {
    const int subdomain = row + 1;
    SCOPED_TRACE(subdomain);
    const double* r = table.constData() + 6 * row;
    EXPECT_EQ(r[0], subdomain);
    const double tag = subdomain == 1    ? -1
                       : subdomain < 100 ? 0
                       : subdomain < 200 ? -1
                                         : subdomain - 199;
    EXPECT_EQ(r[5], tag);
    const double sigma = subdomain == 1 ? 0 : subdomain < 100 ? 4e7 : subdomain < 200 ? 0 : kCopper;
    EXPECT_EQ(r[4], sigma);
    const double eps = subdomain == 101 ? 3 : subdomain >= 100 && subdomain < 200 ? 4 : 1;
    EXPECT_EQ(r[1], eps);
    EXPECT_EQ(r[2], subdomain == 101 ? 0.01 : 0.0);
    EXPECT_EQ(r[3], 1.0);
  }
  // A microstrip's surface finish takes subdomain 101.
  Microstrip m;
  m.dielectricMaterial = dielectric(4.0);
  m.surfaceMaterial = dielectric(6.0);
  SolverInput::buildRegionTable(m, nullptr, &m, table, kinds, FrequencyValue{1, FrequencyGHz});
  EXPECT_TRUE(kinds.isEmpty());
  EXPECT_EQ(table[6 * 100 + 1], 6.0);
  EXPECT_EQ(table[6 * 101 + 1], 4.0);
}

// Priorities reorder the regions: rows follow the prepared list the segment labels count in, and
// a conductor's tag is its id.
TEST(SolverInputTables, CustomGeometryFollowsThePreparedRegions) {
  using geometry_test::rectRegion;
  CustomGeometry g;
  QVector<RegionDesc> defined;
  defined << rectRegion(0, 0, 20, 10, RegionType::Dielectric, 5)
          << rectRegion(12, 4, 14, 5, RegionType::Conductor, 2, PelzoMaterial::Metal, 1)
          << rectRegion(6, 4, 8, 5, RegionType::Conductor, 1, PelzoMaterial::Metal, 2)
          << rectRegion(0, -1, 20, 0, RegionType::Ground, 3, PelzoMaterial::Metal);
  defined[0].material.epsilon.value = 4.0;
  defined[1].material.sigma = 1e7;
  defined[2].material.sigma = 2e7;
  defined[3].material.sigma = 3e7;
  g.regions.setDefinedRegions(defined);
  g.solverKind = 0;
  g.createSegments();
  QVector<double> table;
  QVector<qint32> kinds;
  SolverInput::buildCustomRegionTable(g, table, kinds, FrequencyValue{1, FrequencyGHz});
  ASSERT_EQ(g.regions.preparedRegions.size(), 4);
  ASSERT_EQ(table.size(), 6 * 4);
  // Ascending priority: conductor 2, conductor 1, ground, dielectric.
  const double expected[4][6] = {
      {1, 1, 0, 1, 2e7, 2}, {2, 1, 0, 1, 1e7, 1}, {3, 1, 0, 1, 3e7, 0}, {4, 4, 0, 1, 0, -1}};
  for (int row = 0; row < 4; ++row) {
    for (int k = 0; k < 6; ++k) EXPECT_EQ(table[6 * row + k], expected[row][k]) << row << k;
  }
  // Every conductor surface borders the dielectric's row, and its kind names its tag.
  int surfaces = 0;
  for (const MeshSegment& s : g.segments) {
    if (s.kind < 3)
      continue;
    ++surfaces;
    const int label = std::max(s.leftRegion, s.rightRegion);
    ASSERT_GE(label, 1);
    EXPECT_EQ(table[6 * (label - 1) + 1], 4.0);
    const int bordering_conductor = s.x1 < 10 ? 2 : 1;
    EXPECT_EQ(s.kind - 2, bordering_conductor);
    EXPECT_EQ(table[6 * (bordering_conductor == 2 ? 0 : 1) + 5], s.kind - 2);
  }
  EXPECT_EQ(surfaces, 8);
  EXPECT_EQ(kinds.size(), g.segments.size());
}

TEST(SolverInputMesh, FinalMeshIntoOutputAndGeometry) {
  // Two triangles on three... four points, one boundary edge; the last pass marked triangle 1.
  SolverOutputData solved;
  solved.points = {0, 0, 1, 0, 1, 1, 0, 1};
  solved.edges = {0, 1, 0.0, 1.0, 0, 100, 0};
  solved.triangles = {0, 1, 2, 100, 0, 2, 3, 101};
  solved.triangleMarks = {1};
  solved.complexValues = {{1.0, 2.0}};
  struct Case {
    bool keep;
    bool fields_off;
  };
  for (const Case c :
       {Case{true, false}, Case{false, false}, Case{true, true}, Case{false, true}}) {
    SCOPED_TRACE(::testing::Message() << c.keep << c.fields_off);
    QSharedPointer<Stripline> g = stripline();
    g->n = 3;
    g->symmetric = true;
    g->segments = {MeshSegment{0, 1, 0, 0, 100, 0, 2}};
    g->triangles = {MeshTriangle{5, 6, 7, 100}};
    SolverOutputData o = solved;
    SolverInput::fillMeshGeom(g.data(), o, c.keep, c.fields_off);
    EXPECT_EQ(o.geometry.n, 3);
    EXPECT_TRUE(o.geometry.symmetric);
    EXPECT_TRUE(o.complexValues.isEmpty());
    EXPECT_EQ(g->triangles.size(), c.keep ? 2 : 1);
    EXPECT_EQ(g->points.size(), c.keep ? 4 : 0);
    EXPECT_EQ(g->edges.size(), c.keep ? 1 : 0);
    if (c.keep) {
      EXPECT_EQ(g->triangles[1], (MeshTriangle{0, 2, 3, 101}));
    }
    EXPECT_EQ(o.geometry.segments.size(), c.fields_off ? 0 : 1);
    EXPECT_EQ(o.geometry.edges.size(), c.keep && !c.fields_off ? 1 : 0);
    ASSERT_EQ(o.geometry.triangles.size(), c.fields_off ? 0 : 2);
    if (!c.fields_off) {
      EXPECT_EQ(o.geometry.points[2], QPointF(1, 1));
      EXPECT_EQ(o.geometry.triangles[0].label, 100);
      EXPECT_EQ(o.geometry.triangles[1].label, -101);
    }
  }
  SolverOutputData o;
  orim_test::ReportCapture reports;
  EXPECT_EQ(orim_test::errorText([&] { SolverInput::fillMeshGeom(nullptr, o, true, false); }),
            "Condition geom failed.");
  // A run without its geometry.
  SolverInput input;
  EXPECT_EQ(orim_test::errorText([&] {
              input.solveRl(o, FrequencyValue{1, FrequencyGHz});
            }),
            "Condition rl_geometry_ failed.");
}

QByteArray encoded(const SolverInput& input) {
  QByteArray bytes;
  SafeDataStream out(&bytes);
  input.encode(out);
  return bytes;
}

// Every stored field away from its default.
SolverInput storedFields() {
  SolverInput input;
  input.gc_iteration_limit_ = 20;
  input.gc_tolerance_ = 0.1;
  input.gc_max_edge_ = 0.25;
  input.lext_iteration_limit_ = 4;
  input.lext_tolerance_ = 2;
  input.lext_max_edge_ = 0.5;
  input.rl_iteration_limit_ = 10;
  input.rl_tolerance_ = 1;
  input.rl_max_edge_ = 0.75;
  input.custom_mesh_settings_ = input.adaptive_refinement_ = input.reserved_flag_1_ = true;
  input.gc_enabled_ = input.rl_enabled_ = true;
  input.freq_start_ = 1e7;
  input.freq_stop_ = 2e10;
  input.freq_step_ = 3;
  input.freq_points_per_decade_ = 20;
  input.freq_unit_ = FrequencyHz;
  input.freq_sweep_type_ = 1;
  input.gc_keep_mesh_ = false;
  input.reserved_flag_2_ = true;
  input.field_output_disabled_ = true;
  input.roughness_enabled_ = true;
  input.roughness_model_ = 2;
  input.rough_rms_ = {1, LengthUm};
  input.rough_tile_side_ = {2, LengthMm};
  input.rough_nodule_height_ = {3, LengthMil};
  input.rough_nodule_base_ = {4, LengthIn};
  input.rough_model2_length_ = {0.5, LengthUm};
  input.rough_model2_factor_ = 2.5;
  input.sweep_combinations_ = {{mil(20), mil(9.95), mil(10)}, {mil(25), mil(9.95), mil(10)}};
  return input;
}

TEST(SolverInputStream, SizeAndRoundTrip) {
  CustomGeometry custom;
  custom.regions.setDefinedRegions(
      {geometry_test::rectRegion(0, 0, 20, 10, RegionType::Dielectric, 5)});
  const MeshGeomPtr geometries[3] = {stripline(), MeshGeomPtr(new Microstrip), custom.clone()};
  for (int present = 0; present <= 3; ++present) {
    SCOPED_TRACE(present);
    SolverInput input = storedFields();
    if (present >= 1)
      input.rl_geometry_ = geometries[0];
    if (present >= 2)
      input.gc_geometry_ = geometries[1];
    if (present >= 3)
      input.lext_geometry_ = geometries[2];
    const QByteArray bytes = encoded(input);
    EXPECT_EQ(bytes.size(), input.encodedSize());
    SolverInput read;
    SafeDataStream in(bytes);
    read.unserialize(in);
    EXPECT_TRUE(in.ok());
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(encoded(read), bytes);
    EXPECT_EQ(bool(read.lext_geometry_), present >= 3);
    if (present >= 3) {
      EXPECT_EQ(read.lext_geometry_->getGeometryType(), MeshGeom::CustomGeometryType);
    }
  }
}

TEST(SolverInputStream, VersionsAndCorruptData) {
  const QByteArray v4 = encoded(storedFields());
  // Version 1 ends after the keep-mesh flags: 4 + 3 absent geometries + 106 bytes.
  QByteArray v1 = v4.left(4 + 3 + 106);
  v1[3] = 1;
  SolverInput read;
  read.field_output_disabled_ = false;
  read.roughness_model_ = 1;
  read.sweep_combinations_ = {{mil(1), mil(2), mil(3)}};
  {
    SafeDataStream in(v1);
    read.unserialize(in);
    EXPECT_TRUE(in.ok());
    EXPECT_TRUE(in.atEnd());
  }
  EXPECT_EQ(read.rl_max_edge_, 0.75);
  EXPECT_TRUE(read.reserved_flag_2_);
  EXPECT_FALSE(read.field_output_disabled_);
  EXPECT_EQ(read.roughness_model_, 1);
  EXPECT_EQ(read.sweep_combinations_.size(), 1);

  QByteArray v5 = v4;
  v5[3] = 5;
  {
    orim_test::LogCapture log;
    SafeDataStream in(v5);
    SolverInput target;
    target.unserialize(in);
    EXPECT_EQ(in.status(), QDataStream::ReadCorruptData);
    EXPECT_TRUE(
        log.contains("SolverInput::unserialize(): Datastream version mismatch: Found "
                     "version 5, expected >=1, <=4."))
        << log.text();
  }

  // A geometry type no geometry exists for.
  QByteArray type9;
  {
    SafeDataStream out(&type9);
    out << qint32(4) << true << qint32(9);
  }
  type9 += QByteArray(400, '\0');
  // A combination row of two entries.
  SolverInput short_row = storedFields();
  short_row.sweep_combinations_[1].removeLast();
  for (const QByteArray& bytes : {type9, encoded(short_row)}) {
    SolverInput target;
    target.sweep_combinations_ = {{mil(1), mil(2), mil(3)}};
    orim_test::LogCapture log;
    SafeDataStream in(bytes);
    target.unserialize(in);
    EXPECT_EQ(in.status(), QDataStream::ReadCorruptData);
    EXPECT_FALSE(target.gc_geometry_);
    EXPECT_EQ(target.sweep_combinations_.size(), 1);
  }
}

}  // namespace
