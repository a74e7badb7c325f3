#include "core/matrix_operations/matrix_operations_p.h"
#include "core/matrix_operations/parameter_matrix_ext.h"
#include "core/matrix_operations/parameter_matrix_operations.h"
#include "libraries/sparameters/cascading.h"
#include "libraries/sparameters/pelzo_sparameters_algo.h"
#include "libraries/support/errors.h"

#include <deque>

namespace Core {
namespace ParameterMatrixOperations {

using namespace MatrixOperationsDetail;

void alignMatricesForCascading(std::vector<const PelzoParameterMatrix*> matrices,
                               const PelzoParameterMatrix* total,
                               std::vector<PelzoParameterMatrix>& aligned,
                               PelzoParameterMatrix& aligned_total) {
  PELZO_HARD_ASSERT(total && aligned.size() >= matrices.size());
  const size_t count = matrices.size();
  matrices.push_back(total);
  double start = 0.0, stop = 0.0, step = 0.0;
  QVector<double> grid_values;
  ParameterMatrixExt::getFittedFrequencies(matrices, start, stop, step, grid_values);
  const std::vector<double> grid(grid_values.begin(), grid_values.end());
  // Networks whose ranges barely overlap leave too few points to interpolate onto.
  if (grid.size() < 3)
    PELZO_THROW_RUNTIME_ERROR(
        trOperations("The networks share %1 frequency points from %2 to %3 Hz; at least 3 are "
                     "needed to bring them onto one grid.")
            .arg(grid.size())
            .arg(start)
            .arg(stop));
  for (size_t i = 0; i < count; ++i) {
    aligned[i] = *matrices[i];
    aligned[i].convertPortDefinitionType(PortDefinitionSingleEnded, {});
    aligned[i].interpolate(grid);
  }
  aligned_total = *total;
  aligned_total.interpolate(grid);
}

PelzoParameterMatrix deembed(const std::vector<const PelzoParameterMatrix*>& matrices,
                             const PelzoParameterMatrix& cascaded, int unknown_before_index) {
  // The condition is also the message text; the comparison is safe once the
  // index is known not to be negative.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
  PELZO_HARD_ASSERT(!matrices.empty() && cascaded.isValid() && unknown_before_index >= 0 &&
                    unknown_before_index <= matrices.size());
#pragma GCC diagnostic pop
  for (size_t i = 0; i < matrices.size(); ++i)
    PELZO_HARD_ASSERT(matrices.at(i) && matrices.at(i)->isValid());

  // The chain is undone on the S forms, as the cascade joins them; their grid
  // is found and interpolated in S too, where a line has no poles. The device
  // comes back in the total's type.
  std::deque<PelzoParameterMatrix> converted;
  const std::vector<const PelzoParameterMatrix*> known_s = scatteringChain(matrices, converted);
  const PelzoParameterMatrix* total_s = scatteringChain({&cascaded}, converted).front();
  std::vector<PelzoParameterMatrix> aligned(matrices.size());
  PelzoParameterMatrix aligned_total;
  alignMatricesForCascading(known_s, total_s, aligned, aligned_total);

  std::vector<const PelzoParameterMatrix*> known;
  for (const PelzoParameterMatrix& m : aligned) known.push_back(&m);
  const PelzoParameterMatrixPtr device(pelzoSequentialDeembedding(
      &aligned_total, known.data(), static_cast<pelzo_int32>(known.size()), unknown_before_index));
  // Without the library's throwing mode a failure comes back as null, already
  // reported; it must not pass for a result.
  if (!device)
    PELZO_THROW_LOGIC_ERROR(trOperations("Error performing de-embedding."));
  device->setFreq(frequenciesHz(aligned_total), 0);
  device->convertParameterType(cascaded.getParameterType());
  return *device;
}

}  // namespace ParameterMatrixOperations
}  // namespace Core
