#pragma once
// Square sparse matrices in compressed rows over mesh points: entry (i, j) stands for the
// directed side from point i to point j. Column numbers and row pointers count from 1; rows,
// columns and positions that the operations take or return count from 0. Entries keep the order
// in which they were stored within a row; after a sum or an element-wise product every row is in
// ascending column order, so a walk visits entries by ascending start point, then end point.
// Entries whose values sum to 0 stay stored until a keep operation removes them.

#include <QVector>

namespace Core {
namespace Mesh {

struct CsrMatrix {
  int order = 0;
  QVector<double> values;
  QVector<qint32> columns;      // from 1
  QVector<qint32> rowPointers;  // order + 1 of them, from 1

  int entryCount() const { return rowPointers.isEmpty() ? 0 : rowPointers.back() - 1; }
  // An order-n matrix without entries.
  static CsrMatrix empty(int n);
};

// The matrix of order max(row_count, column_count) of the first `entry_count` coordinate
// triplets (rows and columns from 0), entries in input order within a row. Callers never pass
// two entries at one position. With an entry count of 0 `out` is left untouched.
void csrFromCoordinate(const QVector<double>& values, const QVector<qint32>& rows,
                       const QVector<qint32>& columns, int row_count, int column_count,
                       int entry_count, CsrMatrix& out);

// A + beta * op(B), op(B) = B for 'n' and its transpose for 't'; rows in column order.
CsrMatrix csrAdd(const CsrMatrix& a, char op, double beta, const CsrMatrix& b);
CsrMatrix csrTranspose(const CsrMatrix& a);
// The element-wise product: one entry per position both hold, rows in column order.
CsrMatrix csrElementProduct(const CsrMatrix& a, const CsrMatrix& b);
// Keep only the entries strictly greater (less) than the threshold, in stored order.
void csrKeepGreater(CsrMatrix& matrix, double threshold);
void csrKeepLess(CsrMatrix& matrix, double threshold);

// The value at (row, column), 0 when absent; the scan of the row stops at the first column
// above the one sought.
double csrGetValue(const CsrMatrix& matrix, int row, int column);
// Overwrites an existing entry; an absent one is left absent.
void csrSetValue(CsrMatrix& matrix, int row, int column, double value);

// Walk rows 0 to row_count - 1 in stored order; each entry whose value is greater than (not
// equal to) the threshold appends its row, column and value to the outputs given. Returns how
// many there were.
int csrFindGreater(const CsrMatrix& matrix, int row_count, double threshold,
                   QVector<qint32>* rows = nullptr, QVector<qint32>* columns = nullptr,
                   QVector<double>* values = nullptr);
int csrFindNotEqual(const CsrMatrix& matrix, int row_count, double threshold,
                    QVector<qint32>* rows = nullptr, QVector<qint32>* columns = nullptr,
                    QVector<double>* values = nullptr);
// Rows and columns of every entry equal to `value`; returns their count.
int csrFindEqual(const CsrMatrix& matrix, double value, QVector<qint32>& rows,
                 QVector<qint32>& columns);
// As csrFindGreater with an integer threshold, positions only.
int csrFindGreaterPairs(const CsrMatrix& matrix, int row_count, int threshold,
                        QVector<qint32>* rows = nullptr, QVector<qint32>* columns = nullptr);
// Appends, for each column 0 to order - 1, the sum of its values (0 for an empty column).
void csrColumnSums(const CsrMatrix& matrix, QVector<double>& out);
// Appends, for each column ('n') or each row ('t'), the largest of 0 and its values.
void csrColumnMax(const CsrMatrix& matrix, char op, QVector<double>& out);

// For each listed edge (every edge when the list is empty): rows a and b of its column,
// truncated toward zero, appended to out_a and out_b.
void edgeRowsAsInt(const QVector<double>& edges, int row_a, int row_b,
                   const QVector<qint32>& edge_list, QVector<qint32>& out_a,
                   QVector<qint32>& out_b);
// For each listed column of a matrix of `rows` rows (every column when the list is empty): the
// three rows named by the digits of code1 (hundreds, tens, units; counted from 1) appended to
// out1 and those of code2 to out2. On the triangles with codes 123 and 231 these are the start
// and end points of the sides corner 1 to 2, 2 to 3 and 3 to 1.
void triangleRowTriples(const QVector<qint32>& matrix, int rows, int code1, int code2,
                        const QVector<qint32>& column_list, QVector<qint32>& out1,
                        QVector<qint32>& out2);

}  // namespace Mesh
}  // namespace Core
