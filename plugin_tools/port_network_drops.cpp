/*
 * Passes dropped or handed-over networks to the tool's add callback and shows refusals in boxes.
 * One call serves both stages of a drop: with perform false it only answers whether the data would
 * be taken, with perform true it also adds. URLs are looked at before block data, so data that
 * carries both is treated as files. An event filter asks isToolPageDrop first and gives a matching
 * event to takeToolPageDrop, whose cast relies on that test.
 */
#include "plugin_tools/port_network_drops.h"

#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support_widgets/modal_questions.h"
#include "platform/error_report.h"
#include "plugin_tools/port_network_tools.h"
#include "plugin_tools/touchstone_file_dialogs.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QEvent>
#include <QMimeData>
#include <QObject>
#include <QStringList>

#include <exception>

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
    // While the drag is only entering, the file names alone decide and nothing is loaded. After
    // the drop the answer stays true even when no file could be loaded.
    if (perform && !paths.isEmpty())
      add(loadTouchstoneFiles(paths, parent, make_checker()));
    return !paths.isEmpty();
  }
  if (!data->hasFormat(QString::fromLatin1(kPortNetworkBlocksMimeType)))
    return false;
  QList<QPair<PortNetworkPtr, QString>> refused;
  // The checker is made anew for each call, so a port count fixed while the drag entered does not
  // carry over to the drop.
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
  // Blocks that are all refused still count as taken, so that the drop happens and its box can
  // give the reasons: two refused blocks leave accepted empty, yet the result is true.
  return !accepted.isEmpty() || !refused.isEmpty();
}

bool checkPortNetworkOrWarn(PortNetworkChecker checker, const PortNetworkPtr& pn, QWidget* parent) {
  // The check may fix a port count in the checker; that stays in this function's own copy.
  const QString error = checker.check(pn);
  if (error.isEmpty())
    return true;
  modalQuestions().warning(parent, tr("Could not Load Matrix"),
                           tr("The following matrix could not be loaded:\n") +
                               QStringLiteral("%1: %2").arg(pn->getName(), error),
                           QMessageBox::Close);
  return false;
}

bool acceptUncheckedBlockDrop(const QMimeData* data, bool perform, const QPointer<QWidget>& parent,
                              NetworkDropTakes takes,
                              const std::function<PortNetworkChecker()>& make_checker,
                              const std::function<void(const QList<PortNetworkPtr>&)>& add) {
  if (data == nullptr)
    return false;
  const bool one = takes == NetworkDropTakes::One;
  if (data->hasUrls()) {
    const QStringList paths = touchstoneFilesOfUrls(data);
    // Only Touchstone names are counted: a.s2p dropped with notes.txt is one path and passes for
    // One, while a.s2p with b.s2p is refused there.
    if (one ? paths.size() != 1 : paths.isEmpty())
      return false;
    if (perform) {
      const QList<PortNetworkPtr> loaded =
          loadTouchstoneFiles(paths, parent, make_checker(), QString());
      if (!loaded.isEmpty())
        add(loaded);
    }
    return true;
  }
  if (!data->hasFormat(QString::fromLatin1(kPortNetworkBlocksMimeType)))
    return false;
  const QList<PortNetworkPtr> blocks = decodePortNetworkBlocksMimeData(data);
  if (blocks.isEmpty())
    return false;
  // Unlike surplus files, surplus blocks do not refuse the drop for One.
  if (perform)
    add(one ? blocks.mid(0, 1) : blocks);
  return true;
}

bool isToolPageDrop(const ToolBase& tool, const QObject* watched, const QEvent* event) {
  // The null test keeps a null watched object from matching a tool whose page is gone.
  return watched && watched == tool.getToolWidget().data() &&
         (event->type() == QEvent::DragEnter || event->type() == QEvent::Drop);
}

bool takeToolPageDrop(ToolBase& tool, QEvent* event) {
  bool taken = false;
  try {
    // The cast holds for both event types isToolPageDrop lets through: QDragEnterEvent derives
    // from QDropEvent.
    taken = tool.acceptDrop(static_cast<QDropEvent*>(event), event->type() == QEvent::Drop);
  } catch (const std::exception& e) {
    emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
  } catch (...) {
    emitMessageOutput(MessageLevel::Error, QObject::tr("Unknown error."));
  }
  // After an exception taken is still false, which refuses the event.
  event->setAccepted(taken);
  return taken;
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
