#pragma once
// The SNP Comparison tool: the relative and absolute error between two networks, one plot per
// picked element, and a PDF report of every element. Its input panel is this instance's page
// of a dock that all instances share. Everything runs on the GUI thread; no solver job.

#include "ide/public/tool_base.h"
#include "plugin_tools/plot/plot_grid.h"
#include "plugins/tool_parameter_comparison/parameter_comparison_dock_widget.h"

#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QVector>

#include <memory>

class PlotWidget;
class QDockWidget;

namespace Ui {
class ParameterComparisonWidget;
}

class ParameterComparisonTool : public ToolBase {
  Q_OBJECT
 public:
  static constexpr char kId[] = "parameter_comparison";

  ParameterComparisonTool();
  ~ParameterComparisonTool() override;

  // Creates the dock the instances share; once per main window.
  static void setupWindow(IdeWindowInterface* window);
  static QDockWidget* sharedDock();

  QString getId() const override;
  QString getTitle(bool full, bool escape_ampersands) const override;
  QIcon getIcon() const override;
  void onToolDeactivated(ToolBaseWeakPtr next_tool, IdeWindowInterface* window) override;
  void onToolActivated(ToolBaseWeakPtr previous_tool, IdeWindowInterface* window) override;
  bool ownsWidget(QPointer<QWidget> widget) const override;
  QPointer<QWidget> run() override;
  void saveUiState(QString prefix) override;
  void restoreUiState(QString prefix) override;
  // One Touchstone file (the other files of the drag are left out) or port-network blocks;
  // a drop always goes to Input 1.
  bool acceptDrop(QDropEvent* event, bool perform) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  ParameterComparisonDockWidget* dockWidget() const { return dock_widget_.data(); }
  Ui::ParameterComparisonWidget* ui() const { return ui_.get(); }
  const QVector<QSharedPointer<PlotWidget>>& plots() const { return plots_; }

 public slots:
  void showPlots();

 private:
  std::unique_ptr<Ui::ParameterComparisonWidget> ui_;
  QPointer<ParameterComparisonDockWidget> dock_widget_;
  QVector<QSharedPointer<PlotWidget>> plots_;
  PlotGridMaximizer plot_maximizer_;
  QString shown_pair_words_;  // what the output pane was last told of the inputs
};
