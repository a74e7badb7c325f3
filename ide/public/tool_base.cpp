/*
 * Supplies the defaults a tool inherits and the state common to tools: its widget, tool tip and
 * instance title. Text changes are announced by signal, and the static functions forward to the
 * process-wide ToolRegistry, which does the locking and ordering.
 */
#include "ide/public/tool_base.h"

#include "ide/public/tool_registry.h"
#include "libraries/support/errors.h"

ToolBase::ToolBase() = default;

ToolBase::~ToolBase() {
  // The guarded pointer is null when Qt deleted the widget already.
  delete tool_widget_.data();
}

QString ToolBase::titleAsShown(QString title, bool escape_ampersands) {
  if (escape_ampersands)
    title.replace(QStringLiteral("&"), QStringLiteral("&&"));
  return title;
}

QStringList ToolBase::getCategories() const {
  return QStringList();
}

int ToolBase::getToolGroup() const {
  return Analysis;
}

bool ToolBase::isAvailable() const {
  return true;
}

bool ToolBase::acceptDrop(QDropEvent*, bool) {
  return false;
}

QList<ToolBase::PublicMenuAction> ToolBase::getPublicMenuActions() const {
  // Reached only for a tool offered as a public-action target without actions.
  PELZO_SOFT_ASSERT(0);
  // The soft assertion does not end the call, so the caller still gets an empty list.
  return QList<PublicMenuAction>();
}

bool ToolBase::supportsAction(ToolActionType) const {
  return false;
}

// Empty rather than pure, so the window can invoke any action by name on a tool that overrides
// none.
void ToolBase::handleActionImportSettings() {}
void ToolBase::handleActionExportSettings() {}
void ToolBase::handleActionRestoreDefaults() {}
void ToolBase::handleActionConfigure() {}
void ToolBase::handleActionImportResults() {}
void ToolBase::handleActionExportResults() {}

void ToolBase::setToolWidget(QPointer<QWidget> widget) {
  tool_widget_ = widget;
}

void ToolBase::setToolTipText(const QString& text) {
  if (text == tool_tip_text_)
    return;
  // Stored before the signal, so a slot that calls getToolTipText() already sees the new text.
  tool_tip_text_ = text;
  emit toolTipTextChanged(tool_tip_text_);
}

void ToolBase::setInstanceTitle(const QString& title) {
  if (title == instance_title_)
    return;
  // Stored first for the same reason as the tool tip.
  instance_title_ = title;
  emit titleChanged(instance_title_);
}

void ToolBase::registerTool(const QString& id, ToolFactory factory) {
  ToolRegistry::global().registerTool(id, std::move(factory));
}

ToolBasePtr ToolBase::create(const QString& id) {
  return ToolRegistry::global().create(id);
}

QList<ToolBasePtr> ToolBase::createAllTools() {
  return ToolRegistry::global().createAllTools();
}
