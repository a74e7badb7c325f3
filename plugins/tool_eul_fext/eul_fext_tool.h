#pragma once
// The EUL FEXT Analysis tool ("eul_fext"): one tool per tab, each with its EulFextWidget page.
// It answers the tool list, forwards the window's settings actions and UI-state calls to the
// page, takes networks that other tools hand over through six public actions, and checks at
// start that the outside field solver (IMLCRun) can be found when the user has chosen it.

#include "plugins/tool_eul_fext/eul_fext_interface.h"

#include <QAction>
#include <QList>
#include <QPointer>

#include <memory>

class EulFextWidget;

// Its members mirror MaterialCharacterizationTool's because both answer the same ToolBase
// calls; they are one-line forwards to a page of another class, with other public actions.
// What the two tools do alike behind those calls is in common_material_characterization.
class EulFextTool : public EulFextInterface {
  Q_OBJECT
 public:
  static constexpr char kId[] = "eul_fext";

  EulFextTool();
  ~EulFextTool() override;

  // The first call creates the (empty) list of shared window actions; a later one is a fault of
  // the caller (soft assertion, false).
  static bool setupWindow();

  QString getId() const override;
  QString getTitle(bool full, bool escape_ampersands) const override;
  QIcon getIcon() const override;
  void onToolDeactivated(ToolBaseWeakPtr next_tool, IdeWindowInterface* window) override;
  void onToolActivated(ToolBaseWeakPtr previous_tool, IdeWindowInterface* window) override;
  bool ownsWidget(QPointer<QWidget> widget) const override;
  QPointer<QWidget> run() override;
  void saveUiState(QString prefix) override;
  void restoreUiState(QString prefix) override;
  bool acceptDrop(QDropEvent* event, bool perform) override;
  QList<PublicMenuAction> getPublicMenuActions() const override;
  void handlePublicAction(int action, PortNetworkPtr pn) override;

  EulFextWidget* widget() const;

 public slots:
  // When IMLCRun is chosen but its binary cannot be found: a warning, then the preferences.
  void checkPreferencesValidityStartup();
  bool supportsAction(ToolActionType action) const override;
  void handleActionImportSettings() override;
  void handleActionExportSettings() override;
  void handleActionRestoreDefaults() override;
  void handleActionConfigure() override;
  void updateWidgetStates() {}

 private:
  QString typeId() const;

  static std::unique_ptr<QList<QPointer<QAction>>> widgets_;

  QPointer<EulFextWidget> widget_;
};
