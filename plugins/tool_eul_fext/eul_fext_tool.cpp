/*
 * Connects one EUL FEXT page to the calls the IDE makes on a tool. run() creates the page and
 * keeps a guarded pointer to it; before that, and once the page has been destroyed, the calls that
 * need it do nothing. The list of window actions is shared by the tools of this class and has to
 * be created by setupWindow() before activation changes can act on it.
 */
#include "plugins/tool_eul_fext/eul_fext_tool.h"

#include "libraries/support/errors.h"
#include "libraries/support_widgets/shared_actions.h"
#include "libraries/support_widgets/theme_icons.h"
#include "plugins/common_material_characterization/material_characterization_tool_actions.h"
#include "plugins/tool_eul_fext/eul_fext_widget.h"

#include <QTimer>

std::unique_ptr<QList<QPointer<QAction>>> EulFextTool::widgets_;

EulFextTool::EulFextTool() = default;

// The page may already have been destroyed, for example by its parent; the guarded pointer is then
// null and the delete does nothing.
EulFextTool::~EulFextTool() {
  delete widget_.data();
}

EulFextWidget* EulFextTool::widget() const {
  return widget_.data();
}

bool EulFextTool::setupWindow() {
  if (!PELZO_SOFT_ASSERT(!widgets_))
    return false;
  widgets_ = std::make_unique<QList<QPointer<QAction>>>();
  return true;
}

QString EulFextTool::getId() const {
  return QString::fromLatin1(kId);
}

QString EulFextTool::getTitle(bool full, bool escape_ampersands) const {
  QString title = full ? tr("EUL FEXT Analysis", "full name") : tr("EUL FEXT", "short name");
  return titleAsShown(title, escape_ampersands);
}

QIcon EulFextTool::getIcon() const {
  return createMultiIcon(QStringLiteral("tool_eul_fext_icons:"),
                         QStringLiteral("debug-execute-to-cursor"));
}

// Stores the shortcuts before clearing them, so that onToolActivated() can put them back.
void EulFextTool::onToolDeactivated(ToolBaseWeakPtr, IdeWindowInterface*) {
  if (!widgets_)
    return;
  storeAndClearActionShortcuts(*widgets_);
  disconnectActions(*widgets_);
}

void EulFextTool::onToolActivated(ToolBaseWeakPtr, IdeWindowInterface*) {
  if (widgets_)
    restoreActionShortcuts(*widgets_);
}

// Both pointers are tested first, since two null pointers would compare equal. Only the page
// itself counts, not its child widgets.
bool EulFextTool::ownsWidget(QPointer<QWidget> widget) const {
  const QPointer<QWidget> own = getToolWidget();
  return widget && own && widget.data() == own.data();
}

// Falls back to kId when no type id is set, so the page and its UI state do not end up with an
// empty prefix.
QString EulFextTool::typeId() const {
  return getTypeId().isEmpty() ? QString::fromLatin1(kId) : getTypeId();
}

QPointer<QWidget> EulFextTool::run() {
  widget_ = new EulFextWidget(typeId(), getWindow());
  setToolWidget(widget_.data());
  // After the tab exists, so that a warning has its page behind it.
  QTimer::singleShot(0, this, &EulFextTool::checkPreferencesValidityStartup);
  return widget_.data();
}

// An empty prefix stands for typeId(). restoreUiState() resolves it the same way, so that both use
// the same one.
void EulFextTool::saveUiState(QString prefix) {
  if (widget_)
    widget_->saveUiState(prefix.isEmpty() ? typeId() : prefix);
}

void EulFextTool::restoreUiState(QString prefix) {
  if (widget_)
    widget_->restoreUiState(prefix.isEmpty() ? typeId() : prefix);
}

bool EulFextTool::acceptDrop(QDropEvent* event, bool perform) {
  return widget_ ? widget_->handleDrop(event, perform) : false;
}

// The ids are those handlePublicAction() switches on, so the two must change together: 0 to 2 set
// the THRU side, 3 to 5 the EUL side. Id 4, for instance, ends in setEul2xThruPn().
QList<ToolBase::PublicMenuAction> EulFextTool::getPublicMenuActions() const {
  return {{0, tr("Set as THRU Total Structure Matrix")},
          {1, tr("Set as THRU 2x THRU Matrix")},
          {2, tr("Set as THRU DUT Matrix")},
          {3, tr("Set as EUL Total Structure Matrix")},
          {4, tr("Set as EUL 2x THRU Matrix")},
          {5, tr("Set as EUL DUT Matrix")}};
}

void EulFextTool::handlePublicAction(int action, PortNetworkPtr pn) {
  if (!PELZO_SOFT_ASSERT(pn))
    return;
  if (!widget_)
    return;
  QString error;
  switch (action) {
    case 0:
      error = widget_->setThruTotalStructurePn(pn, true);
      break;
    case 1:
      error = widget_->setThru2xThruPn(pn, true, true);
      break;
    case 2:
      error = widget_->setThruDutPn(pn, true);
      break;
    case 3:
      error = widget_->setEulTotalStructurePn(pn, true);
      break;
    case 4:
      error = widget_->setEul2xThruPn(pn, true, true);
      break;
    case 5:
      error = widget_->setEulDutPn(pn, true);
      break;
    // An unknown id returns here, so the error display below is reached only after a setter has
    // run.
    default:
      PELZO_SOFT_ASSERT(0);
      return;
  }
  showMaterialSetMatrixError(widget_, error);
}

// Started by the zero timer in run(), so it runs from the event loop after run() has returned,
// when the page may already be gone.
void EulFextTool::checkPreferencesValidityStartup() {
  if (widget_)
    checkImlcrunBinaryAtStartup(widget_->settingsPrefix(), widget_);
}

bool EulFextTool::supportsAction(ToolActionType action) const {
  return action == ImportSettings || action == ExportSettings || action == RestoreDefaults ||
         action == Configure;
}

void EulFextTool::handleActionImportSettings() {
  if (widget_)
    widget_->importSettings();
}

void EulFextTool::handleActionExportSettings() {
  if (widget_)
    widget_->exportSettings();
}

// The page is tested first because it is also the parent for the question. Declining leaves the
// settings as they are; agreeing loads a default-constructed settings object into the page.
void EulFextTool::handleActionRestoreDefaults() {
  if (widget_ && confirmMaterialRestoreDefaults(widget_))
    widget_->settingsToUi(Core::EulFextSettings());
}

// Uses the page's settingsPrefix(), as the startup check does, so both work on the same
// preferences.
void EulFextTool::handleActionConfigure() {
  if (widget_)
    configureMaterialCharacterization(widget_->settingsPrefix(), widget_);
}
