/*
 * Puts the Material Characterization page into the IDE as a tool and passes the IDE's requests on
 * to it. run() creates the page; state, drops, input networks and menu actions are then forwarded
 * to it, and each of these calls copes with a page that is absent. The instances share one list of
 * actions, which setupWindow() has to create before activation and deactivation can handle
 * shortcuts.
 */
#include "plugins/tool_material_characterization/material_characterization_tool.h"

#include "core/material_characterization/material_characterization.h"
#include "libraries/support/errors.h"
#include "libraries/support_widgets/shared_actions.h"
#include "libraries/support_widgets/theme_icons.h"
#include "plugins/common_material_characterization/material_characterization_tool_actions.h"
#include "plugins/tool_material_characterization/material_characterization_widget.h"

#include <QTimer>

// Shared by all instances and null until setupWindow() runs; the activation handlers do nothing
// while it is null.
std::unique_ptr<QList<QPointer<QAction>>> MaterialCharacterizationTool::widgets_;

MaterialCharacterizationTool::MaterialCharacterizationTool() = default;

// Deleting a null pointer does nothing, so a tool that was never run can be destroyed too.
MaterialCharacterizationTool::~MaterialCharacterizationTool() {
  delete widget_.data();
}

MaterialCharacterizationWidget* MaterialCharacterizationTool::widget() const {
  return widget_.data();
}

// Succeeds once. A second call fails the assertion and returns false, leaving the existing list
// and its actions in place.
bool MaterialCharacterizationTool::setupWindow() {
  if (!PELZO_SOFT_ASSERT(!widgets_))
    return false;
  widgets_ = std::make_unique<QList<QPointer<QAction>>>();
  return true;
}

QString MaterialCharacterizationTool::getId() const {
  return QString::fromLatin1(kId);
}

// Both variants have the same English text, but the second argument of tr() keeps them apart, so a
// translation can shorten one of them.
QString MaterialCharacterizationTool::getTitle(bool full, bool escape_ampersands) const {
  QString title = full ? tr("Material Characterization", "full name")
                       : tr("Material Characterization", "short name");
  return titleAsShown(title, escape_ampersands);
}

QIcon MaterialCharacterizationTool::getIcon() const {
  return createMultiIcon(QStringLiteral("tool_material_characterization_icons:"),
                         QStringLiteral("debug-execute-to-cursor"));
}

QStringList MaterialCharacterizationTool::getCategories() const {
  return {tr("PCB Characterization")};
}

int MaterialCharacterizationTool::getToolGroup() const {
  return 1;  // Applications
}

// The shortcuts are stored before they are cleared, so that onToolActivated() can put them back.
void MaterialCharacterizationTool::onToolDeactivated(ToolBaseWeakPtr, IdeWindowInterface*) {
  if (!widgets_)
    return;
  storeAndClearActionShortcuts(*widgets_);
  disconnectActions(*widgets_);
}

void MaterialCharacterizationTool::onToolActivated(ToolBaseWeakPtr, IdeWindowInterface*) {
  if (widgets_)
    restoreActionShortcuts(*widgets_);
}

// Both pointers must be set: two null pointers would compare equal, and a tool without a page
// would claim a null widget.
bool MaterialCharacterizationTool::ownsWidget(QPointer<QWidget> widget) const {
  const QPointer<QWidget> own = getToolWidget();
  return widget && own && widget.data() == own.data();
}

// Falls back to the built-in id when no type id was assigned. The page and the default state
// prefix both use this value, so they agree.
QString MaterialCharacterizationTool::typeId() const {
  return getTypeId().isEmpty() ? QString::fromLatin1(kId) : getTypeId();
}

// The check is queued for the next pass of the event loop. Passing this as its context drops the
// call if the tool is destroyed before then.
QPointer<QWidget> MaterialCharacterizationTool::run() {
  widget_ = new MaterialCharacterizationWidget(typeId(), getWindow());
  setToolWidget(widget_.data());
  // After the tab exists, so that a warning has its page behind it.
  QTimer::singleShot(0, this, &MaterialCharacterizationTool::checkPreferencesValidityStartup);
  return widget_.data();
}

// An empty prefix becomes typeId(), the same rule as in restoreUiState(), so state saved without a
// prefix is found again.
void MaterialCharacterizationTool::saveUiState(QString prefix) {
  if (widget_)
    widget_->saveUiState(prefix.isEmpty() ? typeId() : prefix);
}

void MaterialCharacterizationTool::restoreUiState(QString prefix) {
  if (widget_)
    widget_->restoreUiState(prefix.isEmpty() ? typeId() : prefix);
}

bool MaterialCharacterizationTool::acceptDrop(QDropEvent* event, bool perform) {
  return widget_ ? widget_->acceptDrop(event, perform) : false;
}

// Id 0 is the one handlePublicAction() accepts; a new entry here needs a branch there.
QList<ToolBase::PublicMenuAction> MaterialCharacterizationTool::getPublicMenuActions() const {
  return {{0, tr("Set As Input Matrix")}};
}

// Checks the network before the action id, then sets it as the first input with checking on, so a
// refusal comes back as text for the message.
void MaterialCharacterizationTool::handlePublicAction(int action, PortNetworkPtr block) {
  if (!PELZO_SOFT_ASSERT(block))
    return;
  if (action != 0) {
    PELZO_SOFT_ASSERT(0);
    return;
  }
  const QString error = setInputPn1(block, true);
  showMaterialSetMatrixError(widget_, error);
}

QString MaterialCharacterizationTool::setInputPn1(PortNetworkPtr pn, bool check) {
  return widget_ ? widget_->setInputPn1(pn, check) : QString();
}

QString MaterialCharacterizationTool::setInputPn2(PortNetworkPtr pn, bool check) {
  return widget_ ? widget_->setInputPn2(pn, check) : QString();
}

// Runs from the timer started in run(), by which time the page may already be gone.
void MaterialCharacterizationTool::checkPreferencesValidityStartup() {
  if (widget_)
    checkImlcrunBinaryAtStartup(widget_->settingsPrefix(), widget_);
}

// These four actions are the ones with a handler below, so the two have to be extended together.
bool MaterialCharacterizationTool::supportsAction(ToolActionType action) const {
  return action == ImportSettings || action == ExportSettings || action == RestoreDefaults ||
         action == Configure;
}

void MaterialCharacterizationTool::handleActionImportSettings() {
  if (widget_)
    widget_->importSettings();
}

void MaterialCharacterizationTool::handleActionExportSettings() {
  if (widget_)
    widget_->exportSettings();
}

// The page is tested first, so no question appears without one. After confirmation,
// default-constructed settings are loaded through the same call that shows any settings.
void MaterialCharacterizationTool::handleActionRestoreDefaults() {
  if (widget_ && confirmMaterialRestoreDefaults(widget_))
    widget_->settingsToUi(Core::MaterialCharacterizationSettings());
}

void MaterialCharacterizationTool::handleActionConfigure() {
  // The note under a result says when another solver is chosen than the one that gave it.
  if (widget_ && configureMaterialCharacterization(widget_->settingsPrefix(), widget_))
    widget_->updateWidgetStates();
}
