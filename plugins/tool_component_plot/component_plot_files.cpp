/*
 * Turns paths into plot data. The chooser supplies the paths, and the loader picks a reader for a
 * path by its extension: CSV bytes are parsed to columns and then to curves, a Touchstone file
 * goes into a new network. Errors travel as strings, empty meaning success, and are collected
 * until the loop ends, so one bad file does not stop the rest. The CSV layout question passes
 * through one replaceable function shared by the whole program; while it is empty, the import
 * dialog asks.
 */
#include "plugins/tool_component_plot/component_plot_files.h"

#include "libraries/support/app_settings.h"
#include "libraries/support/log.h"
#include "libraries/support/progress_relay.h"
#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "plugin_tools/csv_import_dialog.h"
#include "plugin_tools/port_network_tools.h"
#include "plugin_tools/touchstone_file_dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>

#include <cmath>
#include <limits>

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("ComponentPlotFiles", text);
}

// The choice is written after acceptance, so a cancelled dialog leaves the caller's values as they
// were.
bool askWithDialog(const QString& path, QWidget* parent, CsvImportChoice* choice) {
  CsvImportDialog dialog(path, parent);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  choice->x_data_repeated = dialog.isXDataRepeated();
  choice->delimiter = dialog.columnDelimiter();
  choice->enclosure = dialog.textEnclosure();
  return true;
}

CsvImportQuestion& csvImportQuestion() {
  static CsvImportQuestion question;
  return question;
}

bool askCsvImport(const QString& path, QWidget* parent, CsvImportChoice* choice) {
  const CsvImportQuestion& question = csvImportQuestion();
  return question ? question(path, parent, choice) : askWithDialog(path, parent, choice);
}

// A cell's number; text and empty cells read as NaN, so a quoted number is not a number.
double cellValue(const QVector<QVariant>& column, int row) {
  // Rows outside the column give NaN as well, which lets a loop over a long x column read a
  // shorter or empty y column.
  if (row < 0 || row >= column.size() || column[row].type() != QVariant::Double)
    return std::numeric_limits<double>::quiet_NaN();
  return column[row].toDouble();
}

// A header-only or empty column gives an empty list. The max keeps the reserve size from going
// negative, as with 0 cells and first_row 1.
QVector<double> columnValues(const QVector<QVariant>& column, int first_row) {
  QVector<double> values;
  values.reserve(std::max(0, column.size() - first_row));
  for (int row = first_row; row < column.size(); ++row) values.append(cellValue(column, row));
  return values;
}

// A missing or empty column gives a null name. The upper bound is needed because the repeated
// layout asks for column c + 1, which may lie past the last one.
QString headerText(const CsvTable& columns, int column) {
  if (column >= columns.size() || columns[column].isEmpty())
    return QString();
  return QString::fromUtf8(columns[column][0].toByteArray());
}

// CSV x values are taken as hertz. Value type 4 is also what plotInfoData gives curves that are
// not on the right axis.
CustomComponent csvCurve(const QString& name, QVector<double> x, QVector<double> y) {
  CustomComponent curve;
  curve.name = name;
  curve.prefix_with_data_name = true;
  curve.x_values = std::move(x);
  curve.frequency_unit = 0;  // hertz
  curve.x_is_frequency = true;
  curve.y_values = std::move(y);
  curve.suppress_value_axis_titles = false;
  curve.value_type = 4;
  return curve;
}

QWidget* boxParent(const QPointer<QWidget>& parent) {
  return parent.isNull() ? nullptr : parent.data();
}

}  // namespace

CsvImportQuestion installCsvImportQuestion(CsvImportQuestion question) {
  // The returned function can be installed again to restore the earlier state, an empty one
  // included.
  CsvImportQuestion previous = std::move(csvImportQuestion());
  csvImportQuestion() = std::move(question);
  return previous;
}

QStringList chooseDataFiles(const QPointer<QWidget>& parent, const QString& settings_key) {
  const QString start = openDialogStartFolder(settings_key);
  const QString data_filter =
      tr("%1 Files").arg(QStringList({tr("TouchStone"), tr("CSV")}).join(QStringLiteral(", "))) +
      QStringLiteral(" (%1)").arg(QStringLiteral("*.s?*p *.csv"));
  const QString filters =
      data_filter + QStringLiteral(";;") + tr("All Files") + QStringLiteral(" (*)");
  QString selected = data_filter;
  const QStringList paths = modalQuestions().getOpenFileNames(
      boxParent(parent), tr("Choose Files"), start, filters, &selected, QFileDialog::Options());
  if (!paths.isEmpty())
    AppSettings::setValue(settings_key, QFileInfo(paths.first()).absolutePath());
  return paths;
}

QString loadCsvColumns(const QString& path, CsvTable& columns, char delimiter, char enclosure) {
  // Both parts in one arg() call, so a "%2" in the path is not taken for the reason.
  const auto failure = [&path](const QString& reason) {
    return tr("Cannot load CSV file \"%1\": %2").arg(QDir::toNativeSeparators(path), reason);
  };
  QByteArray content;
  const QString read_error = readFileContents(path, content);
  if (!read_error.isEmpty())
    return failure(read_error);
  const QString parse_error = parseCsv(content, columns, delimiter, enclosure);
  if (!parse_error.isEmpty())
    return failure(parse_error);
  return QString();
}

QList<CustomComponent> csvColumnsToCurves(const CsvTable& columns, bool x_data_repeated) {
  QList<CustomComponent> curves;
  if (columns.isEmpty())
    return curves;
  const QVariant& first = columns[0].isEmpty() ? QVariant() : columns[0][0];
  // An empty first cell is not a header, so row 0 then counts as data. With the text "f" in the
  // first cell, first_row is 1 and the names come from row 0.
  const bool has_header = first.type() == QVariant::ByteArray && !first.toByteArray().isEmpty();
  const int first_row = has_header ? 1 : 0;
  const int column_count = columns.size();
  if (!x_data_repeated) {
    // Here x is shared and no rows are dropped. Three columns give two curves, from columns 1 and
    // 2; a single column gives none.
    const QVector<double> x = columnValues(columns[0], first_row);
    for (int c = 1; c < column_count; ++c) {
      const QString name = has_header ? headerText(columns, c) : QStringLiteral("Curve %1").arg(c);
      curves.append(csvCurve(name, x, columnValues(columns[c], first_row)));
    }
    return curves;
  }
  for (int c = 0; c < column_count; c += 2) {
    const QString name =
        has_header ? headerText(columns, c + 1) : QStringLiteral("Curve %1").arg(c / 2 + 1);
    static const QVector<QVariant> kNoColumn;
    const QVector<QVariant>& x_column = columns[c];
    // With an odd count the last x column has no partner: of 5 columns, c = 4 pairs with kNoColumn
    // and its y values are all NaN.
    const QVector<QVariant>& y_column = c + 1 < column_count ? columns[c + 1] : kNoColumn;
    QVector<double> x, y;
    for (int row = first_row; row < x_column.size(); ++row) {
      const double xv = cellValue(x_column, row);
      const double yv = cellValue(y_column, row);
      // One number is enough to keep the row, so x = 3 beside a text cell stays as (3, NaN). Blank
      // rows go, such as those below a pair that is shorter than the others.
      if (std::isnan(xv) && std::isnan(yv))
        continue;
      x.append(xv);
      y.append(yv);
    }
    curves.append(csvCurve(name, std::move(x), std::move(y)));
  }
  return curves;
}

QList<ComponentPlotDataPtr> loadPlotDataFiles(const QPointer<QWidget>& parent,
                                              const QString& settings_key) {
  return loadPlotDataFilePaths(chooseDataFiles(parent, settings_key), parent);
}

QList<ComponentPlotDataPtr> loadPlotDataFilePaths(const QStringList& paths,
                                                  const QPointer<QWidget>& parent) {
  QList<ComponentPlotDataPtr> loaded;
  if (paths.isEmpty())
    return loaded;
  const QString progress_text = QStringLiteral("%p%");
  QMap<QString, QString> failures;
  const int n = paths.size();
  for (int i = 0; i < n; ++i) {
    const QString& path = paths[i];
    setGlobalProgress(ProgressState::Value, double(i + 1) / double(n + 1), true, progress_text);
    // Pending events are handled so that the progress can repaint. Other handlers may run here too
    // and the parent may be gone afterwards, which is why it is held as a QPointer and resolved
    // anew for each dialog.
    QCoreApplication::processEvents();
    auto data = ComponentPlotDataPtr::create();
    QString error;
    if (path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
      CsvImportChoice choice;
      // Cancelling skips this file alone and is not recorded as a failure.
      if (!askCsvImport(path, boxParent(parent), &choice))
        continue;
      // The wait cursor starts after the question, so the dialog keeps the normal cursor.
      OverrideCursorGuard cursor;
      CsvTable columns;
      error = loadCsvColumns(path, columns, choice.delimiter, choice.enclosure);
      data->setName(QFileInfo(path).fileName());
      if (error.isEmpty())
        data->setCustomComponents(csvColumnsToCurves(columns, choice.x_data_repeated));
    } else if (hasTouchstoneExtension(path)) {
      PortNetworkPtr pn(new Core::PortNetwork());
      OverrideCursorGuard cursor;
      error = pn->loadMatrixFromTouchstone(path);
      data->setSourcePortNetwork(pn);
    } else {
      error = tr("This file format is not supported.");
    }
    if (!error.isEmpty()) {
      failures[path] = error;
      continue;
    }
    loaded.append(data);
    emitMessageOutput(MessageLevel::Info,
                      tr("Loaded file: \"%1\".").arg(QDir::toNativeSeparators(path)));
    if (const PortNetworkPtr pn = data->getSourcePortNetwork())
      emitMessageOutput(MessageLevel::Info, tr("Data loaded: %1").arg(pn->getDescription()));
  }
  // Skipped and failed files use continue, so the loop always ends here; without this call the
  // progress display would stay at its last value.
  setGlobalProgress(ProgressState::Stopped, 0.0, true, progress_text);
  showFileLoadFailures(parent, failures, !loaded.isEmpty());
  return loaded;
}
