#pragma once
// The exportable data of one plot item: its title and its columns with one header each.

#include <QString>
#include <QVector>

struct ItemExportData {
  QVector<QVector<double>> columns;
  QVector<QString> headers;
  QString title;

  // Every line break in the title and in the headers becomes a blank (one CSV line each).
  void replaceLineBreaks();
};
