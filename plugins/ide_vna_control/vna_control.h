#pragma once
// The VNA Control buttons of the workbench's sidebar: tools without a page whose opening does
// one thing, here starting the analyser vendor's remote-control program. The class-wide
// widgets (the information page of the "VNA Control" tab and the preferences tab) are made
// once per main window.

#include "ide/public/tool_base.h"

#include <QString>

class QVBoxLayout;

// The remote-control program when the setting is absent, relative to the program's folder.
extern const char kVnaRemoteToolDefaultPath[];
// The setting that holds the program's location.
extern const char kVnaRemoteToolBinaryKey[];

class VnaControlButtonBase : public ToolBase {
  Q_OBJECT
 public:
  // Creates the information page and the preferences tab and hands the tab to the window.
  static void setupWindow(IdeWindowInterface* window);
  // The information page; null before setupWindow.
  static QWidget* centralWidget();

  QIcon getIcon() const override;
  int getToolGroup() const override;
  void onToolDeactivated(ToolBaseWeakPtr next_tool, IdeWindowInterface* window) override;
  void onToolActivated(ToolBaseWeakPtr previous_tool, IdeWindowInterface* window) override;
  bool ownsWidget(QPointer<QWidget> widget) const override;
  void saveUiState(QString prefix) override;
  void restoreUiState(QString prefix) override;
};

class VendorRemoteToolButton : public VnaControlButtonBase {
  Q_OBJECT
 public:
  static constexpr char kId[] = "vna_control_remote";

  QString getId() const override;
  QString getTitle(bool full, bool escape_ampersands) const override;
  QStringList getCategories() const override;
  // Starts the remote tool and opens no page.
  QPointer<QWidget> run() override;

  // Starts the program of the setting (the default below the program's folder when the key
  // is absent) detached, with no arguments, in its own folder; the outcome goes to the output
  // pane.
  static void launchRemoteTool();
};

// The window's callback for the "VNA Control" tab: puts the information page into the tab's
// layout the first time, and does nothing later.
void vnaControlAddCentralWidget(QVBoxLayout* layout);
