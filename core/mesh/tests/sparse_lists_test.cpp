// The sparse side matrices and index lists the mesher's set operations are built from.

#include "core/mesh/csr_matrix.h"
#include "core/mesh/index_lists.h"

#include <gtest/gtest.h>

namespace {

using namespace Core::Mesh;

CsrMatrix matrix(int n, const QVector<qint32>& rows, const QVector<qint32>& columns,
                 const QVector<double>& values) {
  CsrMatrix m = CsrMatrix::empty(n);
  csrFromCoordinate(values, rows, columns, n, n, values.size(), m);
  return m;
}

TEST(MeshIndexLists, SearchesSignsAndSorts) {
  QVector<qint32> out;
  findLessReal({1.0, 2.0, 3.0}, 2.0, out);
  EXPECT_EQ(out, QVector<qint32>({0}));
  out.clear();
  findLessOrEqualReal({1.0, 2.0, 3.0}, 2.0, out);
  EXPECT_EQ(out, QVector<qint32>({0, 1}));
  findGreater({}, 0, out);  // an empty list appends nothing
  EXPECT_EQ(out, QVector<qint32>({0, 1}));
  out.clear();
  findNotEqualReal({0, 3, 0, -1}, 0.0, out);
  EXPECT_EQ(out, QVector<qint32>({1, 3}));

  QVector<double> reals{2.0, 1.0, 2.0};
  QVector<qint32> permutation{7};
  sortRealWithPermutation(reals, permutation);
  EXPECT_EQ(reals, QVector<double>({1.0, 2.0, 2.0}));
  EXPECT_EQ(permutation, QVector<qint32>({7, 1, 0, 2}));
  QVector<qint32> ints{5, 3, 5, 1};
  EXPECT_EQ(sortWithPositions(ints), QVector<qint32>({3, 1, 0, 2}));
  EXPECT_EQ(ints, QVector<qint32>({1, 3, 5, 5}));
  EXPECT_EQ(signOfInt(-4), -1);
  EXPECT_EQ(signOfInt(0), 0);
  EXPECT_EQ(signOfValues({-2.5, 0.0, 3.0}), QVector<double>({-1.0, 0.0, 1.0}));
}

TEST(MeshCsrMatrix, SumsProductsAndKeeps) {
  // A = [[0 2 1] [0 0 0] [4 0 0]] stored out of column order in row 0.
  const CsrMatrix a = matrix(3, {0, 0, 2}, {2, 1, 0}, {1.0, 2.0, 4.0});
  EXPECT_EQ(a.columns, QVector<qint32>({3, 2, 1}));  // input order kept within a row
  // The look-up stops at the first larger column: column 3, stored first, hides column 2
  // until a sum has put the row in column order.
  EXPECT_EQ(csrGetValue(a, 0, 1), 0.0);
  EXPECT_EQ(csrGetValue(csrAdd(a, 'n', 0.0, a), 0, 1), 2.0);
  EXPECT_EQ(csrGetValue(a, 1, 1), 0.0);  // absent

  // A - A keeps its zero entries until a keep removes them.
  CsrMatrix zero = csrAdd(a, 'n', -1.0, a);
  EXPECT_EQ(zero.entryCount(), 3);
  EXPECT_EQ(zero.columns, QVector<qint32>({2, 3, 1}));  // rows now in column order
  csrKeepGreater(zero, 0.0);
  EXPECT_EQ(zero.entryCount(), 0);

  const CsrMatrix t = csrTranspose(a);
  EXPECT_EQ(csrGetValue(t, 1, 0), 2.0);
  EXPECT_EQ(csrGetValue(t, 0, 2), 4.0);
  const CsrMatrix sym = csrAdd(a, 't', 1.0, a);
  EXPECT_EQ(csrGetValue(sym, 0, 2), 5.0);
  EXPECT_EQ(csrGetValue(sym, 2, 0), 5.0);

  const CsrMatrix disjoint = matrix(3, {1}, {1}, {9.0});
  EXPECT_EQ(csrElementProduct(a, disjoint).entryCount(), 0);
  const CsrMatrix product = csrElementProduct(a, sym);
  EXPECT_EQ(product.entryCount(), 3);
  EXPECT_EQ(csrGetValue(product, 0, 2), 5.0);

  CsrMatrix less = a;
  csrKeepLess(less, 0.5);
  EXPECT_EQ(less.entryCount(), 0);

  QVector<qint32> rows;
  QVector<qint32> columns;
  QVector<double> values;
  EXPECT_EQ(csrFindGreater(a, 3, 1.5, &rows, &columns, &values), 2);
  EXPECT_EQ(rows, QVector<qint32>({0, 2}));
  EXPECT_EQ(columns, QVector<qint32>({1, 0}));
  QVector<double> sums;
  csrColumnSums(a, sums);
  EXPECT_EQ(sums, QVector<double>({4.0, 2.0, 1.0}));

  // No entries: the output is left as it was.
  CsrMatrix untouched = a;
  csrFromCoordinate({}, {}, {}, 3, 3, 0, untouched);
  EXPECT_EQ(untouched.entryCount(), 3);
}

TEST(MeshCsrMatrix, MeshArrayExtraction) {
  const QVector<qint32> triangles{0, 1, 2, 5, 2, 1, 3, 6};
  QVector<qint32> starts;
  QVector<qint32> ends;
  triangleRowTriples(triangles, 4, 123, 231, {1}, starts, ends);
  EXPECT_EQ(starts, QVector<qint32>({2, 1, 3}));
  EXPECT_EQ(ends, QVector<qint32>({1, 3, 2}));
  const QVector<double> edges{0, 1.9, 0, 1, 0, 1, 0, 1, 2, 0, 1, 0, 1, 0};
  QVector<qint32> a;
  QVector<qint32> b;
  edgeRowsAsInt(edges, 1, 0, {}, a, b);
  EXPECT_EQ(a, QVector<qint32>({1, 2}));
  EXPECT_EQ(b, QVector<qint32>({0, 1}));
}

}  // namespace
