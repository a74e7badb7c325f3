#pragma once
// The files the Component Plot tool reads into plot data: Touchstone files become data bound to
// their network, CSV files of curves become free curves. A CSV file's layout (x once or before
// every y column, delimiter, enclosure) is asked per file; the question can be answered by a
// test instead of the dialog.

#include "libraries/support/csv.h"
#include "plugins/common_plot/public/component_plot_data.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// How one CSV file is laid out.
struct CsvImportChoice {
  bool x_data_repeated = true;  // x before every y column, else once in the first column
  char delimiter = ',';
  char enclosure = '"';
};

// Asks the layout of the CSV file; false when the user cancels.
using CsvImportQuestion =
    std::function<bool(const QString& path, QWidget* parent, CsvImportChoice* choice)>;
// Installs the question (empty: the CSV import dialog) and returns the previous one.
CsvImportQuestion installCsvImportQuestion(CsvImportQuestion question);

// Asks for the files to plot (Touchstone and CSV), starting in the folder stored under the
// key, and remembers the folder of the first chosen file. Empty when cancelled.
QStringList chooseDataFiles(const QPointer<QWidget>& parent, const QString& settings_key);

// Reads the CSV file into columns with the given delimiter and enclosure. Returns
// "Cannot load CSV file \"<path>\": <reason>" on failure, leaving the columns unchanged.
QString loadCsvColumns(const QString& path, CsvTable& columns, char delimiter, char enclosure);

// The curves of parsed CSV columns. A first cell that is text names the curves from the first
// row; without it they are "Curve <n>". In repeated mode columns pair up as x, y and a row
// where both are not numbers is dropped; text cells count as NaN.
QList<CustomComponent> csvColumnsToCurves(const CsvTable& columns, bool x_data_repeated);

// Asks for files and loads each: CSV through its layout question, Touchstone files into new
// networks, anything else refused. Reports progress and what was loaded to the output pane,
// and every file that failed in one message box at the end, paths in ascending order.
QList<ComponentPlotDataPtr> loadPlotDataFiles(const QPointer<QWidget>& parent,
                                              const QString& settings_key);
// The loading part of loadPlotDataFiles for paths already chosen.
QList<ComponentPlotDataPtr> loadPlotDataFilePaths(const QStringList& paths,
                                                  const QPointer<QWidget>& parent);
