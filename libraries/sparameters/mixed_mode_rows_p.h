// Private to libraries/sparameters: the rows of the mixed-mode port transform
// named by a mapping list, shared by the conversions between port definitions.
#pragma once

#include "libraries/sparameters/parameter_matrix.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace SParametersMixedMode {

// Pairs P and single-ended ports S named by the diagonal records of a mapping
// list; the pairs are the adjacent ports (1, 2), (3, 4), ... in front.
inline void countModePorts(const PelzoParameterMatrix::PortDefinitionMappings& mappings,
                           size_t& pairs, size_t& singles) {
  size_t m = 0;
  while ((m + 1) * (m + 1) <= mappings.size()) ++m;
  size_t others = 0;
  singles = 0;
  for (size_t i = 0; i < m; ++i) {
    if (mappings[i * (m + 1)].row_type == CdsSingle) {
      ++singles;
    } else {
      ++others;
    }
  }
  pairs = others / 2;
}

// One row of the mixed-mode transform M: at most two non-zero entries.
struct TransformRow {
  size_t col[2];
  double value[2];
  int count;
};

// Rows of M for `pairs` differential pairs and the single-ended ports after
// them: differential modes first, then common modes, then single ports.
inline std::vector<TransformRow> transformRows(size_t n, size_t pairs) {
  const double h = 1.0 / std::sqrt(2.0);
  std::vector<TransformRow> rows(n);
  for (size_t i = 0; i < pairs; ++i) {
    rows[i] = {{2 * i, 2 * i + 1}, {h, -h}, 2};
    rows[pairs + i] = {{2 * i, 2 * i + 1}, {h, h}, 2};
  }
  for (size_t j = 2 * pairs; j < n; ++j) rows[j] = {{j, j}, {1.0, 0.0}, 1};
  return rows;
}

}  // namespace SParametersMixedMode
