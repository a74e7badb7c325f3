#pragma once
// What the "Delta-L+ (2L)" and "Delta-L+ (3L)" tools have in common: the page
// with the result widget, this instance's input panel in the dock that all
// instances of one type share, drops into trace 1, the calculation job and
// the report-frequency preferences. The two tools differ only in the data of
// DeltaL23LToolTraits.

#include "ide/public/tool_base.h"
#include "plugins/common_deltal_23l/deltal_23l_dock_widget.h"
#include "plugins/common_deltal_23l/deltal_23l_main_widget.h"

#include <QPointer>

#include <memory>

class QDockWidget;
class SolverJob;
namespace Ui {
class DeltaL23LToolPage;
}

// The table of differences between the two tools.
struct DeltaL23LToolTraits {
  const char* id;                // tool type id, also the settings prefix
  const char* title;             // full and short title (translated in `context`)
  const char* context;           // translation context of the tool's texts
  const char* dock_object_name;  // the shared dock window's object name
  int dock_first_height;         // pixels at 96 dpi on the dock's first show
  const char* page_object_name;  // the tool page form's object name
  bool three_traces;
};

class DeltaL23LTool : public ToolBase {
  Q_OBJECT
 public:
  explicit DeltaL23LTool(const DeltaL23LToolTraits& traits);
  ~DeltaL23LTool() override;

  // Creates the dock window that the instances of this type share; once per
  // type and main window (a second call is a soft assertion and replaces it).
  static void setupWindow(const DeltaL23LToolTraits& traits, IdeWindowInterface* window);
  static QDockWidget* sharedDock(const DeltaL23LToolTraits& traits);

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
  // One Touchstone file (among any other files) or port-network blocks; a
  // drop always fills trace 1.
  bool acceptDrop(QDropEvent* event, bool perform) override;
  bool supportsAction(ToolActionType action) const override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  DeltaL23LDockWidget* dockWidget() const { return dock_.data(); }
  DeltaL23LMainWidget* mainWidget() const { return main_widget_.data(); }
  SolverJob* job() const { return job_.get(); }

 public slots:
  bool calculateDeltaLResult();
  void onCalculateDeltaLJobFinished(bool all_ok);
  void updateWidgetStates() {}
  // The Delta-L preferences; accepted, the results are redrawn with the new
  // report frequencies.
  void handleActionConfigure() override;

 private:
  const DeltaL23LToolTraits& traits_;
  std::unique_ptr<Ui::DeltaL23LToolPage> ui_;
  QPointer<DeltaL23LDockWidget> dock_;
  QPointer<DeltaL23LMainWidget> main_widget_;
  std::unique_ptr<SolverJob> job_;
};
