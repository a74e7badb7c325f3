#pragma once
// The page of the EUL FEXT Analysis tool: two measured striplines, a THRU and an EUL structure,
// each given as its DUT or as a 2-line structure (total structure plus 2x THRU), their shared
// stack-up and the time window of the FEXT comparison; the results tab shows Dk, Df and the
// roughness level, the model matrices and the comparison plots.
//
// The widget maps its controls to and from `Core::EulFextSettings`, keeps its UI state in the
// settings store under its prefix ("eul_fext") and imports and exports EUL FEXT settings files.

#include "core/material_characterization/eul_fext.h"
#include "core/port_network/port_network.h"
#include "plugins/tool_eul_fext/eul_fext_jobs.h"

#include <QAction>
#include <QDrag>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <memory>

class ComponentPlotData;
class IdeWindowInterface;
class PlotCurveSettings;
class PlotWidget;
class PortNetworkChecker;
class PortNetworkMatrixWidget;
class QDropEvent;
class QLabel;
class QLineEdit;
class Ui_EulFextWidget;

// The tool drives this page the way it drives MaterialCharacterizationWidget, hence the
// same calls (UI state, settings, files, drops); what the calls do differs, two structures
// against one. The controls, exports and settings-file steps both fill alike are shared in
// common_material_characterization.
class EulFextWidget : public QWidget {
  Q_OBJECT
 public:
  // The input slots of createInputChecker.
  enum InputSlot { kThruInput1 = 0, kThruInput2 = 1, kEulInput1 = 2, kEulInput2 = 3 };

  // No parent: the tool places the widget.
  EulFextWidget(const QString& settings_prefix, IdeWindowInterface* ide_window);
  ~EulFextWidget() override;

  // An empty prefix means the widget's own.
  void saveUiState(QString prefix);
  void restoreUiState(QString prefix);

  // Copies the controls into settings_.
  void uiToSettings();
  // Shows the record in the controls.
  void settingsToUi(const Core::EulFextSettings& settings);

  void importSettings();
  void exportSettings();

  // Whether the drag data is acceptable; with apply the data is taken.
  bool handleDrop(QDropEvent* event, bool apply);

  // The input setters: an empty text on success, else the checker's reason (only with check).
  QString setThruTotalStructurePn(const PortNetworkPtr& pn, bool check);
  QString setThru2xThruPn(const PortNetworkPtr& pn, bool check, bool select_two_line);
  QString setThruDutPn(const PortNetworkPtr& pn, bool check);
  QString setEulTotalStructurePn(const PortNetworkPtr& pn, bool check);
  QString setEul2xThruPn(const PortNetworkPtr& pn, bool check, bool select_two_line);
  QString setEulDutPn(const PortNetworkPtr& pn, bool check);

  // The port-count check of an input slot; any_trace_type allows 2 and 4 ports for input 1.
  PortNetworkChecker createInputChecker(int slot, bool any_trace_type) const;

  // Keeps the record and the networks of a finished calculation (any network may be null) and
  // shows them.
  void takeResults(const QSharedPointer<Core::EulFextResult>& result,
                   const PortNetworkPtr& thru_dut_pn, const PortNetworkPtr& eul_dut_pn,
                   const PortNetworkPtr& smooth_pn, const PortNetworkPtr& rough_pn);
  // Drops every result and refreshes the display and the control states.
  void clearResults();
  // Shows the current results.
  void refreshResults();

  QString settingsPrefix() const { return settings_prefix_; }

  // What the plot-button menus hand the Component Plot tool: a copy of one network, or null
  // (with a soft assertion) when the network is gone.
  QSharedPointer<ComponentPlotData> plotToolGetThruInputPn1Data() const;
  QSharedPointer<ComponentPlotData> plotToolGetThruInputPn2Data() const;
  QSharedPointer<ComponentPlotData> plotToolGetEulInputPn1Data() const;
  QSharedPointer<ComponentPlotData> plotToolGetEulInputPn2Data() const;
  QSharedPointer<ComponentPlotData> plotToolGetSmoothBlockData() const;
  QSharedPointer<ComponentPlotData> plotToolGetRoughBlockData() const;
  QSharedPointer<ComponentPlotData> plotToolGetThruResultDutBlockData() const;
  QSharedPointer<ComponentPlotData> plotToolGetEulResultDutBlockData() const;

  // For tests that drive the page.
  Ui_EulFextWidget* ui() const { return ui_.get(); }
  QSharedPointer<Core::EulFextSettings> settings() const { return settings_; }
  PortNetworkPtr inputThruPn1() const { return input_thru_pn1_; }
  PortNetworkPtr inputThruPn2() const { return input_thru_pn2_pn_; }
  PortNetworkPtr inputEulPn1() const { return input_eul_pn1_; }
  PortNetworkPtr inputEulPn2() const { return input_eul_pn2_pn_; }
  QSharedPointer<PlotWidget> comparisonPlot() const { return comparison_plot_; }
  QSharedPointer<PlotWidget> fextPlot() const { return fext_plot_; }
  QSharedPointer<PlotWidget> dkdfPlot() const { return dkdf_plot_; }
  PortNetworkMatrixWidget* plotButtonMatrix() const { return plot_button_matrix_; }
  QMenu* smoothExportMenu() const { return smooth_export_menu_; }
  QMenu* roughExportMenu() const { return rough_export_menu_; }
  QSharedPointer<Core::EulFextResult> result() const { return result_; }
  PortNetworkPtr resultSmoothPn() const { return result_smooth_pn_; }
  PortNetworkPtr resultRoughPn() const { return result_rough_pn_; }
  PortNetworkPtr resultThruDutPn() const { return result_thru_dut_pn_; }
  PortNetworkPtr resultEulDutPn() const { return result_eul_dut_pn_; }
  EulFextCalculateJob* calculateJob() const { return calculate_job_.get(); }
  EulFextCalculateRoughJob* roughJob() const { return rough_job_.get(); }
  QString imlcTmpDir() const { return imlc_tmp_dir_; }
  // The eight plot-button menus in button order: the four inputs, smooth, rough, THRU DUT and
  // EUL DUT.
  QList<QMenu*> plotButtonMenus() const;
  // The drag that a press on a result label started, while it lives.
  QDrag* currentDrag() const { return drag_.data(); }

 public slots:
  void onThruCalcFromDutRadioToggled();
  void onEulCalcFromDutRadioToggled();
  void onThruTraceTypeRadioToggled();
  void onEulTraceTypeRadioToggled();
  void onCopperConductivityActivated(int index);
  void onUnitsChanged();
  void onBrowseThruInputPn1Clicked();
  void onBrowseThruInputPn2Clicked();
  void onBrowseEulInputPn1Clicked();
  void onBrowseEulInputPn2Clicked();
  void onCalculateClicked();
  void onCalculateJobFinished(bool all_ok);
  void onRecalculateRoughBlockButtonClicked();
  void onRoughJobFinished(bool all_ok);
  void onExportSmoothPnClicked();
  void onExportSmoothImpClicked();
  void onExportSmoothTabClicked();
  void onExportRoughBlockClicked();
  void onExportRoughImpClicked();
  void onExportRoughTabClicked();
  void onThruDutResultExportClicked();
  void onEulDutResultExportClicked();
  void updateWidgetStates();
  void reloadToolMenus();
  void renderFextPlot(bool clear);
  void renderFextPlot() { renderFextPlot(false); }
  void renderComparisonPlot(bool clear);
  void renderComparisonPlot() { renderComparisonPlot(false); }
  void renderDkdfPlot(bool clear);
  void renderDkdfPlot() { renderDkdfPlot(false); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildValidatorsAndCombos();
  void connectControls();
  void buildExportMenus();
  void buildPlots();
  // Label text and row visibility of one structure's option (2-line structure or DUT).
  void showThruOption(bool two_line);
  void showEulOption(bool two_line);
  // The calls that bring labels, rows and enabled states in line after a programmatic change.
  void refreshDependentControls();
  // The warnings that concern a result field: a core or prepreg Dk no laminate has, as the field
  // shows it, and a Df the run warned about; empty where there is none.
  QString dkFieldWarning(double dk) const;
  QString dfFieldWarning() const;

  // Deep copies for the jobs and plots, null without the network or when preparing it fails
  // (the error goes to the message output): THRU input 1 with the page's port order, never
  // converted. The THRU DUT result and input 1 as the comparison plot draws them beside the
  // S-parameter model: their S form at 50 ohm (materialPlotCopy), converted leniently.
  PortNetworkPtr cloneThruInputPn1() const;
  PortNetworkPtr cloneThruDutPn() const;
  PortNetworkPtr plotCopyOfThruInputPn1() const;
  // The other inputs for a job, each with its side's port order and never converted; input 2
  // only when its side is a 2-line structure.
  PortNetworkPtr cloneThruInputPn2() const;
  PortNetworkPtr cloneEulInputPn1() const;
  PortNetworkPtr cloneEulInputPn2() const;

  // The calculation (eul_fext_widget_calculation.cpp): a fresh working folder in
  // imlc_tmp_dir_ (false, with the reason shown, when it cannot be made); the four result
  // fields into the record (a text that is no number gives 0; the level is always present).
  bool prepareWorkingFolder();
  void updateResultFromUi(Core::EulFextResult& result) const;

  // The remembered folder of every file dialog of the page.
  QString importExportPrefix() const;
  // The network chosen in the open dialog for an input slot (odd/even port order), or null.
  PortNetworkPtr browseInput(int slot);
  void exportImlcDeck(const QString& proposed_name, double roughness_level);
  // A drag of the label's network, when it has one; true when the press started it.
  bool startResultDrag(QLabel* label, const PortNetworkPtr& pn, const QPoint& press_pos);

  std::unique_ptr<Ui_EulFextWidget> ui_;
  QString settings_prefix_;
  IdeWindowInterface* ide_window_ = nullptr;
  std::unique_ptr<EulFextCalculateJob> calculate_job_;
  std::unique_ptr<EulFextCalculateRoughJob> rough_job_;
  PortNetworkPtr input_thru_pn1_;
  PortNetworkPtr input_thru_pn2_pn_;
  PortNetworkPtr input_eul_pn1_;
  PortNetworkPtr input_eul_pn2_pn_;
  PortNetworkPtr result_thru_dut_pn_;
  PortNetworkPtr result_eul_dut_pn_;
  // Inputs whose plot copy was refused and told: the plots draw them without telling again.
  mutable QList<PortNetworkPtr> told_plot_refusals_;
  QSharedPointer<Core::EulFextSettings> settings_;
  QSharedPointer<Core::EulFextResult> result_;
  // The warnings of the calculation that gave the results.
  QStringList result_warnings_;
  PortNetworkPtr result_smooth_pn_;
  PortNetworkPtr result_rough_pn_;
  QSharedPointer<PlotWidget> comparison_plot_;
  QVector<QSharedPointer<PlotCurveSettings>> comparison_curve_settings_;
  // The curve titles of the last comparison render: an entry whose position now shows another
  // element starts with a fresh look (and title).
  QStringList comparison_curve_titles_;
  QSharedPointer<PlotWidget> fext_plot_;
  QVector<QSharedPointer<PlotCurveSettings>> fext_curve_settings_;
  QSharedPointer<PlotWidget> dkdf_plot_;
  QVector<QSharedPointer<PlotCurveSettings>> dkdf_curve_settings_;
  QSharedPointer<QMenu> thru_input_pn1_plot_menu_;
  QSharedPointer<QMenu> thru_input_pn2_plot_menu_;
  QSharedPointer<QMenu> eul_input_pn1_plot_menu_;
  QSharedPointer<QMenu> eul_input_pn2_plot_menu_;
  QSharedPointer<QMenu> smooth_pn_plot_menu_;
  QSharedPointer<QMenu> rough_pn_plot_menu_;
  QSharedPointer<QMenu> thru_dut_pn_plot_menu_;
  QSharedPointer<QMenu> eul_dut_pn_plot_menu_;
  QPointer<QMenu> smooth_export_menu_;
  QPointer<QAction> export_smooth_pn_action_;
  QPointer<QAction> export_smooth_imp_action_;
  QPointer<QAction> export_smooth_tab_action_;
  QPointer<QMenu> rough_export_menu_;
  QPointer<QAction> export_rough_pn_action_;
  QPointer<QAction> export_rough_imp_action_;
  QPointer<QAction> export_rough_tab_action_;
  QString imlc_tmp_dir_;
  PortNetworkMatrixWidget* plot_button_matrix_ = nullptr;
  QPointer<QDrag> drag_;
};
