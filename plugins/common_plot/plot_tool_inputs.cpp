#include "plugins/common_plot/plot_tool_inputs.h"

#include "libraries/support_widgets/modal_questions.h"
#include "plugin_tools/port_network_tools.h"
#include "plugin_tools/touchstone_file_dialogs.h"
#include "plugins/common_plot/component_plot_file_model.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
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
    names.insert(data->getName());
  }
  return PortNetworkChecker(files, names, 0);
}

QString plotFileListToolTip(const QStandardItemModel& file_model) {
  QStringList names;
  for (int row = 0; row < file_model.rowCount(); ++row) {
    const ComponentPlotDataPtr data = rowData(file_model, row);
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

bool acceptPlotToolDrop(QDropEvent* event, bool perform, const QPointer<QWidget>& page,
                        const std::function<PortNetworkChecker()>& checker,
                        const std::function<void(const QList<PortNetworkPtr>&)>& add) {
  if (event == nullptr || event->mimeData() == nullptr)
    return false;
  const QMimeData* mime = event->mimeData();
  if (mime->hasUrls()) {
    const QStringList paths = touchstoneFilesOfUrls(mime);
    if (paths.isEmpty())
      return false;
    if (perform)
      add(loadTouchstoneFiles(paths, page, checker()));
    return true;
  }
  if (!mime->hasFormat(QStringLiteral("application/x-pelzo-blocks")))
    return false;
  QList<QPair<PortNetworkPtr, QString>> refused;
  const QList<PortNetworkPtr> accepted =
      checker().checkAll(decodePortNetworkBlocksMimeData(mime), refused);
  if (accepted.isEmpty() && refused.isEmpty())
    return false;
  if (perform) {
    if (!accepted.isEmpty())
      add(accepted);
    QStringList lines;
    for (const auto& failure : refused)
      lines.append(QStringLiteral("%1: %2").arg(failure.first->getName(), failure.second));
    showRefusedMatrices(page.data(), lines);
  }
  return true;
}
