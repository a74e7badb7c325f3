#pragma once
// The PCR check tool: the page on which the user collects networks, sets the calculation
// settings of the passivity, causality and reciprocity check, runs it in the solver and
// inspects the quality levels and plots.

#include "plugins/tool_pcr_check/pcr_check_matrix_model.h"
#include "plugins/tool_pcr_check/pcr_check_tool_interface.h"

#include <QList>
#include <QPointer>
#include <QScopedPointer>
#include <QSharedPointer>

#include <memory>

class PcrCheckAllJob;
class PlotCurveSettings;
class PlotWidget;
class PortNetworkChecker;
class PortNetworkMatrixWidget;
class QAction;
class QMenu;

namespace Ui {
class PcrCheckWidget;
}

// The plots the result area offers, in the order of its selector.
enum PcrResultPlotType : int {
  PcrResultPulseResponse = 0,
  PcrResultMagnitude = 1,
  PcrResultPhase = 2,
  PcrResultPassivityReport = 3,
};

class PcrCheckTool : public PcrCheckToolInterface {
  Q_OBJECT
 public:
  static constexpr char kId[] = "pcr_check";

  PcrCheckTool();
  ~PcrCheckTool() override;

  // The first call creates the window widgets all instances share (none so far); a later one
  // is a fault of the caller.
  static void setupWindow(IdeWindowInterface* window);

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
  bool supportsAction(ToolActionType action) const override;

  void handlePublicAction(int action, PortNetworkPtr pn) override;
  QString addMatricesToInputPnList(const QList<PortNetworkPtr>& pns, bool check) override;
  QString addToInputPnList(PortNetworkPtr pn, bool check) override;
  void selectInputRow(int row) override;

  // The input check of drops, the add button and the public action: even port counts once
  // the page exists.
  PortNetworkChecker createPortNetworkChecker() const;

  bool eventFilter(QObject* watched, QEvent* event) override;

  // The page's widgets, for tests that drive it.
  Ui::PcrCheckWidget* ui() const { return ui_.get(); }
  PcrCheckMatrixModel* model() { return &pn_model_; }

 public slots:
  void handleActionConfigure() override;

  // The result plots and views; they arrive with the check results.
  void renderSelectedPlot();
  void renderMagnitudeOrPhasePlot(bool magn, bool clear = false);
  void renderMagnitudePlot();
  void renderPhasePlot();
  void renderPulseResponsePlot(bool clear = false);
  void renderPassivityReportPlot(bool clear = false);
  void onAddEntryClicked();
  void onRemoveEntryClicked();
  void onRemoveAllEntriesClicked();
  void onExportPassiveMatrixTriggered();
  void onExportCausalMatrixTriggered();
  void onExportReciprocalMatrixTriggered();
  void onResultCheckTypeChanged();
  void onResultResultTypeChanged();
  void onPnMatrixWidgetButtonsToggled();
  void onPnListChanged();
  void onPnListSelectionChanged();
  void onPnListCurrentIndexChanged();
  bool onCheckSelectedClicked();
  bool onCheckAllClicked();
  void onCheckAllJobFinished(bool all_ok);
  void updateWidgetStates();
  void reloadToolMenus();

 private:
  void updatePnListRowForMixedMode(int row);
  // Colours the three quality cells of the row by the limits in force now.
  void updatePnListRowQualityCells(int row, Core::PcrCheckInfoPtr info);
  void updateResultLabels();
  void updateResultComponentMatrix();
  QString prefixOrKey(const QString& prefix) const;

  std::unique_ptr<Ui::PcrCheckWidget> ui_;
  QPointer<QMenu> export_menu_;
  QPointer<QAction> export_passive_action_;
  QPointer<QAction> export_causal_action_;
  QPointer<QAction> export_reciprocal_action_;
  QSharedPointer<QMenu> plot_menu_;
  QSharedPointer<QMenu> plot_original_menu_;
  QSharedPointer<QMenu> plot_passive_menu_;
  QSharedPointer<QMenu> plot_causal_menu_;
  QSharedPointer<QMenu> plot_reciprocal_menu_;
  QSharedPointer<PlotWidget> total_passivity_plot_;
  QSharedPointer<PlotWidget> magnitude_plot_;
  QSharedPointer<PlotWidget> phase_plot_;
  QSharedPointer<PlotWidget> pulse_response_plot_;
  QList<QSharedPointer<PlotCurveSettings>> total_passivity_curves_;
  QList<QSharedPointer<PlotCurveSettings>> magnitude_curves_;
  QList<QSharedPointer<PlotCurveSettings>> phase_curves_;
  QList<QSharedPointer<PlotCurveSettings>> pulse_response_curves_;
  std::unique_ptr<PcrCheckAllJob> check_job_;
  bool check_selected_only_ = false;
  PcrCheckMatrixModel pn_model_;
  std::unique_ptr<PortNetworkMatrixWidget> pn_matrix_widget_;
};
