// The whole drive on the process's threads. Within a sweep combination the GC runs and the RL
// runs form two chains that share nothing after the combination's first index (its RL run takes
// the external inductance from the GC mesh of that index), so they run side by side. Within a
// chain, the index after a run starts from the mesh that run leaves, which is the mesh it started
// from unless it refined (always so without keep mesh, and for the GC runs once their mesh has
// settled). A chain therefore runs the next few indices at once from its current mesh and keeps
// their results in order up to and including the first run that changed the mesh; the runs after
// that one started from a mesh the sequential drive would not have given them and are done again.
// Every kept result was thus computed from the very inputs of the sequential drive, on one thread,
// and the outputs are the same bytes for any thread count.

#include "core/mesh/solver_input.h"

#include "libraries/math/parallel_threads.h"
#include "libraries/support/errors.h"

#include <QElapsedTimer>

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

namespace Core {
namespace Mesh {

namespace {

// Address space one worker of the drive may take beside its thread's own (stack, malloc arena,
// BLAS buffer): the solver's records, the global matrix and the sparse factors of a pass grow
// with the mesh; a 66 000-node factor alone is about 61 MB.
constexpr std::uint64_t kWorkerBytesPerTriangle = 4096;
constexpr std::uint64_t kWorkerBytesFloor = std::uint64_t(64) << 20;

bool samePoints(const QVector<QPointF>& a, const QVector<QPointF>& b) {
  // Bitwise: a mesh that differs in a signed zero is not the mesh the next run would start from.
  return a.size() == b.size() && (a.isEmpty() || std::memcmp(a.constData(), b.constData(),
                                                             sizeof(QPointF) * a.size()) == 0);
}

bool sameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof(double)) == 0;
}

bool sameEdges(const QVector<MeshEdge>& a, const QVector<MeshEdge>& b) {
  if (a.size() != b.size())
    return false;
  for (int i = 0; i < a.size(); ++i) {
    const MeshEdge& x = a[i];
    const MeshEdge& y = b[i];
    if (x.startPoint != y.startPoint || x.endPoint != y.endPoint || x.segment != y.segment ||
        x.leftLabel != y.leftLabel || x.rightLabel != y.rightLabel ||
        !sameBits(x.startParameter, y.startParameter) || !sameBits(x.endParameter, y.endParameter))
      return false;
  }
  return true;
}

bool sameMesh(const MeshGeom& a, const MeshGeom& b) {
  return a.triangles == b.triangles && samePoints(a.points, b.points) &&
         sameEdges(a.edges, b.edges);
}

// One run of a chain, on its own copy of the chain's geometry.
struct Attempt {
  SolverInput worker;
  SolverOutputData output;
  std::exception_ptr error;
  qint64 milliseconds = 0;
};

}  // namespace

int SolverInput::sweepThreadCount() const {
  int triangles = 0;
  for (const MeshGeomPtr& geometry : {gc_geometry_, rl_geometry_, lext_geometry_})
    if (geometry)
      triangles = std::max(triangles, int(geometry->triangles.size()));
  // The RL mesh grows over a sweep; a worker is planned for a few times the current one.
  const std::uint64_t worker = std::max<std::uint64_t>(
      kWorkerBytesFloor, 4 * kWorkerBytesPerTriangle * std::uint64_t(triangles));
  return std::min(omp_get_max_threads(), ParallelThreads::parallelThreadsFitting(
                                             ParallelThreads::kAddressSpacePerThread + worker));
}

void SolverInput::solveSweep(QVector<SolverOutputFrequency>& outputs) {
  const int point_count = frequencyCount();
  const int total = point_count * sweep_combinations_.size();
  outputs.clear();
  outputs.resize(total);
  for (int combination = 0; combination < sweep_combinations_.size(); ++combination) {
    const int first = combination * point_count;
    // The first index meshes anew, computes what the later ones keep and starts both chains.
    solveSweepStep(first, outputs[first]);
    const int threads = point_count > 1 ? sweepThreadCount() : 1;
    // Without a kept external inductance every RL run would take the GC mesh of its time; one
    // geometry serving two solvers would be written by both chains.
    const bool shared_geometry = gc_enabled_ && rl_enabled_ && gc_geometry_ == rl_geometry_;
    if (threads <= 1 || shared_geometry || (rl_enabled_ && external_inductance_.isEmpty())) {
      for (int point = 1; point < point_count; ++point)
        solveSweepStep(first + point, outputs[first + point]);
      continue;
    }
    solveCombinationInParallel(first, threads, outputs);
  }
}

void SolverInput::solveCombinationInParallel(int first, int threads,
                                             QVector<SolverOutputFrequency>& outputs) {
  const FrequencySweeper sweeper = frequencySweeper();
  const int point_count = sweeper.getNumPoints();
  // The RL runs read the sweep values from the GC geometry, whose mesh the GC chain replaces.
  const MeshGeomPtr sweep_values = gc_geometry_ ? gc_geometry_->clone() : MeshGeomPtr();
  // The settings and kept results every run copies, made before the chains change anything.
  SolverInput settings = *this;
  settings.gc_geometry_.reset();
  settings.rl_geometry_.reset();
  settings.lext_geometry_.reset();

  // The first failing point of either chain; a chain stops at it, as the sequential drive would.
  std::atomic<int> failed_point{point_count};
  std::exception_ptr failures[2];
  int failure_points[2] = {point_count, point_count};

  // kind 0: the GC chain, kind 2: the RL chain.
  auto run_chain = [&](int kind) {
    MeshGeomPtr& geometry = kind == 0 ? gc_geometry_ : rl_geometry_;
    qint64& total_ms = kind == 0 ? gc_total_ms_ : rl_total_ms_;
    // A mesh that is not kept never changes: every point at once, the workers taking them in
    // turn, each holding a solver only while it runs.
    const bool kept = kind == 0 ? gc_keep_mesh_ : rl_keep_mesh_;
    int point = 1;
    int batch = kept ? 1 : point_count;
    while (point < point_count && point < failed_point.load()) {
      const int count = std::min(batch, point_count - point);
      std::vector<Attempt> attempts(static_cast<std::size_t>(count));
      for (Attempt& attempt : attempts) {
        attempt.worker = settings;
        attempt.worker.gc_geometry_ = kind == 0 ? geometry->clone() : sweep_values;
        attempt.worker.rl_geometry_ = kind == 2 ? geometry->clone() : MeshGeomPtr();
      }
      auto run = [&](int j) {
        Attempt& attempt = attempts[static_cast<std::size_t>(j)];
        const FrequencyValue frequency = sweeper.getFrequency(point + j);
        QElapsedTimer timer;
        timer.start();
        try {
          if (kind == 0)
            attempt.worker.solveGc(attempt.output, frequency);
          else
            attempt.worker.solveRl(attempt.output, frequency);
        } catch (...) {
          attempt.error = std::current_exception();
        }
        attempt.milliseconds = timer.elapsed();
      };
#pragma omp taskgroup
      {
        for (int j = 1; j < count; ++j) {
#pragma omp task default(shared) firstprivate(j)
          run(j);
        }
        run(0);
      }
      int kept = 0;
      bool changed = false;
      for (Attempt& attempt : attempts) {
        const int at = point + kept;
        if (attempt.error) {
          failure_points[kind / 2] = at;
          failures[kind / 2] = attempt.error;
          int expected = failed_point.load();
          while (at < expected && !failed_point.compare_exchange_weak(expected, at)) {
          }
          break;
        }
        SolverOutputFrequency& record = outputs[first + at];
        (kind == 0 ? record.gc : record.rl) = std::move(attempt.output);
        const MeshGeom& left =
            kind == 0 ? *attempt.worker.gc_geometry_ : *attempt.worker.rl_geometry_;
        ++kept;
#pragma omp critical
        {
          total_ms += attempt.milliseconds;
          ++progress_count_;
          publishProgress(at);
        }
        if (!sameMesh(left, *geometry)) {
          geometry->points = left.points;
          geometry->edges = left.edges;
          geometry->triangles = left.triangles;
          changed = true;
          break;
        }
      }
      if (kept < count && !changed)
        break;  // a failure
      point += kept;
      // Speculate wider while the mesh holds, one run at a time while it changes.
      batch = changed ? 1 : std::max(batch, std::min(2 * batch, threads));
    }
  };

#pragma omp parallel num_threads(threads)
#pragma omp single
  {
    if (gc_enabled_) {
#pragma omp task default(shared)
      run_chain(0);
    }
    if (rl_enabled_) {
#pragma omp task default(shared)
      run_chain(2);
    }
  }

  const int failed_at = std::min(failure_points[0], failure_points[1]);
  if (failed_at < point_count) {
    // The GC run comes first at an index.
    std::rethrow_exception(failure_points[0] <= failure_points[1] ? failures[0] : failures[1]);
  }
  if (lext_enabled_) {
    for (int point = 1; point < point_count; ++point) {
      QElapsedTimer timer;
      timer.start();
      solveLext(outputs[first + point].lext, sweeper.getFrequency(point));
      ++progress_count_;
      lext_total_ms_ += timer.elapsed();
      publishProgress(point);
    }
  }
}

}  // namespace Mesh
}  // namespace Core
