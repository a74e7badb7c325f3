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
  // Read by flat index below: a matrix whose vectors are shorter than its
  // ports and points claim is refused rather than read past its end.
  PELZO_HARD_ASSERT(first.size() >= n_from * n_from * points &&
                    second.size() >= n_from * n_from * points);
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

std::vector<int> allPorts(int n) {
  std::vector<int> ports(static_cast<size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) ports[static_cast<size_t>(i)] = i;
  return ports;
}

}  // namespace

void extractSubmatrices(PelzoParameterMatrix combined_matrix, PelzoParameterMatrix& first,
                        PelzoParameterMatrix& second, bool odd_even) {
  if (combined_matrix.getNumPorts() != 4)
    PELZO_THROW_LOGIC_ERROR(trOperations("Number of ports must be 4 in combined matrix."));
  PELZO_HARD_ASSERT(combined_matrix.isValid());
  combined_matrix.convertPortDefinitionType(PortDefinitionSingleEnded, {});
  // A sub-block of Z leaves the other ports open, of Y shorted, and T or ABCD
  // blocks pair the sides instead of the ports: only the S sub-block is the
  // 2-port with the other ports in their reference.
  const ParameterType type = combined_matrix.getParameterType();
  const DataFormat format = combined_matrix.getDataFormat();
  const bool through_s =
      type == ParameterY || type == ParameterZ || type == ParameterT || type == ParameterABCD;
  if (through_s)
    combined_matrix = scatteringForm(combined_matrix);

  const size_t points = pointCount(combined_matrix);
  const std::vector<int> ports_first = odd_even ? std::vector<int>{0, 1} : std::vector<int>{0, 2};
  const std::vector<int> ports_second = odd_even ? std::vector<int>{2, 3} : std::vector<int>{1, 3};
  std::vector<double> first_a(points * 4, 0.0), first_b(points * 4, 0.0);
  std::vector<double> second_a(points * 4, 0.0), second_b(points * 4, 0.0);
  copyBlock(combined_matrix, ports_first, first_a, first_b, 2, 0, points);
  copyBlock(combined_matrix, ports_second, second_a, second_b, 2, 0, points);
  // Both halves keep every setting of the combined matrix but its port count
  // and values: it lends them to the first half and then becomes the second,
  // so that its four-port values are never copied.
  combined_matrix.setNumPorts(2);
  combined_matrix.setDataVectors(std::move(first_a), std::move(first_b));
  first = combined_matrix;
  combined_matrix.setDataVectors(std::move(second_a), std::move(second_b));
  second = std::move(combined_matrix);
  if (through_s) {
    for (PelzoParameterMatrix* half : {&first, &second}) {
      half->convertParameterType(type);
      half->convertDataFormat(format);
    }
  }
}

PelzoParameterMatrix combineMatrices(std::vector<PelzoParameterMatrix> matrices,
                                     const std::optional<FrequencySweeper>& user_frequencies) {
  if (matrices.empty())
    PELZO_THROW_LOGIC_ERROR(trOperations("No matrices given for combining."));
  if (user_frequencies && user_frequencies->getNumPoints() < 2)
    PELZO_THROW_LOGIC_ERROR(trOperations("Invalid frequency sweeper given for user frequencies."));
  for (const PelzoParameterMatrix& m : matrices) PELZO_HARD_ASSERT(m.isValid());
  // Time parameters have no frequency points to resample (nor a last one to
  // read below).
  for (const PelzoParameterMatrix& m : matrices)
    PELZO_HARD_ASSERT(m.getParameterType() != ParameterTime);
  // The user's points, sized against the combined matrix before any work.
  std::vector<double> grid;
  if (user_frequencies) {
    int total_ports = 0;
    for (const PelzoParameterMatrix& m : matrices) total_ports += m.getNumPorts();
    grid = sweepFrequenciesHz(*user_frequencies, total_ports);
  }

  // Placed side by side, the parts of the combination do not transmit into
  // each other: its transmission blocks are singular, and T or ABCD values
  // placed on the diagonal would describe another network.
  const ParameterType type = matrices.front().getParameterType();
  if (matrices.size() > 1 && (type == ParameterT || type == ParameterABCD))
    PELZO_THROW_RUNTIME_ERROR(
        trOperations("Matrices cannot be combined into %1 parameters: the parts of a combined "
                     "network do not transmit into each other, so it has no %1 form. Convert "
                     "the first network to S, Y or Z parameters first.")
            .arg(type == ParameterT ? QStringLiteral("T") : QStringLiteral("ABCD")));

  const PelzoParameterMatrix* reference = nullptr;
  for (PelzoParameterMatrix& m : matrices) {
    m.convertPortDefinitionType(PortDefinitionSingleEnded, {});
    if (reference == nullptr) {
      reference = &m;
      continue;
    }
    // The type first: a conversion leaves real/imaginary parts, which the
    // stored pairs copied below must not be mixed with.
    m.convertParameterType(reference->getParameterType());
    m.convertDataFormat(reference->getDataFormat());
    // Only equal references are accepted; without the throwing error mode the
    // library answers false, which must not pass for success.
    if (!pelzoParameterMatrixChangeRefImpedance(&m, reference->getRefImpedanceOhms()))
      PELZO_THROW_RUNTIME_ERROR("Converting reference impedance is not implemented.");
  }

  if (!user_frequencies) {
    double f_top = frequenciesHz(matrices.front()).back();
    for (const PelzoParameterMatrix& m : matrices) f_top = std::min(f_top, frequenciesHz(m).back());
    for (const PelzoParameterMatrix& m : matrices) {
      std::vector<double> candidate;
      for (const double f : frequenciesHz(m))
        if (f <= f_top)
          candidate.push_back(f);
      if (candidate.size() > grid.size())
        grid = std::move(candidate);
    }
  }
  for (PelzoParameterMatrix& m : matrices) m.interpolate(grid);

  size_t total_ports = 0;
  for (const PelzoParameterMatrix& m : matrices)
    total_ports += static_cast<size_t>(m.getNumPorts());
  PelzoParameterMatrix combined = matrices.front();
  const size_t points = combined.getNumFreqs();
  combined.setNumPorts(static_cast<pelzo_int32>(total_ports));
  std::vector<double> first(points * total_ports * total_ports, 0.0);
  std::vector<double> second(first.size(), 0.0);
  size_t next_matrix_start_rowcol = 0;
  for (const PelzoParameterMatrix& m : matrices) {
    copyBlock(m, allPorts(m.getNumPorts()), first, second, total_ports, next_matrix_start_rowcol,
              points);
    next_matrix_start_rowcol += static_cast<size_t>(m.getNumPorts());
  }
  combined.setDataVectors(std::move(first), std::move(second));
  PELZO_HARD_ASSERT(next_matrix_start_rowcol == static_cast<size_t>(combined.getNumPorts()));
  return combined;
}

}  // namespace ParameterMatrixOperations
}  // namespace Core
