/*
 * Lays out a square grid of labelled check boxes once, then adapts it to a port count by changing
 * visibility and label text alone, so arranging can show no more ports than were created.
 */
#include "plugins/tool_smart_fixture_deembedding/sfd_component_grids.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

void createComponentGrid(int n, QWidget* parent, QGridLayout* layout, QVector<QLabel*>& row_labels,
                         QVector<QLabel*>& column_labels, QVector<QVector<QCheckBox*>>& boxes) {
  boxes.resize(n);
  for (int e = 1; e <= n; ++e) {
    boxes[e - 1].resize(n);
    auto* column_label = new QLabel(QStringLiteral("S%1").arg(e), parent);
    layout->addWidget(column_label, 0, e);
    // Labels are appended while boxes is resized, so both label lists must arrive empty for label
    // e - 1 to belong to boxes[e - 1].
    column_labels.append(column_label);
    auto* row_label = new QLabel(QStringLiteral("S%1").arg(e), parent);
    layout->addWidget(row_label, e, 0);
    row_labels.append(row_label);
    for (int i = 0; i < n; ++i) {
      auto* box = new QCheckBox(parent);
      layout->addWidget(box, i + 1, e);
      boxes[e - 1][i] = box;
    }
  }
}

void arrangeComponentGrid(int ports, const QVector<QLabel*>& row_labels,
                          const QVector<QLabel*>& column_labels,
                          const QVector<QVector<QCheckBox*>>& boxes, bool single_ended) {
  // With 4 ports in mixed mode half is 2, so f = 0 .. 3 gives D1, D2, C1, C2.
  const int half = ports / 2;
  for (int f = 0; f < row_labels.size(); ++f) {
    const bool shown = f < ports;
    row_labels[f]->setVisible(shown);
    column_labels[f]->setVisible(shown);
    QString text;
    if (single_ended)
      text = QString::number(f + 1);
    else if (f < half)
      text = QStringLiteral("D%1").arg(f + 1);
    else
      text = QStringLiteral("C%1").arg(f - half + 1);
    row_labels[f]->setText(text);
    column_labels[f]->setText(text);
    for (int j = 0; j < row_labels.size(); ++j) boxes[f][j]->setVisible(shown && j < ports);
  }
}
