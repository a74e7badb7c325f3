#pragma once
// The Material Characterization tool ("material_characterization"): one tool per tab, each with
// its MaterialCharacterizationWidget page. It answers the tool list, forwards the window's
// settings actions and UI-state calls to the page, takes a network that another tool hands over
// as the page's input, and checks at start that the outside field solver (IMLCRun) can be found
// when the user has chosen it.

#include "plugins/tool_material_characterization/material_characterization_interface.h"

#include <QAction>
#include <QList>
#include <QPointer>

#include <memory>

class MaterialCharacterizationWidget;

class MaterialCharacterizationTool : public MaterialCharacterizationInterface {
  Q_OBJECT
 public:
  static constexpr char kId[] = "material_characterization";

  MaterialCharacterizationTool();
  ~MaterialCharacterizationTool() override;

  // The first call creates the (empty) list of shared window actions; a later one is a fault of
  // the caller (soft assertion, false).
  static bool setupWindow();

  QString getId() const override;
  QString getTitle(bool full, bool escape_ampersands) const override;
  QIcon getIcon() const override;
  QStringList getCategories() const override;
  int getToolGroup() const override;
  void onToolDeactivated(ToolBaseWeakPtr next_tool, IdeWindowInterface* window) override;
  void onToolActivated(ToolBaseWeakPtr previous_tool, IdeWindowInterface* window) override;
  bool ownsWidget(QPointer<QWidget> widget) const override;
  QPointer<QWidget> run() override;
  void saveUiState(QString prefix) override;
  void restoreUiState(QString prefix) override;
  bool acceptDrop(QDropEvent* event, bool perform) override;
  QList<PublicMenuAction> getPublicMenuActions() const override;
  void handlePublicAction(int action, PortNetworkPtr pn) override;
  QString setInputPn1(PortNetworkPtr pn, bool check) override;
  QString setInputPn2(PortNetworkPtr pn, bool check) override;

  MaterialCharacterizationWidget* widget() const;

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

  QPointer<MaterialCharacterizationWidget> widget_;
};
