// The whole drive on several threads: the same records, byte for byte, the same kept meshes and
// the same progress count as the drive index by index on one thread, for kept meshes that refine
// at every frequency (RL) or settle (GC), for meshes that are not kept, with field output and
// several geometry sweep combinations.

#include "core/mesh/solver_input.h"

#include "core/mesh/stripline.h"
#include "libraries/support/safe_data_stream.h"
#include "testing/thread_count.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace Core::Mesh;

LengthValue mil(double value) {
  return {value, LengthMil};
}

PelzoMaterial material(double eps_r, double sigma) {
  PelzoMaterial m;
  m.name = sigma > 0 ? "copper" : "laminate";
  m.type = sigma > 0 ? PelzoMaterial::Metal : PelzoMaterial::Dielectric;
  m.sigma = sigma;
  m.epsilon.value = eps_r;
  m.epsilon.tanDelta = sigma > 0 ? 0.0 : 0.01;
  return m;
}

// A pair of 10 mil copper traces 20 mil apart between copper planes 20 mil apart in εr = 4.
QSharedPointer<Stripline> pair() {
  QSharedPointer<Stripline> s(new Stripline);
  s->n = 2;
  s->w = mil(10);
  s->t = mil(0.5);
  s->h1 = mil(10.25);
  s->h2 = mil(9.75);
  s->d = mil(30);
  s->dl = mil(20);
  s->PW = mil(100);
  s->planeThickness = mil(1);
  s->teta = 90;
  s->conductorMaterial = material(1.0, 5.8e7);
  s->planeMaterial = s->conductorMaterial;
  s->dielectricMaterial = material(4.0, 0.0);
  s->coreMaterial = s->dielectricMaterial;
  return s;
}

QByteArray bytes(const SolverOutputFrequency& record) {
  QByteArray data;
  SafeDataStream out(&data);
  record.encode(out);
  return data;
}

struct Drive {
  QVector<QByteArray> records;
  QVector<MeshTriangle> gcMesh, rlMesh;
  QVector<QPointF> gcPoints, rlPoints;
  qint64 progress = 0;
};

Drive result(const SolverInput& input, const QVector<SolverOutputFrequency>& outputs) {
  Drive d;
  for (const SolverOutputFrequency& record : outputs) d.records.append(bytes(record));
  d.gcMesh = input.gc_geometry_->triangles;
  d.gcPoints = input.gc_geometry_->points;
  d.rlMesh = input.rl_geometry_->triangles;
  d.rlPoints = input.rl_geometry_->points;
  d.progress = input.progress_count_;
  return d;
}

// Index by index, as the drive's callers did.
Drive stepByStep(SolverInput& input) {
  input.solveFreqInit(true);
  QVector<SolverOutputFrequency> outputs;
  const int count = input.frequencyCount() * input.sweep_combinations_.size();
  for (int i = 0; i < count; ++i) {
    SolverOutputFrequency record;
    input.solveSweepStep(i, record);
    outputs.append(record);
  }
  return result(input, outputs);
}

Drive whole(SolverInput& input, int threads) {
  orim_test::ThreadCountScope scope(threads);
  input.solveFreqInit(true);
  QVector<SolverOutputFrequency> outputs;
  input.solveSweep(outputs);
  return result(input, outputs);
}

TEST(SolverInputSweep, SameBytesOnAnyThreadCount) {
  struct Case {
    const char* name;
    std::function<void(SolverInput&)> set;
  };
  const Case cases[] = {
      // The material characterisation's drive: RL refines at every frequency, GC settles.
      {"kept meshes",
       [](SolverInput& input) {
         input.gc_iteration_limit_ = 20;
         input.gc_tolerance_ = 0.1;
         input.rl_iteration_limit_ = 10;
         input.rl_tolerance_ = 1.0;
         input.field_output_disabled_ = true;
         input.freq_sweep_type_ = 1;
         input.freq_start_ = 1e7;
         input.freq_stop_ = 1e8;
         input.freq_points_per_decade_ = 20;
         input.freq_unit_ = FrequencyHz;
       }},
      // Every frequency from the first mesh, field output, two pitches and the Lext solver.
      {"meshes not kept, two combinations",
       [](SolverInput& input) {
         input.gc_iteration_limit_ = input.rl_iteration_limit_ = 4;
         input.lext_iteration_limit_ = 4;
         input.gc_tolerance_ = input.rl_tolerance_ = input.lext_tolerance_ = 1.0;
         input.gc_keep_mesh_ = input.rl_keep_mesh_ = false;
         input.lext_enabled_ = true;
         input.lext_geometry_ = input.gc_geometry_->clone();
         input.gc_geometry_->sweepTraceSpace = {true, mil(5), mil(25)};
         input.freq_start_ = 1;
         input.freq_stop_ = 6;
         input.freq_step_ = 1;
         input.freq_unit_ = FrequencyGHz;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A drive meshes and refines its geometries: each starts from its own.
    auto fresh = [&c] {
      SolverInput input;
      input.gc_geometry_ = pair();
      input.rl_geometry_ = pair();
      input.gc_enabled_ = input.rl_enabled_ = true;
      input.custom_mesh_settings_ = input.adaptive_refinement_ = true;
      c.set(input);
      return input;
    };
    SolverInput first = fresh();
    const Drive reference = stepByStep(first);
    ASSERT_GE(reference.records.size(), 6);
    for (int threads : {1, 4}) {
      SCOPED_TRACE(threads);
      SolverInput input = fresh();
      const Drive drive = whole(input, threads);
      ASSERT_EQ(drive.records.size(), reference.records.size());
      for (int i = 0; i < drive.records.size(); ++i)
        EXPECT_TRUE(drive.records[i] == reference.records[i]) << "index " << i;
      EXPECT_TRUE(drive.gcMesh == reference.gcMesh);
      EXPECT_TRUE(drive.gcPoints == reference.gcPoints);
      EXPECT_TRUE(drive.rlMesh == reference.rlMesh);
      EXPECT_TRUE(drive.rlPoints == reference.rlPoints);
      EXPECT_EQ(drive.progress, reference.progress);
    }
  }
}

}  // namespace
