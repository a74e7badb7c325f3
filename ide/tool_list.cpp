#include "ide/tool_list.h"

#include "ide/ide_window.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support_widgets/extended_tab_widget.h"
#include "libraries/support_widgets/unique_names.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

const char kToolInstanceProperty[] = "tool_instance";

// A tool's button on its group page; it keeps the prototype it shows.
class ToolListButton : public QPushButton {
 public:
  ToolListButton(ToolBasePtr prototype, QWidget* parent)
      : QPushButton(parent), prototype_(std::move(prototype)) {
    setFlat(true);
    setAcceptDrops(true);
    setStyleSheet(QStringLiteral("text-align: left;"));
    setText(prototype_->getTitle(true, true));
    setIcon(prototype_->getIcon());
    setEnabled(prototype_->isAvailable());
    if (iconSize().width() < 24)
      setIconSize(QSize(24, std::max(24, iconSize().height())));
  }
  const ToolBasePtr& prototype() const { return prototype_; }

 private:
  ToolBasePtr prototype_;
};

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

}  // namespace

ToolList::ToolList(IdeWindow* window) : window_(window) {}

ToolList::~ToolList() {
  destroying_ = true;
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
  const int group = tool->getToolGroup();
  if (window_ && group >= 0 && group <= 3)
    window_->setCurrentProjectToolTab(group + 2);
}

ToolBaseWeakPtr ToolList::run(const QString& type) {
  if (!PELZO_SOFT_ASSERT(!type.isEmpty()))
    return ToolBaseWeakPtr();
  const ToolBasePtr tool = ToolBase::create(type);
  if (!PELZO_SOFT_ASSERT(tool))
    return ToolBaseWeakPtr();
  selectGroupTab(tool);
  tool->setKey(tool->getId());
  tool->setWindow(window_ ? static_cast<IdeWindowInterface*>(window_.data()) : nullptr);
  const QPointer<QWidget> widget = tool->run();
  if (!widget) {
    logInfo(QString::fromUtf8(PELZO_FUNCTION_PREFIX) +
            QStringLiteral(
                "Tool's run() function did not return any widgets; not creating a tool tab."));
    return ToolBaseWeakPtr();
  }
  running_tools_.append(tool);
  if (tool->getInstanceTitle().isEmpty()) {
    QSet<QString> titles;
    for (const ToolBasePtr& running : running_tools_) titles.insert(running->getInstanceTitle());
    tool->setInstanceTitle(makeUniqueName(tool->getTitle(false, true), titles));
  }
  const ToolBaseWeakPtr weak = tool;
  if (window_) {
    auto* page = new QScrollArea();
    page->setFrameShape(QFrame::NoFrame);
    page->setWidgetResizable(true);
    auto* container = new QWidget();
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(widget);
    page->setWidget(container);
    page->setProperty(kToolInstanceProperty, QVariant::fromValue(weak));
    QTabWidget* tabs = window_->form().tools_tab_widget;
    const int index = tabs->addTab(page, tool->getIcon(), tool->getInstanceTitle());
    tabs->setCurrentIndex(index);
    tabs->setTabToolTip(index, tool->getToolTipText());
    window_->onUpdateGuiItemsVisibility();
  }
  connect(tool.data(), &ToolBase::toolTipTextChanged, this, &ToolList::onToolToolTipTextChanged);
  connect(tool.data(), &ToolBase::titleChanged, this, &ToolList::onToolTitleChanged);
  setActiveTool(weak);
  tool->restoreUiState(QString());
  emit toolListChanged();
  return weak;
}

int ToolList::tabIndexOf(const ToolBase* tool) const {
  if (!window_ || tool == nullptr)
    return -1;
  QTabWidget* tabs = window_->form().tools_tab_widget;
  for (int i = 0; i < tabs->count(); ++i)
    if (toolOfTab(i).toStrongRef().data() == tool)
      return i;
  return -1;
}

ToolBaseWeakPtr ToolList::toolOfTab(int index) const {
  if (!window_ || index < 0)
    return ToolBaseWeakPtr();
  QWidget* page = window_->form().tools_tab_widget->widget(index);
  return page != nullptr ? page->property(kToolInstanceProperty).value<ToolBaseWeakPtr>()
                         : ToolBaseWeakPtr();
}

void ToolList::closeTool(ToolBaseWeakPtr tool) {
  const ToolBasePtr strong = tool.toStrongRef();
  if (!strong)
    return;
  const int index = tabIndexOf(strong.data());
  if (index >= 0 && window_) {
    QWidget* page = window_->form().tools_tab_widget->widget(index);
    window_->form().tools_tab_widget->removeTab(index);
    // The tool deletes its own widget; the page goes without it.
    if (QWidget* widget = strong->getToolWidget())
      widget->setParent(nullptr);
    delete page;
    window_->onUpdateGuiItemsVisibility();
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
  active_tool_ = tool;
  IdeWindowInterface* window = window_ ? static_cast<IdeWindowInterface*>(window_.data()) : nullptr;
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
  const int index = tabIndexOf(strong.data());
  if (index >= 0 && window_)
    window_->form().tools_tab_widget->setCurrentIndex(index);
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
  if (!PELZO_SOFT_ASSERT(strong))
    return false;
  return running_tools_.contains(strong);
}

QSharedPointer<QMenu> ToolList::getPublicActionsMenu(const QString&,
                                                     std::function<void(ToolBaseWeakPtr, int)>) {
  return QSharedPointer<QMenu>();
}

void ToolList::rebuildToolButtons() {
  for (const QPointer<QScrollArea>& area : group_areas_) {
    if (!area || area->widget() == nullptr || area->widget()->layout() == nullptr)
      continue;
    QLayout* layout = area->widget()->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
      delete item->widget();
      delete item;
    }
  }
  group_tool_counts_.clear();
  QStringList previous_path;
  for (const ToolBasePtr& tool : ToolBase::createAllTools()) {
    const int group = tool->getToolGroup();
    const QPointer<QScrollArea> area = group_areas_.value(group);
    if (!area || area->widget() == nullptr || area->widget()->layout() == nullptr)
      continue;
    QWidget* page = area->widget();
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
    auto* button = new ToolListButton(tool, row);
    button->setObjectName(QStringLiteral("tool_button_") + tool->getId());
    row->layout()->addWidget(button);
    page->layout()->addWidget(row);
    connect(button, &QPushButton::clicked, this, &ToolList::onRunToolButtonClicked);
    previous_path = path;
    ++group_tool_counts_[group];
  }
  for (auto it = group_tool_counts_.constBegin(); it != group_tool_counts_.constEnd(); ++it) {
    const QPointer<QScrollArea> area = group_areas_.value(it.key());
    if (area && area->widget() && area->widget()->layout())
      area->widget()->layout()->addItem(
          new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
  }
}

void ToolList::onRunToolButtonClicked() {
  auto* button = dynamic_cast<ToolListButton*>(sender());
  if (!PELZO_SOFT_ASSERT(button))
    return;
  run(button->prototype()->getId());
}

void ToolList::onCurrentTabChanged() {
  if (destroying_ || !window_)
    return;
  setActiveTool(toolOfTab(window_->form().tools_tab_widget->currentIndex()));
}

void ToolList::onTabCloseRequested(int tab_index) {
  closeTool(toolOfTab(tab_index));
}

void ToolList::onToolToolTipTextChanged(QString text) {
  auto* tool = qobject_cast<ToolBase*>(sender());
  const int index = tabIndexOf(tool);
  if (index >= 0)
    window_->form().tools_tab_widget->setTabToolTip(index, text);
}

void ToolList::onToolTitleChanged(QString title) {
  auto* tool = qobject_cast<ToolBase*>(sender());
  const int index = tabIndexOf(tool);
  if (index >= 0)
    window_->form().tools_tab_widget->setTabText(index, title);
}
