#pragma once
// The per-triangle and per-node loops of a field-solver pass on the process's threads. A pass
// runs either inside the sweep's parallel region (as one of its chains' runs, beside the other
// chain) or on its own; inside, the loop's blocks become tasks of the region's team, so the
// threads the other chain leaves idle take them; on its own, the loop opens a region bounded by
// the process's thread count. Each index's body may only write what belongs to that index, and
// every sum over the indices is taken afterwards in index order, so the results are those of
// the plain loop on any thread count.

#include "libraries/math/parallel_threads.h"

#include <omp.h>

#include <algorithm>

namespace Core {
namespace Mesh {

// Indices per task of a loop inside the sweep's region, whose team is awake already.
constexpr int kParallelIndexBlock = 512;
// Indices each thread of a region of the loop's own must have before one more thread is worth
// waking: the per-index steps take tens of nanoseconds, and a sleeping thread costs tens of
// microseconds to wake and to gather at the region's end. Below two threads' worth the loop
// stays on the calling thread, so a mesh of a few thousand triangles runs no slower on many
// threads than on one.
constexpr int kParallelIndicesPerThread = 8192;

// body(i) for every i in [0, count), in parallel; `body` must not throw.
template <class Body>
void forEachIndex(int count, const Body& body) {
  if (count < 2 * kParallelIndexBlock) {
    for (int i = 0; i < count; ++i) body(i);
    return;
  }
  if (omp_in_parallel()) {
#pragma omp taskloop grainsize(kParallelIndexBlock) default(shared)
    for (int i = 0; i < count; ++i) body(i);
    return;
  }
  const int threads = std::min({ParallelThreads::parallelThreadCount(), omp_get_max_threads(),
                                count / kParallelIndicesPerThread});
  if (threads <= 1) {
    for (int i = 0; i < count; ++i) body(i);
    return;
  }
#pragma omp parallel for num_threads(threads) schedule(static)
  for (int i = 0; i < count; ++i) body(i);
}

}  // namespace Mesh
}  // namespace Core
