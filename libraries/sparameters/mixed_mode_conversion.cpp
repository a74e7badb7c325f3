#include "libraries/sparameters/mixed_mode_conversion.h"

#include "libraries/sparameters/complex_representation.h"
#include "libraries/sparameters/data_format_representation_p.h"
#include "libraries/sparameters/mixed_mode_rows_p.h"
#include "libraries/sparameters/parallel_loop_p.h"
#include "libraries/sparameters/port_operation_form_p.h"
#include "libraries/support/errors.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace {

// Points handed to one thread at a time.
constexpr int kPointChunk = 64;

// Element (r, j) of M X M^T from rows r (left) and j (right) of M: sum_b (sum_a M[r][a]
// X[a][b]) M[j][b] over the at most two entries of each row, always in this order so that the
// whole-matrix pass and the per-element pass give the same roundings. read(a, b, re, im) gives
// X[a][b] as real/imaginary values.
template <typename Read>
void transformedElement(const SParametersMixedMode::TransformRow& left,
                        const SParametersMixedMode::TransformRow& right, const Read& read,
                        double& result_re, double& result_im) {
  double sum_re = 0.0;
  double sum_im = 0.0;
  for (int b = 0; b < right.count; ++b) {
    const size_t c = right.col[b];
    double t_re = 0.0;
    double t_im = 0.0;
    for (int a = 0; a < left.count; ++a) {
      double x_re = 0.0;
      double x_im = 0.0;
      read(left.col[a], c, x_re, x_im);
      t_re += left.value[a] * x_re;
      t_im += left.value[a] * x_im;
    }
    sum_re += t_re * right.value[b];
    sum_im += t_im * right.value[b];
  }
  result_re = sum_re;
  result_im = sum_im;
}

// M X M^T of one point: X (real and imaginary parts, row-major n x n) gives the result in
// y. (M X)[r][c] is formed once into t, where the per-element form computes it anew for every
// element of row r; the operations and their order are those of transformedElement, so the
// values are the same to the last bit. Count 2 says that every row of M has two entries (all
// ports paired), which lets the loops be unrolled; 0 reads the count of each row.
template <int Count>
void transformPoint(const std::vector<SParametersMixedMode::TransformRow>& rows, size_t n,
                    const double* x_re, const double* x_im, double* t_re, double* t_im,
                    double* y_re, double* y_im) {
  for (size_t r = 0; r < n; ++r) {
    const SParametersMixedMode::TransformRow& left = rows[r];
    const int count = Count > 0 ? Count : left.count;
    for (size_t c = 0; c < n; ++c) {
      double sum_re = 0.0;
      double sum_im = 0.0;
      for (int a = 0; a < count; ++a) {
        sum_re += left.value[a] * x_re[c + n * left.col[a]];
        sum_im += left.value[a] * x_im[c + n * left.col[a]];
      }
      t_re[c + n * r] = sum_re;
      t_im[c + n * r] = sum_im;
    }
  }
  for (size_t r = 0; r < n; ++r) {
    for (size_t j = 0; j < n; ++j) {
      const SParametersMixedMode::TransformRow& right = rows[j];
      const int count = Count > 0 ? Count : right.count;
      double sum_re = 0.0;
      double sum_im = 0.0;
      for (int b = 0; b < count; ++b) {
        sum_re += t_re[right.col[b] + n * r] * right.value[b];
        sum_im += t_im[right.col[b] + n * r] * right.value[b];
      }
      y_re[j + n * r] = sum_re;
      y_im[j + n * r] = sum_im;
    }
  }
}

// What the one pass needs to know of a matrix: its ports, the old index of every new port and
// the rows of the transform.
struct OnePass {
  size_t n = 0;
  size_t points = 0;
  int from = -1;
  std::vector<size_t> source;  // source[k]: the old index of the port that becomes port k
  std::vector<SParametersMixedMode::TransformRow> rows;
};

// False for a matrix the pass does not take; throws for an order or mapping list it refuses.
bool prepareOnePass(const PelzoParameterMatrix& matrix, const std::vector<pelzo_int32>& new_order,
                    const PelzoParameterMatrix::PortDefinitionMappings& mappings, OnePass& pass) {
  using namespace SParametersMixedMode;
  const pelzo_int32 ports = matrix.getNumPorts();
  PELZO_HARD_ASSERT(ports >= 0 && pelzo_int32(mappings.size()) == ports * ports);
  const size_t n = size_t(ports);
  const size_t block = n * n;
  const size_t points = matrix.getNumFreqs();
  const int from = representationOf(matrix.getDataFormat());
  const std::vector<double>& first = matrix.getFirstValues();
  const std::vector<double>& second = matrix.getSecondValues();
  // T and ABCD take the step-by-step path, which works on their S form.
  if (matrix.getPortDefinitionType() != PortDefinitionSingleEnded ||
      matrix.getParameterType() == ParameterTime ||
      !SParametersPortForm::valuesFollowPorts(matrix.getParameterType()) || from < 0 ||
      first.size() != block * points || second.size() != first.size())
    return false;

  std::vector<size_t> source(n);
  if (new_order.empty()) {
    for (size_t k = 0; k < n; ++k) source[k] = k;
  } else {
    PELZO_HARD_ASSERT(new_order.size() == n);
    std::vector<bool> used(n, false);
    for (size_t l = 0; l < n; ++l) {
      const pelzo_int32 port = new_order[l];
      if (port < 1 || port > ports || used[size_t(port - 1)]) {
        PELZO_THROW_RUNTIME_ERROR("Invalid ports given for reordering");
      }
      used[size_t(port - 1)] = true;
      source[size_t(port - 1)] = l;
    }
  }
  size_t pairs = 0;
  size_t singles = 0;
  countModePorts(mappings, pairs, singles);
  if (2 * pairs + singles != n) {
    PELZO_THROW_RUNTIME_ERROR("Invalid port mapping given for port definition conversion.");
  }
  pass.n = n;
  pass.points = points;
  pass.from = from;
  pass.source = std::move(source);
  pass.rows = transformRows(n, pairs);
  return true;
}

}  // namespace

bool reorderPortsToMixedMode(PelzoParameterMatrix& matrix,
                             const std::vector<pelzo_int32>& new_order,
                             const PelzoParameterMatrix::PortDefinitionMappings& mappings) {
  using namespace SParametersMixedMode;
  OnePass pass;
  if (!prepareOnePass(matrix, new_order, mappings, pass))
    return false;
  const size_t n = pass.n;
  const size_t block = n * n;
  const size_t points = pass.points;
  const int from = pass.from;
  const std::vector<size_t>& source = pass.source;
  const std::vector<TransformRow>& rows = pass.rows;
  PelzoParameterMatrix::PortDefinitionMappings kept(mappings);

  // X is read through the port renumbering and converted to real/imaginary values on the way
  // into the thread's scratch; a point's results are written only after its whole block was
  // read, so the transform runs in the matrix's own storage instead of a fresh copy of it.
  std::vector<double> re;
  std::vector<double> im;
  matrix.swapDataVectors(re, im);
  const bool parallel = block * points >= SParametersParallel::kParallelValues;
  const bool all_pairs =
      std::all_of(rows.begin(), rows.end(), [](const TransformRow& row) { return row.count == 2; });
  try {
    SParametersParallel::firstFailure(
        static_cast<long long>(points), parallel, kPointChunk,
        [block]() { return std::vector<double>(4 * block); },
        [&](long long point, std::vector<double>& x) {
          const size_t base = block * static_cast<size_t>(point);
          double* x_re = x.data();
          double* x_im = x.data() + block;
          if (from == ComplexReIm) {
            for (size_t a = 0; a < n; ++a) {
              const size_t row = base + n * source[a];
              for (size_t b = 0; b < n; ++b) {
                x_re[b + n * a] = re[row + source[b]];
                x_im[b + n * a] = im[row + source[b]];
              }
            }
          } else {
            for (size_t a = 0; a < n; ++a) {
              for (size_t b = 0; b < n; ++b) {
                const size_t i = base + source[b] + n * source[a];
                convertComplexRepresentation(from, re[i], im[i], ComplexReIm, x_re[b + n * a],
                                             x_im[b + n * a]);
              }
            }
          }
          double* t_re = x.data() + 2 * block;
          double* t_im = x.data() + 3 * block;
          if (all_pairs)
            transformPoint<2>(rows, n, x_re, x_im, t_re, t_im, &re[base], &im[base]);
          else
            transformPoint<0>(rows, n, x_re, x_im, t_re, t_im, &re[base], &im[base]);
          return true;
        });
  } catch (...) {
    // Only a thread's scratch can fail, before any point changed.
    matrix.swapDataVectors(re, im);
    throw;
  }
  matrix.setReIm(std::move(re), std::move(im));
  matrix.setPortDefinitionType(PortDefinitionHybrid);
  matrix.setPortDefinitionMappings(std::move(kept));
  return true;
}

bool mixedModeElements(const PelzoParameterMatrix& matrix,
                       const std::vector<pelzo_int32>& new_order,
                       const PelzoParameterMatrix::PortDefinitionMappings& mappings,
                       const std::vector<std::pair<size_t, size_t>>& elements,
                       std::vector<std::vector<std::complex<double>>>& values) {
  using namespace SParametersMixedMode;
  OnePass pass;
  if (!prepareOnePass(matrix, new_order, mappings, pass))
    return false;
  const size_t n = pass.n;
  for (const auto& element : elements) PELZO_HARD_ASSERT(element.first < n && element.second < n);
  const std::vector<double>& first = matrix.getFirstValues();
  const std::vector<double>& second = matrix.getSecondValues();
  std::vector<std::vector<std::complex<double>>> result(elements.size());
  for (auto& element_values : result) element_values.resize(pass.points);
  // The sums of the whole-matrix pass, over the at most four stored values an element reads,
  // each converted to real/imaginary as that pass converts it.
  for (size_t point = 0; point < pass.points; ++point) {
    const size_t base = n * n * point;
    const auto read = [&](size_t a, size_t b, double& x_re, double& x_im) {
      const size_t i = base + pass.source[b] + n * pass.source[a];
      x_re = first[i];
      x_im = second[i];
      if (pass.from != ComplexReIm)
        convertComplexRepresentation(pass.from, first[i], second[i], ComplexReIm, x_re, x_im);
    };
    for (size_t e = 0; e < elements.size(); ++e) {
      double sum_re = 0.0;
      double sum_im = 0.0;
      transformedElement(pass.rows[elements[e].first], pass.rows[elements[e].second], read, sum_re,
                         sum_im);
      result[e][point] = {sum_re, sum_im};
    }
  }
  values = std::move(result);
  return true;
}
