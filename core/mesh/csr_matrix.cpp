/*
 * Builds, combines, filters and searches compressed-row matrices whose stored columns and row
 * pointers count from 1, hence the - 1 on reading and the + 1 on storing. The filters and the
 * transposition gather 0-based triplets and rebuild the matrix through csrFromCoordinate, while
 * the sum and the product merge two rows that sortedRow has put in column order. Searches walk
 * rows as stored. A matrix built from triplets keeps their order within a row, so csrGetValue,
 * which stops early, needs ascending columns, as a sum, product or transposition leaves them.
 */
#include "core/mesh/csr_matrix.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Core {
namespace Mesh {

namespace {

// One row's entries in ascending column order (stable for equal columns).
struct SortedRow {
  // Still counted from 1, so the merges can append them to a result unchanged.
  QVector<qint32> columns;
  QVector<double> values;
};

SortedRow sortedRow(const CsrMatrix& m, int row) {
  SortedRow out;
  const int begin = m.rowPointers[row] - 1;
  const int end = m.rowPointers[row + 1] - 1;
  // Positions are sorted instead of the entries, so the matrix stays untouched and column and
  // value remain paired: columns 5, 2 at positions 3, 4 give the order 4, 3.
  QVector<int> order(end - begin);
  std::iota(order.begin(), order.end(), begin);
  std::stable_sort(order.begin(), order.end(),
                   [&](int x, int y) { return m.columns[x] < m.columns[y]; });
  for (const int k : order) {
    out.columns.append(m.columns[k]);
    out.values.append(m.values[k]);
  }
  return out;
}

// Collects the entries that pass `keep` as triplets and rebuilds the matrix from them; the order
// of the matrix does not change.
template <class Keep>
void keepEntries(CsrMatrix& matrix, Keep keep) {
  QVector<double> values;
  QVector<qint32> rows;
  QVector<qint32> columns;
  for (int row = 0; row < matrix.order; ++row) {
    for (int k = matrix.rowPointers[row] - 1; k < matrix.rowPointers[row + 1] - 1; ++k) {
      if (keep(matrix.values[k])) {
        rows.append(row);
        columns.append(matrix.columns[k] - 1);
        values.append(matrix.values[k]);
      }
    }
  }
  const int order = matrix.order;
  // The reset is needed when nothing passes: csrFromCoordinate then returns at once, and the old
  // entries would otherwise remain.
  matrix = CsrMatrix::empty(order);
  csrFromCoordinate(values, rows, columns, order, order, values.size(), matrix);
}

// Shared walk of the csrFind functions. Outputs are appended to, so earlier contents stay, and a
// null output is skipped; with all three null it merely counts.
template <class Match>
int findEntries(const CsrMatrix& matrix, int row_count, Match match, QVector<qint32>* rows,
                QVector<qint32>* columns, QVector<double>* values) {
  int found = 0;
  // A row_count above the order is cut down, which keeps the row pointer reads in range.
  const int last = std::min(row_count, matrix.order);
  for (int row = 0; row < last; ++row) {
    for (int k = matrix.rowPointers[row] - 1; k < matrix.rowPointers[row + 1] - 1; ++k) {
      if (!match(matrix.values[k]))
        continue;
      ++found;
      if (rows != nullptr)
        rows->append(row);
      if (columns != nullptr)
        columns->append(matrix.columns[k] - 1);
      if (values != nullptr)
        values->append(matrix.values[k]);
    }
  }
  return found;
}

}  // namespace

CsrMatrix CsrMatrix::empty(int n) {
  CsrMatrix m;
  m.order = n;
  // Equal neighbouring pointers mean an empty row: for n = 3 they are 1, 1, 1, 1.
  m.rowPointers.fill(1, n + 1);
  return m;
}

// Counting sort by row: count the entries of each row, sum the counts into row pointers, then drop
// each entry into its row's next free slot. Rows must lie in 0 to n - 1, and the input lists must
// not be those of `out`, which are overwritten while the input is read.
void csrFromCoordinate(const QVector<double>& values, const QVector<qint32>& rows,
                       const QVector<qint32>& columns, int row_count, int column_count,
                       int entry_count, CsrMatrix& out) {
  if (entry_count <= 0)
    return;
  const int n = std::max(row_count, column_count);
  // Counts are shifted by one row. Rows 1, 0, 1 with n = 2 give counts 0, 1, 2 and pointers 1, 2,
  // 4, and the entries land in slots 1, 0, 2.
  QVector<qint32> counts(n + 1, 0);
  for (int k = 0; k < entry_count; ++k) ++counts[rows[k] + 1];
  out.order = n;
  out.rowPointers.resize(n + 1);
  out.rowPointers[0] = 1;
  for (int r = 0; r < n; ++r) out.rowPointers[r + 1] = out.rowPointers[r] + counts[r + 1];
  out.values.resize(entry_count);
  out.columns.resize(entry_count);
  QVector<qint32> next(n);
  for (int r = 0; r < n; ++r) next[r] = out.rowPointers[r] - 1;
  for (int k = 0; k < entry_count; ++k) {
    const int slot = next[rows[k]]++;
    out.values[slot] = values[k];
    out.columns[slot] = columns[k] + 1;
  }
}

CsrMatrix csrTranspose(const CsrMatrix& a) {
  // Adding to an empty matrix with factor 1 leaves just the transposed entries.
  return csrAdd(CsrMatrix::empty(a.order), 't', 1.0, a);
}

// An `op` other than t or T means b_in is used as it is.
CsrMatrix csrAdd(const CsrMatrix& a, char op, double beta, const CsrMatrix& b_in) {
  CsrMatrix b_t;
  if (op == 't' || op == 'T') {
    // The transpose by a counting pass over the columns; rows come out in column order.
    const int n = b_in.order;
    QVector<double> values;
    QVector<qint32> rows;
    QVector<qint32> columns;
    for (int row = 0; row < n; ++row) {
      for (int k = b_in.rowPointers[row] - 1; k < b_in.rowPointers[row + 1] - 1; ++k) {
        rows.append(b_in.columns[k] - 1);
        columns.append(row);
        values.append(b_in.values[k]);
      }
    }
    // Starting from an empty matrix gives b_t valid row pointers even when b_in has no entries and
    // the next call does nothing.
    b_t = CsrMatrix::empty(n);
    csrFromCoordinate(values, rows, columns, n, n, values.size(), b_t);
  }
  const CsrMatrix& b = (op == 't' || op == 'T') ? b_t : b_in;
  const int n = std::max(a.order, b.order);
  CsrMatrix c = CsrMatrix::empty(n);
  c.rowPointers.resize(n + 1);
  c.rowPointers[0] = 1;
  for (int row = 0; row < n; ++row) {
    // The orders may differ: rows beyond the smaller matrix count as empty.
    const SortedRow ra = row < a.order ? sortedRow(a, row) : SortedRow();
    const SortedRow rb = row < b.order ? sortedRow(b, row) : SortedRow();
    int i = 0;
    int j = 0;
    // Two-way merge. Columns 1, 3 of A and 3, 4 of B with beta = 2 give columns 1, 3, 4 with the
    // values a, a + 2b and 2b. The size tests come before the column comparisons so that an
    // exhausted row is not indexed.
    while (i < ra.columns.size() || j < rb.columns.size()) {
      if (j >= rb.columns.size() || (i < ra.columns.size() && ra.columns[i] < rb.columns[j])) {
        c.columns.append(ra.columns[i]);
        c.values.append(ra.values[i++]);
      } else if (i >= ra.columns.size() || rb.columns[j] < ra.columns[i]) {
        c.columns.append(rb.columns[j]);
        c.values.append(beta * rb.values[j++]);
      } else {
        c.columns.append(ra.columns[i]);
        c.values.append(ra.values[i++] + beta * rb.values[j++]);
      }
    }
    // Set even when the row got nothing, since the next row begins here.
    c.rowPointers[row + 1] = c.values.size() + 1;
  }
  return c;
}

CsrMatrix csrElementProduct(const CsrMatrix& a, const CsrMatrix& b) {
  const int n = std::max(a.order, b.order);
  CsrMatrix c = CsrMatrix::empty(n);
  for (int row = 0; row < n; ++row) {
    const SortedRow ra = row < a.order ? sortedRow(a, row) : SortedRow();
    const SortedRow rb = row < b.order ? sortedRow(b, row) : SortedRow();
    // Both rows ascend, so j never moves back: columns 1, 3, 5 against 3, 4, 5 leave 3 and 5.
    int j = 0;
    for (int i = 0; i < ra.columns.size(); ++i) {
      while (j < rb.columns.size() && rb.columns[j] < ra.columns[i]) ++j;
      if (j < rb.columns.size() && rb.columns[j] == ra.columns[i]) {
        c.columns.append(ra.columns[i]);
        c.values.append(ra.values[i] * rb.values[j]);
        ++j;
      }
    }
    c.rowPointers[row + 1] = c.values.size() + 1;
  }
  return c;
}

// A stored NaN fails either comparison, so both keep operations drop it.
void csrKeepGreater(CsrMatrix& matrix, double threshold) {
  keepEntries(matrix, [threshold](double v) { return v > threshold; });
}

void csrKeepLess(CsrMatrix& matrix, double threshold) {
  keepEntries(matrix, [threshold](double v) { return v < threshold; });
}

// A result of 0 does not tell a stored zero from an absent entry or a row out of range.
double csrGetValue(const CsrMatrix& matrix, int row, int column) {
  if (row < 0 || row >= matrix.order)
    return 0.0;
  for (int k = matrix.rowPointers[row] - 1; k < matrix.rowPointers[row + 1] - 1; ++k) {
    if (matrix.columns[k] - 1 == column)
      return matrix.values[k];
    if (matrix.columns[k] - 1 > column)
      break;
  }
  return 0.0;
}

void csrSetValue(CsrMatrix& matrix, int row, int column, double value) {
  if (row < 0 || row >= matrix.order)
    return;
  // Scans the whole row without an early stop, so the columns need not be ascending here.
  for (int k = matrix.rowPointers[row] - 1; k < matrix.rowPointers[row + 1] - 1; ++k) {
    if (matrix.columns[k] - 1 == column) {
      matrix.values[k] = value;
      return;
    }
  }
}

int csrFindGreater(const CsrMatrix& matrix, int row_count, double threshold, QVector<qint32>* rows,
                   QVector<qint32>* columns, QVector<double>* values) {
  return findEntries(
      matrix, row_count, [threshold](double v) { return v > threshold; }, rows, columns, values);
}

// A NaN value differs from any threshold and is therefore found here, but not by csrFindGreater.
int csrFindNotEqual(const CsrMatrix& matrix, int row_count, double threshold, QVector<qint32>* rows,
                    QVector<qint32>* columns, QVector<double>* values) {
  return findEntries(
      matrix, row_count, [threshold](double v) { return v != threshold; }, rows, columns, values);
}

// The comparison is exact, without a tolerance.
int csrFindEqual(const CsrMatrix& matrix, double value, QVector<qint32>& rows,
                 QVector<qint32>& columns) {
  return findEntries(
      matrix, matrix.order, [value](double v) { return v == value; }, &rows, &columns, nullptr);
}

int csrFindGreaterPairs(const CsrMatrix& matrix, int row_count, int threshold,
                        QVector<qint32>* rows, QVector<qint32>* columns) {
  // The integer threshold is compared as a double, so 1.5 exceeds a threshold of 1.
  return findEntries(
      matrix, row_count, [threshold](double v) { return v > threshold; }, rows, columns, nullptr);
}

void csrColumnSums(const CsrMatrix& matrix, QVector<double>& out) {
  // Transposing turns each column into a contiguous row that can be summed in one run.
  const CsrMatrix t = csrTranspose(matrix);
  for (int column = 0; column < matrix.order; ++column) {
    double sum = 0.0;
    for (int k = t.rowPointers[column] - 1; k < t.rowPointers[column + 1] - 1; ++k)
      sum += t.values[k];
    out.append(sum);
  }
}

void csrColumnMax(const CsrMatrix& matrix, char op, QVector<double>& out) {
  const bool by_row = op == 't' || op == 'T';
  // Starting from 0 makes a column or row with negative values alone, or with none, yield 0.
  QVector<double> largest(matrix.order, 0.0);
  for (int row = 0; row < matrix.order; ++row) {
    for (int k = matrix.rowPointers[row] - 1; k < matrix.rowPointers[row + 1] - 1; ++k) {
      double& slot = largest[by_row ? row : matrix.columns[k] - 1];
      slot = std::max(slot, matrix.values[k]);
    }
  }
  // For a QVector this appends the list to `out`; it does not add element by element.
  out += largest;
}

// `edges` holds 7 numbers per edge, one edge after another, and row_a and row_b count from 0: row
// 5 of edge 2 is at index 19.
void edgeRowsAsInt(const QVector<double>& edges, int row_a, int row_b,
                   const QVector<qint32>& edge_list, QVector<qint32>& out_a,
                   QVector<qint32>& out_b) {
  auto take = [&](int edge) {
    out_a.append(qint32(std::trunc(edges[7 * edge + row_a])));
    out_b.append(qint32(std::trunc(edges[7 * edge + row_b])));
  };
  // An empty list selects all edges, so a caller whose selection came out empty has to skip the
  // call.
  if (edge_list.isEmpty()) {
    for (int edge = 0; edge < edges.size() / 7; ++edge) take(edge);
  } else {
    for (const qint32 edge : edge_list) take(edge);
  }
}

void triangleRowTriples(const QVector<qint32>& matrix, int rows, int code1, int code2,
                        const QVector<qint32>& column_list, QVector<qint32>& out1,
                        QVector<qint32>& out2) {
  // Splits a code into 0-based rows: 123 gives 0, 1, 2 and 231 gives 1, 2, 0. A digit 0 would
  // become row -1, so digits run from 1 to `rows`, at most 9.
  const int digits1[3] = {code1 / 100 - 1, code1 / 10 % 10 - 1, code1 % 10 - 1};
  const int digits2[3] = {code2 / 100 - 1, code2 / 10 % 10 - 1, code2 % 10 - 1};
  auto take = [&](int column) {
    for (int d = 0; d < 3; ++d) {
      out1.append(matrix[rows * column + digits1[d]]);
      out2.append(matrix[rows * column + digits2[d]]);
    }
  };
  if (column_list.isEmpty()) {
    // `rows` must not be 0 here, as it divides the size to get the number of columns.
    for (int column = 0; column < matrix.size() / rows; ++column) take(column);
  } else {
    for (const qint32 column : column_list) take(column);
  }
}

}  // namespace Mesh
}  // namespace Core
