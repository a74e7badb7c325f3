/*
 * Turns the plot data stored in a file model's rows into a checker for new networks and into tool
 * tip text, both read through one row lookup that yields null for an empty row. The checker's sets
 * are filled at the call, so they do not follow rows added afterwards. The warning takes finished
 * lines and does not touch the model.
 */
#include "plugins/common_plot/plot_tool_inputs.h"

#include "libraries/support_widgets/modal_questions.h"
#include "plugins/common_plot/component_plot_file_model.h"

#include <QCoreApplication>
#include <QSet>

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("PlotToolInputs", text);
}

ComponentPlotDataPtr rowData(const QStandardItemModel& model, int row) {
  const QStandardItem* item = model.item(row);
  return item != nullptr
             ? item->data(ComponentPlotFileModel::kDataRole).value<ComponentPlotDataPtr>()
             : ComponentPlotDataPtr();
}

}  // namespace

PortNetworkChecker createPlotFileChecker(const QStandardItemModel& file_model) {
  QSet<QString> files, names;
  for (int row = 0; row < file_model.rowCount(); ++row) {
    const ComponentPlotDataPtr data = rowData(file_model, row);
    if (!data || !data->getSourcePortNetwork())
      continue;
    const QString file = data->getSourcePortNetwork()->getMatrixFile();
    if (!file.isEmpty())
      files.insert(file);
    // Inserted even when the matrix file is empty, so a network without a file still claims its
    // name.
    names.insert(data->getName());
  }
  return PortNetworkChecker(files, names, 0);
}

QString plotFileListToolTip(const QStandardItemModel& file_model) {
  QStringList names;
  for (int row = 0; row < file_model.rowCount(); ++row) {
    const ComponentPlotDataPtr data = rowData(file_model, row);
    // A row without data adds an empty line, so "none" is left to a model with no rows.
    names.append(data ? data->getName() : QString());
  }
  return names.isEmpty() ? tr("Matrices: none")
                         : tr("Matrices:\n") + names.join(QStringLiteral("\n"));
}

void showRefusedMatrices(QWidget* parent, const QStringList& lines) {
  if (lines.isEmpty())
    return;
  modalQuestions().warning(
      parent, tr("Couldn't Add Some Matrices"),
      tr("The following matrices could not be loaded:\n") + lines.join(QStringLiteral("\n")),
      QMessageBox::Close);
}
