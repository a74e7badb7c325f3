#pragma once
// The Delta-L+ (1L) tool: for the selected DUT its SDD21 curves and, after a
// calculation, its TDR impedance curves; for all DUTs the loss and impedance
// statistics tables; a PDF report. The time-domain networks come from a
// solver job; any input change empties them.

#include "ide/public/tool_base.h"
#include "plugins/common_deltal/delta_l_1l_dut_records.h"
#include "plugins/common_deltal/delta_l_1l_plots.h"
#include "plugins/tool_deltal_1l/deltal_1l_dock_widget.h"
#include "plugins/tool_deltal_1l/deltal_1l_time_parameters_job.h"

#include <QPointer>
#include <QSharedPointer>
#include <QStandardItemModel>

#include <memory>

class PlotWidget;
class QDockWidget;
namespace Ui {
class DeltaL1LWidget;
}

class DeltaL1LTool : public ToolBase {
  Q_OBJECT
 public:
  static constexpr char kId[] = "deltal_1l";

  DeltaL1LTool();
  ~DeltaL1LTool() override;

  // Creates the dock panel the instances share; once per process.
  static void setupWindow(IdeWindowInterface* window);
  static QDockWidget* sharedDock();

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
  bool supportsAction(ToolActionType action) const override;

  DeltaL1LDockWidget* dockWidget() const { return dock_.data(); }
  Ui::DeltaL1LWidget* form() const { return ui_.get(); }
  const QSharedPointer<PlotWidget>& dutPlot() const { return dut_plot_; }
  const QSharedPointer<PlotWidget>& tdrPlot() const { return tdr_plot_; }
  QStandardItemModel* dutInfoModel() { return &dut_info_model_; }
  QStandardItemModel* summaryModel() { return &summary_model_; }
  const DeltaL1LDutMap& results() const { return results_; }
  DeltaL1LTimeParametersJob* job() const { return job_.get(); }

 public slots:
  bool calculateTdr();
  void onCalculateTdrJobFinished(bool all_ok);
  void renderDutPlot();
  void renderTdrPlot();
  void onPlatformChanged() {}
  void showInput();
  void clearResult();
  void onSaveReportButtonClicked();
  void updateWidgetStates();
  void showResult();
  // The Delta-L preferences; accepted, the tables take the new frequencies.
  void handleActionConfigure() override;

 private:
  LengthValue traceLength() const;
  void fillResultTables();

  std::unique_ptr<Ui::DeltaL1LWidget> ui_;
  QPointer<DeltaL1LDockWidget> dock_;
  QSharedPointer<PlotWidget> dut_plot_;
  QSharedPointer<PlotWidget> tdr_plot_;
  DeltaL1LCurveSettings dut_curve_settings_;
  DeltaL1LCurveSettings tdr_curve_settings_;
  QStandardItemModel dut_info_model_;
  QStandardItemModel summary_model_;
  std::unique_ptr<DeltaL1LTimeParametersJob> job_;
  DeltaL1LDutMap results_;
};
