#pragma once
// The PCR check tool: the page on which the user collects networks, sets the calculation
// settings of the passivity, causality and reciprocity check, runs it in the solver and
// inspects the quality levels and plots.

#include "plugins/tool_pcr_check/pcr_check_matrix_model.h"
#include "plugins/tool_pcr_check/pcr_check_tool_interface.h"
#include "plugins/tool_pcr_check/pcr_interpolated_enforced_pn_info.h"
#include "plugins/tool_pcr_check/pcr_matrix_settings.h"

#include <QAction>
#include <QList>
#include <QPointer>
#include <QScopedPointer>
#include <QSharedPointer>

#include <memory>

class ComponentPlotData;
class PcrCheckAllJob;
class PlotCurveSettings;
class PlotWidget;
class PortNetworkChecker;
class PortNetworkMatrixWidget;
class QAction;
class QMenu;
class QPushButton;

using ComponentPlotDataPtr = QSharedPointer<ComponentPlotData>;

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

  // The calculation settings the settings widgets hold.
  Core::PcrSettings getCalculationSettings() const;
  // The data of the current row of the input list; null or false without a current row.
  PortNetworkPtr getCurrentPn() const;
  Core::PcrCheckInfoPtr getCurrentCheckInfo() const;
  PcrInterpolatedEnforcedPnInfoPtr getCurrentEnforcedPnInfo() const;
  PcrMatrixSettingsPtr getCurrentMatrixSettings() const;
  bool getCurrentPnMixedModeChecked() const;
  bool getPnMixedModeChecked(int row) const;
  // Stores the results of a finished check (result i for the i-th row sent: the current row
  // alone, or every row) and refreshes the views.
  void storeCheckResults(const QList<Core::PcrCheckInfoPtr>& results, bool selected_only);

  // The page's widgets, the job and the plots, for tests that drive the page.
  Ui::PcrCheckWidget* ui() const { return ui_.get(); }
  PcrCheckMatrixModel* model() { return &pn_model_; }
  PcrCheckAllJob* checkJob() const { return check_job_.get(); }
  PortNetworkMatrixWidget* matrixWidget() const { return pn_matrix_widget_.get(); }
  PlotWidget* magnitudePlot() const { return magnitude_plot_.data(); }
  PlotWidget* phasePlot() const { return phase_plot_.data(); }
  PlotWidget* pulseResponsePlot() const { return pulse_response_plot_.data(); }
  PlotWidget* totalPassivityPlot() const { return total_passivity_plot_.data(); }
  QAction* exportPassiveAction() const { return export_passive_action_.data(); }
  QAction* exportCausalAction() const { return export_causal_action_.data(); }
  QAction* exportReciprocalAction() const { return export_reciprocal_action_.data(); }
  // The plot button's menu and its four submenus ("Original", "Passive", "Causal",
  // "Reciprocal"), null until a plot tool type is registered and a tool list is at hand.
  QMenu* plotMenu() const { return plot_menu_.data(); }
  QList<QMenu*> plotSubmenus() const;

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
  // Stores the result of a row with its resampled model networks and colours its cells.
  void updatePnListRowForResult(int row, Core::PcrCheckInfoPtr info);
  // Puts the models and element keys of a checked submatrix back into the full mixed-mode
  // matrix of the row.
  void updateCheckInfoForRowWithSubmatrix(Core::PcrCheckInfoPtr info, int row);
  // Colours the three quality cells of the row by the limits in force now.
  void updatePnListRowQualityCells(int row, Core::PcrCheckInfoPtr info);
  void updateResultLabels();
  void updateResultComponentMatrix();
  // The picker's callback: colours an element button by its quality level.
  void decorateResultMatrixButton(QPushButton* button, int row, int column);
  // Makes the PcrMatrixSettings of a check of the row and returns the network to send (throws
  // when the mixed-mode form or the submatrix cannot be made). The settings reach the row only
  // with the check's results.
  PortNetworkPtr prepareRowForCheck(int row, PcrMatrixSettingsPtr& settings);
  // Replaces the job, connects it and runs it; settings[i] is how pns[i] was prepared.
  bool startCheck(const QList<PortNetworkPtr>& pns, const QList<PcrMatrixSettingsPtr>& settings,
                  bool selected_only);
  // The data of one row (null outside the list).
  template <class T>
  T rowData(int row, int role) const;
  // The checked element of the picker; false when none.
  bool selectedComponent(int& row, int& column) const;
  // The resampled model of the check type (null for another type or without record).
  PortNetworkPtr currentEnforcedPn(int check) const;
  // Offers the model of a check type (a PcrCheckType value) for saving as a Touchstone file.
  void exportModel(int check);
  // The plot data the submenus of the plot button hand to a plot tool: bound to a copy of the
  // row's input network or of one of its resampled models; null when that network is absent.
  ComponentPlotDataPtr createOriginalPlotData() const;
  ComponentPlotDataPtr createPassivePlotData() const;
  ComponentPlotDataPtr createCausalPlotData() const;
  ComponentPlotDataPtr createReciprocalPlotData() const;
  static ComponentPlotDataPtr createPlotData(const PortNetworkPtr& pn);
  // The current row (-1 without one) and the check and result types chosen.
  int currentRow() const;
  int selectedCheckType() const;
  int selectedResultType() const;
  // The network in mixed-mode form with the port order (throws when it cannot be converted).
  PortNetworkPtr mixedModeForm(const PortNetworkPtr& pn, int port_order) const;
  // The element's name in the network's own matrix naming; empty without network or element.
  static QString componentName(const PortNetworkPtr& pn, int row, int column);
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
  // How the networks of the running check were prepared, in the job's order.
  QList<PcrMatrixSettingsPtr> check_settings_;
  PcrCheckMatrixModel pn_model_;
  std::unique_ptr<PortNetworkMatrixWidget> pn_matrix_widget_;
  struct MixedModeCache {
    PortNetworkPtr source;
    int port_order = 0;
    PortNetworkPtr converted;
  };
  mutable MixedModeCache mixed_cache_;
};
