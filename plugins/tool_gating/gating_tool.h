#pragma once
// The Gating tool: has the solver convert one input network to time-domain parameters, lets
// the user define gates on chosen elements, applies them here on the GUI thread, shows the
// original and gated responses in a time and a frequency plot, and has the solver convert the
// gated time parameters back to S-parameters.
//
// Its results form a chain: the time parameters (original_time_pn_) come from the input, the
// gated time parameters (gated_time_pn_) from them and the gates, the gated S-parameters
// (gated_freq_pn_) from all of it. A change of the input or of the conversion settings clears
// the whole chain, a change of the gates the gated S-parameters.
//
// Every instance has its own page and its own dock panel; all instances share one dock widget
// of the main window, which shows the active instance's panel.

#include "core/gating/gating_settings.h"
#include "core/port_network/port_network.h"
#include "ide/public/tool_base.h"
#include "plugins/tool_gating/gating_dock_widget.h"
#include "plugins/tool_gating/gating_plot_settings.h"

#include <QAction>
#include <QList>
#include <QPointer>
#include <QSharedPointer>
#include <QStandardItemModel>
#include <QString>

#include <memory>
#include <optional>

class GatingParametersJob;
class PlotCurveSettings;
class PlotWidget;
class PortNetworkMatrixWidget;
class QDockWidget;
class QMenu;

using PlotWidgetPtr = QSharedPointer<PlotWidget>;

namespace Ui {
class GatingWidget;
}

class GatingTool : public ToolBase {
  Q_OBJECT
 public:
  static constexpr char kId[] = "gating";
  static constexpr char kDockObjectName[] = "gating_tool_dock";
  // The gate index carried by the first item of a gate table row.
  static constexpr int kGateIndexRole = Qt::UserRole + 1;
  // The slider's full scale stands for half of the time window.
  static constexpr int kSliderScale = 10000;

  GatingTool();
  ~GatingTool() override;

  // Creates the dock widget all Gating tools share; once per main window.
  static void setupWindow(IdeWindowInterface* window);
  // The shared dock widget; null before setupWindow.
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
  bool supportsAction(ToolActionType action) const override;

  // Applies the gates, the differential mode, the port order, the rise time and the delay,
  // and shows them.
  void setGatingSettings(const Core::GatingSettings& settings);
  // The gate of the selected table row; -1 without a selection.
  int getSelectedGateIndex() const;

  // The page's parts and results, for tests that drive the page.
  Ui::GatingWidget* ui() const { return ui_.get(); }
  GatingDockWidget* dockPanel() const { return dock_panel_.data(); }
  PortNetworkMatrixWidget* gateComponentsPicker() const { return gate_components_.get(); }
  QStandardItemModel* gatesModel() { return &gates_model_; }
  GatingParametersJob* job() const { return job_.get(); }
  PlotWidget* timePlot() const { return time_plot_.data(); }
  PlotWidget* freqPlot() const { return freq_plot_.data(); }
  QAction* exportOriginalAction() const { return export_original_action_.data(); }
  QAction* exportGatedAction() const { return export_gated_action_.data(); }
  QSharedPointer<Core::GatingSettings> settings() const { return settings_; }
  PortNetworkPtr inputPn() const { return input_pn_; }
  PortNetworkPtr originalTimePn() const { return original_time_pn_; }
  PortNetworkPtr gatedTimePn() const { return gated_time_pn_; }
  PortNetworkPtr gatedFreqPn() const { return gated_freq_pn_; }

 signals:
  // The gate list changed in a way that changes the gating (not by adding a gate).
  void gatesChanged();

 public slots:
  void onInputPnChanged();
  void onInputSignalChanged();
  void onGatesChanged();
  void onGatesSelectionChanged();
  void onCurrentGateSliderMoved();
  void onCurrentGateSliderReleased();
  void onGateStartStopEditingFinished();
  void onCurrentGateSettingsChanged();
  void onGateAddButtonClicked();
  void onGateRemoveButtonClicked();
  void onGateRemoveAllButtonClicked();
  void onGateMoveUpButtonClicked();
  void onGateMoveDownButtonClicked();
  // Starts the conversion of the input to time parameters; false when no job started.
  bool calculateTimeParameters();
  void onCalculateTimeParametersJobFinished(bool all_ok);
  // Gates every element and starts the conversion back; false when no job started.
  bool calculateSParameters();
  void onCalculateSParametersJobFinished(bool all_ok);
  // Gates a copy of the time parameters into gated_time_pn_ (into the storage of the last
  // copy where there is one): the elements checked in the
  // dock's "Time" tab, or every element. False when nothing was gated.
  bool applyGating(bool plot_components_only);
  void renderTimePlot(bool clear = false);
  void renderFreqPlot(bool clear = false);
  void clearTimeResult();
  void clearFreqResult();
  void onExportOriginalTimeParametersClicked();
  void onExportGatedTimeParametersClicked();
  void onExportSParametersClicked();
  void updateWidgetStates();
  void showTimeResult();
  void showFreqResult();
  void showResults();

  void handleActionImportSettings() override;
  void handleActionExportSettings() override;
  void handleActionRestoreDefaults() override;

 private:
  // Replaces the job with a new one whose end goes to the slot.
  GatingParametersJob* newJob(void (GatingTool::*finished)(bool));
  QString prefixOr(const QString& prefix) const;
  // The dock's differential check box.
  bool diffModeChecked() const;
  // Time parameters are there (with time points); reports the assertion when asked.
  bool hasTimeParameters() const;
  void reloadGatesTable();
  void updateGatesTableRow(int row);
  void setSliderValuesToSelectedGate();
  // Half of the time window in ns (the slider's full scale); 0 without time parameters.
  double sliderFullScaleNs() const;
  void selectGateRow(int row);
  void storeGates(const QVector<Core::GatingSingleGate>& gates);
  void exportTimeParameters(const PortNetworkPtr& network, const QString& default_name);

  std::unique_ptr<Ui::GatingWidget> ui_;
  // Owned by the tool; the shared dock's frame holds it while the tool is active.
  QPointer<GatingDockWidget> dock_panel_;
  std::unique_ptr<PortNetworkMatrixWidget> gate_components_;
  PlotWidgetPtr time_plot_;
  PlotWidgetPtr freq_plot_;
  QList<QSharedPointer<PlotCurveSettings>> time_curves_;
  QList<QSharedPointer<PlotCurveSettings>> freq_curves_;
  QStandardItemModel gates_model_;
  QPointer<QMenu> export_menu_;
  QPointer<QAction> export_original_action_;
  QPointer<QAction> export_gated_action_;
  std::unique_ptr<GatingParametersJob> job_;
  PortNetworkPtr input_pn_;
  PortNetworkPtr original_time_pn_;
  PortNetworkPtr gated_time_pn_;
  PortNetworkPtr gated_freq_pn_;
  QSharedPointer<Core::GatingSettings> settings_;
  // The rise time and delay the time parameters were computed with.
  TimeValue time_rise_time_{};
  TimeValue time_delay_{};
};
