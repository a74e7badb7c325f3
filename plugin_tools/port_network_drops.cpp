#include "plugin_tools/port_network_drops.h"

#include "libraries/support/errors.h"
#include "libraries/support_widgets/modal_questions.h"
#include "plugin_tools/port_network_tools.h"
#include "plugin_tools/touchstone_file_dialogs.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QStringList>

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("PortNetworkDrops", text);
}

}  // namespace

QString portNetworkRefusalLines(const QList<QPair<PortNetworkPtr, QString>>& refused) {
  QStringList lines;
  for (const auto& failure : refused)
    lines.append(QStringLiteral("%1: %2").arg(failure.first->getName(), failure.second));
  return lines.join(QLatin1Char('\n'));
}

bool acceptPortNetworkDrop(const QMimeData* data, bool perform, const QPointer<QWidget>& parent,
                           const std::function<PortNetworkChecker()>& make_checker,
                           const std::function<void(const QList<PortNetworkPtr>&)>& add) {
  if (data == nullptr)
    return false;
  if (data->hasUrls()) {
    const QStringList paths = touchstoneFilesOfUrls(data);
    if (perform && !paths.isEmpty())
      add(loadTouchstoneFiles(paths, parent, make_checker()));
    return !paths.isEmpty();
  }
  if (!data->hasFormat(QString::fromLatin1(kPortNetworkBlocksMimeType)))
    return false;
  QList<QPair<PortNetworkPtr, QString>> refused;
  const QList<PortNetworkPtr> accepted =
      make_checker().checkAll(decodePortNetworkBlocksMimeData(data), refused);
  if (perform) {
    add(accepted);
    if (!refused.isEmpty())
      modalQuestions().messageBox(
          QMessageBox::Warning, parent, tr("Couldn't Add Some Matrices"),
          tr("The following matrices could not be loaded:\n") + portNetworkRefusalLines(refused),
          QMessageBox::Close, QMessageBox::NoButton);
  }
  return !accepted.isEmpty() || !refused.isEmpty();
}

void handOverPortNetwork(int action, const PortNetworkPtr& block, const QPointer<QWidget>& parent,
                         const std::function<QString(const PortNetworkPtr&)>& add) {
  if (!PELZO_SOFT_ASSERT(block))
    return;
  if (action != 0) {
    PELZO_SOFT_ASSERT(0);
    return;
  }
  const QString error = add(block);
  if (!error.isEmpty())
    modalQuestions().messageBox(QMessageBox::Critical, parent, tr("Error Adding Matrix"), error,
                                QMessageBox::Close, QMessageBox::NoButton);
}
