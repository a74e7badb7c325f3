#pragma once
// The square check-box grids that choose the matrix elements a wizard plot shows: port labels
// along the top (row 0) and the left side (column 0), one box per element. boxes[c][r] is the
// box of grid column c + 1 and grid row r + 1.

#include <QVector>

class QCheckBox;
class QGridLayout;
class QLabel;
class QWidget;

// Fills the layout with n column labels, n row labels ("S1" .. "Sn") and n x n empty boxes,
// all children of `parent`.
void createComponentGrid(int n, QWidget* parent, QGridLayout* layout, QVector<QLabel*>& row_labels,
                         QVector<QLabel*>& column_labels, QVector<QVector<QCheckBox*>>& boxes);

// Shows the first `ports` rows and columns and hides the rest; labels them 1 .. N
// (single-ended) or D1 .. DN/2, C1 .. CN/2 (mixed mode). Check states stay.
void arrangeComponentGrid(int ports, const QVector<QLabel*>& row_labels,
                          const QVector<QLabel*>& column_labels,
                          const QVector<QVector<QCheckBox*>>& boxes, bool single_ended);
