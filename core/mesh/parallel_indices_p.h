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

// Indices per block: below a few blocks the loop stays on the calling thread.
constexpr int kParallelIndexBlock = 512;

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
  const int threads = std::min(
      {ParallelThreads::parallelThreadCount(), omp_get_max_threads(), count / kParallelIndexBlock});
  if (threads <= 1) {
    for (int i = 0; i < count; ++i) body(i);
    return;
  }
#pragma omp parallel for num_threads(threads) schedule(static)
  for (int i = 0; i < count; ++i) body(i);
}

}  // namespace Mesh
}  // namespace Core
