/*
 * Gives the compliance pages their common workbench behaviour, leaving the page-specific parts to
 * virtual methods. eventFilter() turns drags over the page widget into acceptDrop() calls. A
 * change of the tool list comes back later as reloadToolMenus(), and a plot menu built by
 * reloadComponentPlotMenu() calls plotToolGetInputPnData() only when one of its entries asks for
 * data. Settings keys all start from keyPrefix(), so each tool's stored folders stay under its own
 * key.
 */
#include "plugins/common_cat/cat_tool_base.h"

#include "ide/public/ide_window_interface.h"
#include "ide/public/tool_list_interface.h"
#include "ide/public/tool_list_interface_smart_menu_helper.h"
#include "libraries/support/errors.h"
#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/save_dialog.h"
#include "libraries/support_widgets/shared_actions.h"
#include "libraries/support_widgets/theme_icons.h"
#include "plugins/common_plot/public/component_plot_data.h"
#include "plugins/common_plot/public/component_plot_interface.h"

#include <QDropEvent>
#include <QEvent>
#include <QPushButton>

QStringList CatToolBase::getCategories() const {
  return {tr("Channel Assessment")};
}

int CatToolBase::getToolGroup() const {
  return Applications;
}

void CatToolBase::onToolDeactivated(ToolBaseWeakPtr, IdeWindowInterface*) {}

void CatToolBase::onToolActivated(ToolBaseWeakPtr, IdeWindowInterface*) {}

bool CatToolBase::ownsWidget(QPointer<QWidget> widget) const {
  return widget.data() == getToolWidget().data();
}

bool CatToolBase::eventFilter(QObject* watched, QEvent* event) {
  // The null test matters because getToolWidget() may hold null as well, and two nulls would
  // compare equal.
  const bool own_widget = watched && watched == getToolWidget().data();
  if (own_widget && (event->type() == QEvent::DragEnter || event->type() == QEvent::Drop)) {
    // QDragEnterEvent derives from QDropEvent, so one cast serves both event types.
    auto* drop = static_cast<QDropEvent*>(event);
    const bool accepted = acceptDrop(drop, event->type() == QEvent::Drop);
    // Set for a refusal too: the event then goes on to the base marked as not accepted.
    drop->setAccepted(accepted);
    if (accepted)
      return true;
  }
  return ToolBase::eventFilter(watched, event);
}

QString CatToolBase::keyPrefix(const QString& prefix) const {
  if (!prefix.isEmpty())
    return prefix;
  return getTypeId().isEmpty() ? getId() : getTypeId();
}

void CatToolBase::reloadToolMenusOnToolListChange() {
  if (IdeWindowInterface* window = getWindow()) {
    // The queued connection runs the rebuild from the event loop, after the code that emitted the
    // signal has returned, so no menu is replaced in the middle of that emission.
    if (ToolListInterface* list = window->getToolList())
      list->connectSignal(SIGNAL(toolListChanged()), this, SLOT(reloadToolMenus()),
                          Qt::QueuedConnection);
  }
}

void CatToolBase::reloadComponentPlotMenu(QPushButton* button, QSharedPointer<QMenu>& menu) {
  IdeWindowInterface* window = getWindow();
  ToolListInterface* list = window != nullptr ? window->getToolList() : nullptr;
  if (list == nullptr)
    return;
  // The menu's callback can outlive the tool. The QPointer turns null when the tool is destroyed,
  // and the callback then returns null data instead of using a dead object.
  const QPointer<CatToolBase> self(this);
  menu = toolListInterfaceSmartMenu<ComponentPlotInterface>(
      list, QStringLiteral("component_plot"), [self](int action) {
        return self ? self->plotToolGetInputPnData(action) : QSharedPointer<ComponentPlotData>();
      });
  // QPushButton::setMenu() takes no ownership, so the caller's `menu` has to keep the menu alive
  // while the button shows it.
  button->setMenu(menu.data());
}

QSharedPointer<ComponentPlotData> CatToolBase::clonedPlotData(const PortNetworkPtr& pn) {
  if (!PELZO_SOFT_ASSERT(pn))
    return QSharedPointer<ComponentPlotData>();
  auto data = QSharedPointer<ComponentPlotData>::create();
  // The plot tool gets a network object of its own, not the one the input list holds.
  data->setSourcePortNetwork(pn->clone());
  return data;
}

void CatToolBase::setupInputListButtons(QPushButton* add_folder, QPushButton* add_entry,
                                        QPushButton* remove, QPushButton* remove_all,
                                        QPushButton* plot) {
  if (add_folder != nullptr)
    setButtonIcon(add_folder, QStringLiteral("document-open-folder"));
  setButtonIcon(add_entry, QStringLiteral("archive-insert"));
  setButtonIcon(remove, QStringLiteral("archive-remove"));
  setButtonIcon(remove_all, QStringLiteral("edit-clear"));
  setButtonIcon(plot, QStringLiteral("office-chart-line"));
  for (QPushButton* button : {add_folder, add_entry, remove, remove_all, plot})
    if (button != nullptr)
      ensureMinimumButtonIconSize(button);
  // A page without a folder button has add_entry as its first add button, so the shortcut text
  // goes there.
  appendShortcutToToolTip(add_folder != nullptr ? add_folder : add_entry);
  appendShortcutToToolTip(remove);
}

QString CatToolBase::askReportFile(ReportFile kind, const QString& name) const {
  const bool pdf = kind == PdfReportFile;
  // keyPrefix() without an argument yields the tool's own key: for the key "abc" the dialog works
  // under "abc/import_export".
  return showSaveDialog(getToolWidget(), tr("Export to File"), name,
                        keyPrefix() + QStringLiteral("/import_export"),
                        {pdf ? tr("PDF Files") + QStringLiteral(" (*.pdf)")
                             : tr("CSV Files") + QStringLiteral(" (*.csv)"),
                         tr("All Files") + QStringLiteral(" (*)")},
                        {pdf ? QStringLiteral(".pdf") : QStringLiteral(".csv"), QString()});
}

void CatToolBase::showReportExportError(const QString& error) const {
  if (!error.isEmpty())
    modalQuestions().critical(getToolWidget(), tr("Cannot Export to File"), error, QMessageBox::Ok);
}
