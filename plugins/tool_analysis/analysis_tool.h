#pragma once
// The Analysis tool: a grid of plots over the networks of its panel, in one of three modes:
// chosen matrix elements over frequency, TDR/TDT responses, or eye diagrams. The panel is this
// instance's page of a dock that all instances share. The tool computes nothing itself: the
// frequency plots come straight from the inputs, the TDR/TDT and eye calculations run as
// solver jobs, and the tool keeps the results of the last successful run of each.

#include "core/eye_analysis/eye_analysis_records.h"
#include "core/tdr_tdt/tdr_tdt_result.h"
#include "ide/public/tool_base.h"
#include "plugin_tools/plot/plot_grid.h"
#include "plugins/tool_analysis/analysis_dock_widget.h"

#include <QPointer>
#include <QSharedPointer>
#include <QVector>

#include <memory>

class EyeAnalysisCalculateEyeJob;
class PlotWidget;
class QDockWidget;
class QFrame;
class TdrTdtJob;

namespace Ui {
class AnalysisWidget;
}

class AnalysisTool : public ToolBase {
  Q_OBJECT
 public:
  static constexpr char kId[] = "analysis";

  AnalysisTool();
  ~AnalysisTool() override;

  // Creates the dock the instances share, on the right of a screen less than 1080 pixels high
  // and on the left otherwise. Once per main window.
  static void setupWindow(IdeWindowInterface* window);
  // The shared dock; null before setupWindow.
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
  // Touchstone files (the others of the drag are left out) and port-network blocks.
  bool acceptDrop(QDropEvent* event, bool perform) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  // For tests that drive the page.
  AnalysisDockWidget* dockWidget() const { return dock_widget_.data(); }
  Ui::AnalysisWidget* ui() const { return ui_.get(); }
  const QVector<QSharedPointer<PlotWidget>>& plots() const { return plots_; }
  TdrTdtJob* tdrTdtJob() const { return tdr_tdt_job_.get(); }
  EyeAnalysisCalculateEyeJob* eyeJob() const { return eye_job_.get(); }
  QVector<QSharedPointer<Core::TdrTdtResult>>& tdrTdtResults() { return tdr_tdt_results_; }
  QVector<QSharedPointer<Core::EyeAnalysisResult>>& eyeResults() { return eye_results_; }

 public slots:
  bool onTimeCalculationRequested();
  void onTimeCalculationJobFinished(bool all_ok);
  bool onEyeCalculationRequested();
  void onEyeCalculationJobFinished(bool all_ok);
  void clearResults();
  void showPlots();
  void updateWidgetStates();

 private:
  // The plot builders (analysis_tool_plots.cpp); each starts with clearPlots.
  void clearPlots();
  void showFrequencyPlots();
  void showTimePlots();
  void showEyePlots();
  // A new plot with its stored look under "<type id><suffix>", placed at the cell.
  QSharedPointer<PlotWidget> addPlot(const QString& key_suffix, int row, int column);

  std::unique_ptr<Ui::AnalysisWidget> ui_;
  QPointer<AnalysisDockWidget> dock_widget_;
  std::unique_ptr<TdrTdtJob> tdr_tdt_job_;
  QVector<QSharedPointer<Core::TdrTdtResult>> tdr_tdt_results_;
  std::unique_ptr<EyeAnalysisCalculateEyeJob> eye_job_;
  QVector<QSharedPointer<Core::EyeAnalysisResult>> eye_results_;
  QVector<QSharedPointer<PlotWidget>> plots_;
  PlotGridMaximizer plot_maximizer_;
};
