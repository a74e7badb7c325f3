#include "core/matrix_operations/matrix_operations_p.h"
#include "core/matrix_operations/parameter_matrix_operations.h"
#include "libraries/sparameters/pelzo_parameter_conversions.h"
#include "libraries/support/errors.h"

#include <algorithm>

namespace Core {
namespace ParameterMatrixOperations {

using namespace MatrixOperationsDetail;

namespace {

// Copies element (j, k) of `from` (an n_from-port) to element (row0 + j,
// col0 + k) of `to` for j, k < count, for every point; stored pairs as they
// are.
void copyBlock(const PelzoParameterMatrix& from, const std::vector<int>& from_ports,
               std::vector<double>& to_first, std::vector<double>& to_second, size_t to_ports,
               size_t to_offset, size_t points) {
  const size_t n_from = static_cast<size_t>(from.getNumPorts());
  const std::vector<double>& first = from.getFirstValues();
  const std::vector<double>& second = from.getSecondValues();
  const size_t count = from_ports.size();
  for (size_t p = 0; p < points; ++p) {
    for (size_t j = 0; j < count; ++j) {
      for (size_t k = 0; k < count; ++k) {
        const size_t src = from_ports[k] + n_from * (from_ports[j] + n_from * p);
        const size_t dst = (to_offset + k) + to_ports * ((to_offset + j) + to_ports * p);
        to_first[dst] = first[src];
        to_second[dst] = second[src];
      }
    }
  }
}

}  // namespace

void extractSubmatrices(PelzoParameterMatrix combined_matrix, PelzoParameterMatrix& first,
                        PelzoParameterMatrix& second, bool odd_even) {
  if (combined_matrix.getNumPorts() != 4)
    PELZO_THROW_LOGIC_ERROR(trOperations("Number of ports must be 4 in combined matrix."));
  PELZO_HARD_ASSERT(combined_matrix.isValid());
  combined_matrix.convertPortDefinitionType(PortDefinitionSingleEnded, {});

  const size_t points = pointCount(combined_matrix);
  const std::vector<int> ports_first = odd_even ? std::vector<int>{0, 1} : std::vector<int>{0, 2};
  const std::vector<int> ports_second = odd_even ? std::vector<int>{2, 3} : std::vector<int>{1, 3};
  auto extract = [&](const std::vector<int>& ports, PelzoParameterMatrix& out) {
    std::vector<double> a(points * 4, 0.0), b(points * 4, 0.0);
    copyBlock(combined_matrix, ports, a, b, 2, 0, points);
    out = combined_matrix;
    out.setNumPorts(2);
    out.setDataVectors(std::move(a), std::move(b));
  };
  extract(ports_first, first);
  extract(ports_second, second);
}

}  // namespace ParameterMatrixOperations
}  // namespace Core
