/*
 * Opens, activates and closes tool instances and fills the sidebar pages with the buttons that
 * start them. running_tools_ holds the strong references that keep open tools alive, while tab
 * pages and menu entries carry weak pointers that test as null once a tool is gone. A button
 * click, a drop or a menu entry can lead to run(), which lists the tool, adds its tab and makes it
 * current. Tab changes come back through onCurrentTabChanged() to setActiveTool(), which alone
 * switches the active tool. setGroupScrollAreas() must precede rebuildToolButtons(), which fills
 * only the pages it was given.
 */
#include "ide/tool_list.h"

#include "ide/tool_list_host.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support_widgets/shared_actions.h"
#include "libraries/support_widgets/unique_names.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QSpacerItem>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Property of a tab page that holds a weak pointer to its tool. run() writes it and toolOfTab()
// reads it, so the link holds when tab indices shift.
const char kToolInstanceProperty[] = "tool_instance";

// A tool's button on its group page. It keeps the prototype it shows, rises
// under the mouse and under a drag the tool would take, and opens a new
// instance for whatever is dropped on it.
class ToolListButton : public QPushButton {
 public:
  ToolListButton(ToolBasePtr prototype, int group, ToolList* list, QWidget* parent)
      : QPushButton(parent), prototype_(std::move(prototype)), group_(group), list_(list) {
    setFlat(true);
    setAcceptDrops(true);
    setStyleSheet(QStringLiteral("text-align: left;"));
    // prototype_ is read here and not the parameter, which was moved from in the initializer list.
    setText(prototype_->getTitle(true, true));
    setIcon(prototype_->getIcon());
    setEnabled(prototype_->isAvailable());
    ensureMinimumButtonIconSize(this);
  }
  const ToolBasePtr& prototype() const { return prototype_; }
  int group() const { return group_; }

 protected:
  void enterEvent(QEvent* event) override {
    setFlat(false);
    QPushButton::enterEvent(event);
  }
  void leaveEvent(QEvent* event) override {
    setFlat(true);
    QPushButton::leaveEvent(event);
  }
  void dragEnterEvent(QDragEnterEvent* event) override {
    // With false the prototype is only asked whether it would take the drag; dropEvent() passes
    // true to the new instance to hand the data over.
    if (prototype_->acceptDrop(event, false)) {
      setFlat(false);
      event->acceptProposedAction();
      return;
    }
    QPushButton::dragEnterEvent(event);
  }
  void dragLeaveEvent(QDragLeaveEvent* event) override {
    setFlat(true);
    QPushButton::dragLeaveEvent(event);
  }
  void dropEvent(QDropEvent* event) override {
    setFlat(true);
    if (!list_)
      return;
    // A drop always opens a new instance; it stays open when it then
    // refuses what was dropped.
    const ToolBasePtr tool = list_->run(prototype_->getId()).toStrongRef();
    if (tool && tool->acceptDrop(event, true)) {
      event->acceptProposedAction();
      return;
    }
    QPushButton::dropEvent(event);
  }

 private:
  ToolBasePtr prototype_;
  int group_;
  QPointer<ToolList> list_;
};

// Each level adds a spacer 24 pixels wide, so indent 2 adds 48 pixels. The caller appends the
// content to the row's layout.
QWidget* indentedRow(QWidget* parent, int indent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < indent; ++i)
    layout->addItem(new QSpacerItem(24, 1, QSizePolicy::Fixed, QSizePolicy::Minimum));
  return row;
}

QString titleOf(const ToolBaseWeakPtr& tool) {
  const ToolBasePtr strong = tool.toStrongRef();
  return strong ? QStringLiteral("\"%1\"").arg(strong->getInstanceTitle()) : QStringLiteral("none");
}

const int kHandlerDataType = qRegisterMetaType<ToolList::PublicActionHandlerData>();

}  // namespace

ToolList::ToolList(ToolListHost* window)
    : host_(window), window_(window != nullptr ? window->getWindowPointer() : nullptr) {
  qRegisterMetaType<ToolBaseWeakPtr>();
  Q_UNUSED(kHandlerDataType);
}

ToolList::~ToolList() {
  // The active tool saves its state and gives up the shared actions first.
  setActiveTool(ToolBaseWeakPtr());
  // From here on onCurrentTabChanged() does nothing, so a tab change caused by tools being
  // destroyed can't activate a tool of a list that is being torn down.
  destroying_ = true;
  running_tools_.clear();
}

ToolListHost* ToolList::host() const {
  // host_ is a plain pointer, so it is handed out only while the QPointer window_ shows that the
  // window still exists. Callers must expect null.
  return window_ ? host_ : nullptr;
}

QTabWidget* ToolList::tabWidget() const {
  ToolListHost* h = host();
  return h != nullptr ? h->toolTabWidget() : nullptr;
}

bool ToolList::connectSignal(const char* signal, const QObject* receiver, const char* method,
                             Qt::ConnectionType type) {
  return static_cast<bool>(connect(this, signal, receiver, method, type));
}

bool ToolList::disconnectSignal(const char* signal, const QObject* receiver, const char* method) {
  return disconnect(this, signal, receiver, method);
}

void ToolList::setGroupScrollAreas(const QHash<int, QPointer<QScrollArea>>& areas) {
  group_areas_ = areas;
}

void ToolList::selectGroupTab(const ToolBasePtr& tool) {
  // Groups 0 to 3 map to sidebar tabs 2 to 5, so group 1 selects tab 3. Another group leaves the
  // sidebar as it is.
  const int group = tool->getToolGroup();
  if (host() != nullptr && group >= 0 && group <= 3)
    host()->setCurrentProjectToolTab(group + 2);
}

ToolBaseWeakPtr ToolList::run(const QString& type) {
  if (!PELZO_SOFT_ASSERT(!type.isEmpty()))
    return ToolBaseWeakPtr();
  const ToolBasePtr tool = ToolBase::create(type);
  if (!PELZO_SOFT_ASSERT(tool))
    return ToolBaseWeakPtr();
  selectGroupTab(tool);
  tool->setKey(tool->getId());
  tool->setWindow(host());
  const QPointer<QWidget> widget = tool->run();
  if (!widget) {
    logInfo(QString::fromUtf8(PELZO_FUNCTION_PREFIX) +
            QStringLiteral(
                "Tool's run() function did not return any widgets; not creating a tool tab."));
    return ToolBaseWeakPtr();
  }
  // The list must own the tool before its tab appears: activation can start while the tab is
  // added, and code called from there may ask whether the tool is running.
  running_tools_.append(tool);
  if (tool->getInstanceTitle().isEmpty()) {
    QSet<QString> titles;
    for (const ToolBasePtr& running : running_tools_) titles.insert(running->getInstanceTitle());
    tool->setInstanceTitle(makeUniqueName(tool->getTitle(false, true), titles));
  }
  const ToolBaseWeakPtr weak = tool;
  if (QTabWidget* tabs = tabWidget()) {
    auto* page = new QScrollArea();
    page->setFrameShape(QFrame::NoFrame);
    page->setWidgetResizable(true);
    auto* container = new QWidget();
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(widget);
    page->setWidget(container);
    // The property must be set before addTab(): the first page of an empty tab widget becomes
    // current at once, and the change signal looks the tool up through it.
    page->setProperty(kToolInstanceProperty, QVariant::fromValue(weak));
    const int index = tabs->addTab(page, tool->getIcon(), tool->getInstanceTitle());
    // Making the page current already activates the tool (the tab widget's
    // change signal); the call below then finds it active.
    tabs->setCurrentIndex(index);
    tabs->setTabToolTip(index, tool->getToolTipText());
    host()->onUpdateGuiItemsVisibility();
  }
  connect(tool.data(), &ToolBase::toolTipTextChanged, this, &ToolList::onToolToolTipTextChanged);
  connect(tool.data(), &ToolBase::titleChanged, this, &ToolList::onToolTitleChanged);
  // Without a tab widget no tab signal comes, and this call alone activates the tool.
  setActiveTool(weak);
  tool->restoreUiState(QString());
  emit toolListChanged();
  return weak;
}

int ToolList::tabIndexOf(const ToolBase* tool) const {
  QTabWidget* tabs = tabWidget();
  // A null tool must be turned away here: a page without the property yields null too and would
  // count as a match in the loop.
  if (tabs == nullptr || tool == nullptr)
    return -1;
  for (int i = 0; i < tabs->count(); ++i)
    if (toolOfTab(i).toStrongRef().data() == tool)
      return i;
  return -1;
}

ToolBaseWeakPtr ToolList::toolOfTab(int index) const {
  QTabWidget* tabs = tabWidget();
  if (tabs == nullptr || index < 0)
    return ToolBaseWeakPtr();
  // widget() returns null for an index past the end, and a page without the property gives a null
  // weak pointer. An index of -1, no current tab, was caught above.
  QWidget* page = tabs->widget(index);
  return page != nullptr ? page->property(kToolInstanceProperty).value<ToolBaseWeakPtr>()
                         : ToolBaseWeakPtr();
}

// Takes the tool out of its tab and out of running_tools_. The strong reference held here keeps
// the object alive until the listeners of toolListChanged have run, after the list has let go. An
// expired pointer is ignored without a signal.
void ToolList::closeTool(ToolBaseWeakPtr tool) {
  const ToolBasePtr strong = tool.toStrongRef();
  if (!strong)
    return;
  const int index = tabIndexOf(strong.data());
  if (QTabWidget* tabs = tabWidget(); tabs != nullptr && index >= 0) {
    // Fetched first, since removeTab() shifts the indices and doesn't delete the page.
    QWidget* page = tabs->widget(index);
    // Removing the current tab activates the next tool, after this one
    // saved its state and was deactivated.
    tabs->removeTab(index);
    // The tool deletes its own widget; the page goes without it.
    if (QWidget* widget = strong->getToolWidget())
      widget->setParent(nullptr);
    delete page;
    host()->onUpdateGuiItemsVisibility();
  }
  for (int i = 0; i < running_tools_.size(); ++i) {
    if (running_tools_[i] == strong) {
      running_tools_.removeAt(i);
      break;
    }
  }
  emit toolListChanged();
}

void ToolList::setActiveTool(ToolBaseWeakPtr tool) {
  if (tool == active_tool_)
    return;
  const ToolBaseWeakPtr old = active_tool_;
  // Set before the callbacks, so getActiveTool() already gives the new tool while the old one
  // saves its state, and a nested call for the same tool returns at once.
  active_tool_ = tool;
  IdeWindowInterface* window = host();
  if (const ToolBasePtr previous = old.toStrongRef()) {
    previous->saveUiState(QString());
    previous->onToolDeactivated(tool, window);
  }
  if (const ToolBasePtr next = tool.toStrongRef())
    next->onToolActivated(old, window);
  logInfo(QStringLiteral("Active tool changed from %1 to %2.").arg(titleOf(old), titleOf(tool)));
  emit activeToolChanged(old, tool);
}

void ToolList::showTool(ToolBaseWeakPtr tool) {
  const ToolBasePtr strong = tool.toStrongRef();
  if (!strong)
    return;
  selectGroupTab(strong);
  // Switching the tab is enough, as the change signal leads to setActiveTool(). A tool without a
  // tab only gets its sidebar tab selected.
  const int index = tabIndexOf(strong.data());
  if (index >= 0)
    tabWidget()->setCurrentIndex(index);
}

QList<ToolBasePtr> ToolList::getRunningTools(const QString& type) const {
  QList<ToolBasePtr> tools;
  for (const ToolBasePtr& tool : running_tools_)
    if (type.isEmpty() || tool->getId() == type)
      tools << tool;
  return tools;
}

bool ToolList::toolIsRunning(ToolBaseWeakPtr tool) const {
  const ToolBasePtr strong = tool.toStrongRef();
  // A null or expired pointer trips the assertion, so callers that may hold one test it first.
  if (!PELZO_SOFT_ASSERT(strong))
    return false;
  return running_tools_.contains(strong);
}

// For each public action, offers a new instance and the instances of the type open at the time of
// the call. A single action puts these entries straight into the menu, under the action's text;
// two actions with one open instance give two submenus of two entries. The caller must keep the
// returned pointer, as the menu owns its entries.
QSharedPointer<QMenu> ToolList::getPublicActionsMenu(
    const QString& type, std::function<void(ToolBaseWeakPtr, int)> handler) {
  const ToolBasePtr tool = ToolBase::create(type);
  if (!PELZO_SOFT_ASSERT(tool))
    return QSharedPointer<QMenu>();
  const QList<ToolBase::PublicMenuAction> actions = tool->getPublicMenuActions();
  if (actions.isEmpty()) {
    PELZO_SOFT_ASSERT(0);
    return QSharedPointer<QMenu>();
  }
  const QString title = actions.size() == 1 ? actions.first().text : tool->getTitle(true, true);
  QSharedPointer<QMenu> menu(new QMenu(title));
  menu->setIcon(tool->getIcon());
  // Index 0 is the temporary prototype and stands for a new instance: only its type id is used and
  // data.tool stays null.
  QList<ToolBasePtr> entries = {tool};
  entries += getRunningTools(type);
  for (const ToolBase::PublicMenuAction& action : actions) {
    QMenu* target = actions.size() > 1 ? menu->addMenu(action.text) : menu.data();
    for (int k = 0; k < entries.size(); ++k) {
      PublicActionHandlerData data;
      data.tool_type = entries[k]->getId();
      data.action_id = action.id;
      data.user_handler_func = handler;
      QString text = tr("New Instance");
      if (k > 0) {
        data.tool = entries[k];
        text = tr("%1: %2").arg(tr("Existing Instance"), entries[k]->getInstanceTitle());
      }
      QAction* entry = target->addAction(text);
      entry->setData(QVariant::fromValue(data));
      connect(entry, &QAction::triggered, this, &ToolList::onToolPublicActionActivated);
    }
  }
  return menu;
}

void ToolList::onToolPublicActionActivated() {
  auto* action = qobject_cast<QAction*>(sender());
  if (!PELZO_SOFT_ASSERT(action))
    return;
  const PublicActionHandlerData action_data = action->data().value<PublicActionHandlerData>();
  ToolBaseWeakPtr tool = action_data.tool;
  // An instance destroyed since the menu was built tests as null, and one merely closed is no
  // longer listed; either way a new one of the type opens.
  if (tool && toolIsRunning(tool))
    showTool(tool);
  else
    tool = run(action_data.tool_type);
  if (!PELZO_SOFT_ASSERT(tool))
    return;
  if (!PELZO_SOFT_ASSERT(action_data.user_handler_func))
    return;
  action_data.user_handler_func(tool, action_data.action_id);
}

void ToolList::rebuildToolButtons() {
  for (const QPointer<QScrollArea>& area : group_areas_) {
    if (!area || area->widget() == nullptr || area->widget()->layout() == nullptr)
      continue;
    QLayout* layout = area->widget()->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
      // takeAt() hands the item over, so it and its widget are both deleted here. A spacer has no
      // widget, and deleting null does nothing.
      delete item->widget();
      delete item;
    }
  }
  group_tool_counts_.clear();
  QStringList previous_path;
  for (const ToolBasePtr& tool : ToolBase::createAllTools()) {
    const int group = tool->getToolGroup();
    const QPointer<QScrollArea> page_area = group_areas_.value(group);
    QWidget* page = page_area ? page_area->widget() : nullptr;
    // A tool of a group without a page gets no button; run() still opens it.
    if (!PELZO_SOFT_ASSERT(page) || page->layout() == nullptr)
      continue;
    // Only the part of the path that differs from the last placed tool gets headings. After A, B
    // the path A, C has common 1: C becomes a heading at indent 1 and the button goes to indent 2.
    // A heading appears once only if tools of one category follow one another.
    const QStringList path = tool->getCategories();
    int common = 0;
    while (common < path.size() && common < previous_path.size() &&
           path[common] == previous_path[common])
      ++common;
    for (int j = common; j < path.size(); ++j) {
      QWidget* row = indentedRow(page, j);
      auto* label = new QLabel(path[j], row);
      label->setStyleSheet(QStringLiteral("font-weight: bold;\n"));
      row->layout()->addWidget(label);
      page->layout()->addWidget(row);
    }
    QWidget* row = indentedRow(page, path.size());
    auto* button = new ToolListButton(tool, group, this, row);
    button->setObjectName(QStringLiteral("tool_button_") + tool->getId());
    row->layout()->addWidget(button);
    page->layout()->addWidget(row);
    connect(button, &QPushButton::clicked, this, &ToolList::onRunToolButtonClicked);
    previous_path = path;
    ++group_tool_counts_[group];
  }
  // The spacer must come after the last row to take the spare height and keep the rows at the top;
  // the next rebuild removes it with them.
  for (auto it = group_tool_counts_.constBegin(); it != group_tool_counts_.constEnd(); ++it) {
    const QPointer<QScrollArea> area = group_areas_.value(it.key());
    if (area && area->widget() && area->widget()->layout())
      area->widget()->layout()->addItem(
          new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
  }
}

void ToolList::onRunToolButtonClicked() {
  // ToolListButton has no Q_OBJECT macro, so qobject_cast can't be used for it.
  auto* button = dynamic_cast<ToolListButton*>(sender());
  if (!PELZO_SOFT_ASSERT(button))
    return;
  run(button->prototype()->getId());
  if (const QPointer<QScrollArea> area = group_areas_.value(button->group()))
    area->ensureWidgetVisible(button, 50, 50);
}

void ToolList::onCurrentTabChanged() {
  if (destroying_)
    return;
  QTabWidget* tabs = tabWidget();
  // When the last tab closes the index is -1, toolOfTab() gives null and no tool is active.
  setActiveTool(tabs != nullptr ? toolOfTab(tabs->currentIndex()) : ToolBaseWeakPtr());
}

void ToolList::onTabCloseRequested(int tab_index) {
  closeTool(toolOfTab(tab_index));
}

void ToolList::onToolToolTipTextChanged(QString text) {
  // The tools share this slot, so the sender tells which tab to update; a tool without a tab is
  // skipped.
  const int index = tabIndexOf(qobject_cast<ToolBase*>(sender()));
  if (index >= 0)
    tabWidget()->setTabToolTip(index, text);
}

void ToolList::onToolTitleChanged(QString title) {
  const int index = tabIndexOf(qobject_cast<ToolBase*>(sender()));
  if (index >= 0)
    tabWidget()->setTabText(index, title);
}
