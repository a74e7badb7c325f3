// The sweep driver: preparation of a drive, the geometry sweep combinations, one index of the
// drive with its progress, and the completion report.

#include "core/mesh/solver_input.h"

#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/progress_relay.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cmath>
#include <limits>
#include <new>

namespace Core {
namespace Mesh {

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("Core::Mesh::SolverInput", text);
}

void inform(const QString& text) {
  emitMessageOutput(MessageLevel::Info, text);
}

// Settings the solvers get when the user's own are not asked for.
constexpr qint32 kDefaultIterationLimit = 10;
constexpr double kDefaultTolerance = 1.0;

// One dimension of the geometry sweep: `count` values from `start` by `step`.
struct SweepAxis {
  double start = 0.0;
  double step = 1.0;
  double count = 0.0;  // a double so that a huge sweep is seen before it overflows
  LengthUnit unit = LengthM;
};

// A sweep that is off gives the current value alone. A stop below the start gives no value; a
// step that is not positive and finite is refused, since it would never reach the stop.
SweepAxis sweepAxis(const SweepRange& sweep, const LengthValue& current, const QString& name) {
  SweepAxis axis;
  axis.start = current.value;
  axis.unit = current.unit;
  const double stop = sweep.enabled ? sweep.stop.value : current.value;
  axis.step = sweep.enabled ? sweep.step.value : 1.0;
  if (!(axis.step > 0.0) || !std::isfinite(axis.step))
    PELZO_THROW_RUNTIME_ERROR(tr("The sweep step of the %1 must be greater than zero.").arg(name));
  const double count = std::floor((stop - axis.start) / axis.step) + 1.0;
  axis.count = count >= 1.0 ? count : 0.0;  // also 0 for a stop or start that is not a number
  return axis;
}

}  // namespace

SolverInput::~SolverInput() = default;

FrequencySweeper SolverInput::frequencySweeper() const {
  FrequencySweeper sweeper;
  sweeper.sweep_type_ = freq_sweep_type_;
  sweeper.start_ = freq_start_;
  sweeper.stop_ = freq_stop_;
  sweeper.step_ = freq_step_;
  sweeper.points_per_decade_ = freq_points_per_decade_;
  sweeper.freq_unit_ = freq_unit_;
  return sweeper;
}

void SolverInput::applyMaxEdge() {
  struct Target {
    MeshGeom* geometry;
    qint32 kind;
    double edge;
  };
  const Target targets[] = {{gc_geometry_.data(), 0, gc_max_edge_},
                            {lext_geometry_.data(), 1, lext_max_edge_},
                            {rl_geometry_.data(), 2, rl_max_edge_}};
  for (const Target& t : targets) {
    if (!t.geometry)
      continue;
    t.geometry->solverKind = t.kind;
    // The RL solver meshes the metal and needs the insulator; the others do not.
    t.geometry->Ins = t.kind == 2;
    t.geometry->thickPlanes = true;
    t.geometry->maxEdge =
        LengthValue{custom_mesh_settings_ ? t.edge : 0.0, t.geometry->resultsLengthUnit};
    if (t.kind != 2)
      t.geometry->planeThickness.value = 0.0;
  }
}

QVector<SolverSweepRow> SolverInput::collectSweepCombinations(
    MeshGeom& geometry, QVector<SolverSweepRow>& rejected) const {
  const SweepAxis trace =
      sweepAxis(geometry.sweepTraceSpace, geometry.getTraceSpace(), tr("trace space"));
  const SweepAxis dielectric =
      sweepAxis(geometry.sweepDielectricSize, geometry.getDielectricSize(), tr("dielectric size"));
  const SweepAxis conductor =
      sweepAxis(geometry.sweepConductorSize, geometry.getConductorSize(), tr("conductor size"));
  const double total = trace.count * dielectric.count * conductor.count;
  const QString too_many = tr("The geometry sweep gives %1 combinations, more than can be stored.")
                               .arg(total, 0, 'g', 15);
  if (total > double(std::numeric_limits<int>::max()))
    PELZO_THROW_RUNTIME_ERROR(too_many);
  const int count_t = int(trace.count);
  const int count_d = int(dielectric.count);
  const int count_c = int(conductor.count);
  const bool single_ended = geometry.optimizeImpedanceType == 0;
  QVector<SolverSweepRow> accepted;
  try {
    accepted.reserve(int(total));
    for (int i = 0; i < count_t; ++i) {
      for (int j = 0; j < count_d; ++j) {
        for (int k = 0; k < count_c; ++k) {
          const SolverSweepRow row{
              LengthValue{trace.start + i * trace.step, trace.unit},
              LengthValue{dielectric.start + j * dielectric.step, dielectric.unit},
              LengthValue{conductor.start + k * conductor.step, conductor.unit}};
          if (geometry.checkSweepingParameters(row[2], row[1], row[0], single_ended))
            accepted.append(row);
          else
            rejected.append(row);
        }
      }
    }
  } catch (const std::bad_alloc&) {
    PELZO_THROW_RUNTIME_ERROR(too_many);
  }
  return accepted;
}

void SolverInput::solveFreqInit(bool build_sweep) {
  external_inductance_.clear();
  lext_output_.matrix.clear();

  if (!gc_geometry_ && !lext_geometry_ && !rl_geometry_)
    PELZO_THROW_RUNTIME_ERROR(tr("No solver specified."));
  if ((gc_enabled_ && !gc_geometry_) || (lext_enabled_ && !lext_geometry_) ||
      (rl_enabled_ && !rl_geometry_))
    PELZO_THROW_RUNTIME_ERROR(tr("No solver with valid geometry specified."));

  if (build_sweep) {
    MeshGeom* first = gc_geometry_     ? gc_geometry_.data()
                      : lext_geometry_ ? lext_geometry_.data()
                                       : rl_geometry_.data();
    QVector<SolverSweepRow> rejected;
    sweep_combinations_ = collectSweepCombinations(*first, rejected);
  }

  const double remembered_edges[3] = {gc_max_edge_, lext_max_edge_, rl_max_edge_};
  double* const edges[3] = {&gc_max_edge_, &lext_max_edge_, &rl_max_edge_};
  qint32* const limits[3] = {&gc_iteration_limit_, &lext_iteration_limit_, &rl_iteration_limit_};
  double* const tolerances[3] = {&gc_tolerance_, &lext_tolerance_, &rl_tolerance_};
  // Adaptive refinement meshes without an edge limit; user settings without it mesh with the
  // user's edge lengths and refine nothing.
  const bool defaults = !custom_mesh_settings_ || !adaptive_refinement_;
  const bool edges_kept = custom_mesh_settings_ && !adaptive_refinement_;
  adaptive_refinement_ = !custom_mesh_settings_ || adaptive_refinement_;
  for (int s = 0; s < 3; ++s) {
    if (defaults) {
      *limits[s] = kDefaultIterationLimit;
      *tolerances[s] = kDefaultTolerance;
    }
    if (!edges_kept)
      *edges[s] = 0.0;
  }

  applyMaxEdge();

  // Skin-depth layers suit every point of the sweep when graded for the one past its end: the
  // stop of a linear sweep, a step above it for a logarithmic one.
  const FrequencySweeper sweeper = frequencySweeper();
  const double mesh_frequency = sweeper.getFrequency(sweeper.getNumPoints()).valueIn(FrequencyHz);
  struct Target {
    MeshGeom* geometry;
    const char* creating;
    const char* failed;
    const char* created;
  };
  const Target targets[3] = {
      {gc_geometry_.data(),
       QT_TRANSLATE_NOOP("Core::Mesh::SolverInput", "Creating geometry for GC solver."),
       QT_TRANSLATE_NOOP("Core::Mesh::SolverInput", "Cannot create geometry for GC solver."),
       QT_TRANSLATE_NOOP("Core::Mesh::SolverInput",
                         "Geometry for GC Solver was successfully created.")},
      {lext_geometry_.data(),
       QT_TRANSLATE_NOOP("Core::Mesh::SolverInput", "Creating geometry for Lext solver."),
       QT_TRANSLATE_NOOP("Core::Mesh::SolverInput", "Cannot create geometry for Lext solver."),
       QT_TRANSLATE_NOOP("Core::Mesh::SolverInput",
                         "Geometry for Lext Solver was successfully created.")},
      {rl_geometry_.data(),
       QT_TRANSLATE_NOOP("Core::Mesh::SolverInput", "Creating geometry for RL solver."),
       QT_TRANSLATE_NOOP("Core::Mesh::SolverInput", "Cannot create geometry for RL solver."),
       QT_TRANSLATE_NOOP("Core::Mesh::SolverInput",
                         "Geometry for RL Solver was successfully created.")}};
  for (int s = 0; s < 3; ++s) {
    MeshGeom* geometry = targets[s].geometry;
    if (!geometry || !geometry->triangles.isEmpty())
      continue;
    geometry->skinDepthFrequency = mesh_frequency;
    inform(tr(targets[s].creating));
    if (!geometry->checkGeometry())
      PELZO_THROW_RUNTIME_ERROR(tr(targets[s].failed));
    geometry->remesh();
    *edges[s] = remembered_edges[s];
    inform(tr(targets[s].created));
  }

  solver_count_ = std::max(1, int(gc_enabled_) + int(lext_enabled_) + int(rl_enabled_));
  total_steps_ = qint64(sweeper.getNumPoints()) * sweep_combinations_.size() * solver_count_;
  gc_total_ms_ = 0;
  rl_total_ms_ = 0;
  lext_total_ms_ = 0;
}

void SolverInput::solveSweepStep(int index, SolverOutputFrequency& output) {
  const FrequencySweeper sweeper = frequencySweeper();
  const int point_count = sweeper.getNumPoints();
  PELZO_HARD_ASSERT(point_count > 0 && index >= 0 &&
                    index / point_count < sweep_combinations_.size());
  if (index == 0)
    progress_count_ = 0;
  const int combination = index / point_count;
  const int point = index % point_count;

  const SolverSweepRow& row = sweep_combinations_[combination];
  PELZO_HARD_ASSERT(row.size() >= 3);
  MeshGeom* const geometries[3] = {gc_geometry_.data(), rl_geometry_.data(), lext_geometry_.data()};
  for (MeshGeom* geometry : geometries) {
    if (!geometry)
      continue;
    geometry->setTraceSpace(row[0]);
    geometry->setDielectricSize(row[1]);
    geometry->setConductorSize(row[2]);
  }
  // A new combination has new dimensions: mesh again, and compute afresh what was kept.
  if (point == 0 && index > 0) {
    for (MeshGeom* geometry : geometries) {
      if (geometry)
        geometry->triangles.clear();
    }
    solveFreqInit(false);
  }

  const FrequencyValue frequency = sweeper.getFrequency(point);
  QElapsedTimer timer;
  timer.start();
  if (gc_enabled_) {
    solveGc(output.gc, frequency);
    ++progress_count_;
  }
  gc_total_ms_ += timer.restart();
  if (rl_enabled_) {
    solveRl(output.rl, frequency);
    ++progress_count_;
  }
  rl_total_ms_ += timer.restart();
  if (lext_enabled_) {
    solveLext(output.lext, frequency);
    ++progress_count_;
  }
  lext_total_ms_ += timer.elapsed();

  publishProgress(point);
}

void SolverInput::publishProgress(int point) const {
  if (total_steps_ <= 1)
    return;
  // The remaining frequencies of this combination times its mean time per frequency so far.
  const qint64 eta = qint64(frequencyCount() - point - 1) *
                     (gc_total_ms_ + rl_total_ms_ + lext_total_ms_) / (point + 1);
  const QString text = tr("%p%, ETA: %1").arg(formatElapsedTime(eta));
  setGlobalProgress(ProgressState::Value, double(progress_count_) / double(total_steps_), true,
                    text);
}

void SolverInput::reportCompletion() {
  // OpenBLAS keeps no work buffers that could be handed back here.
  inform(tr("Solver process was completed successfully."));
  if (gc_enabled_)
    inform(tr("Total time for calculation of GC solver: %1.").arg(formatElapsedTime(gc_total_ms_)));
  if (rl_enabled_)
    inform(tr("Total time for calculation of RL solver: %1.").arg(formatElapsedTime(rl_total_ms_)));
  if (lext_enabled_)
    inform(tr("Total time for calculation of Lext solver: %1.")
               .arg(formatElapsedTime(lext_total_ms_)));
}

}  // namespace Mesh
}  // namespace Core
