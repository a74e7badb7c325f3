#pragma once
// The page of the Material Characterization tool: one measured stripline, given as its DUT or as
// a 2-line structure (total structure plus 2x THRU), its trace type and mode, the truncation
// frequency, the DUT length and the optional stack-up; the results show Dk, Df and the roughness
// level, the smooth and rough model matrices, the de-embedded DUT and three plots.
//
// The widget maps its controls to and from `Core::MaterialCharacterizationSettings`, keeps its
// UI state in the settings store under its prefix ("material_characterization") and imports and
// exports Material Characterization settings files.

#include "core/material_characterization/material_characterization.h"
#include "core/port_network/port_network.h"

#include <QAction>
#include <QByteArray>
#include <QMenu>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QVector>
#include <QWidget>

#include <memory>
#include <optional>

class ComponentPlotData;
class IdeWindowInterface;
class MaterialCharacterizationCalculateJob;
class MaterialCharacterizationCalculateRoughJob;
class PlotCurveSettings;
class PlotWidget;
class PortNetworkChecker;
class PortNetworkMatrixWidget;
class QDropEvent;
class QLineEdit;
class Ui_MaterialCharacterizationWidget;

class MaterialCharacterizationWidget : public QWidget {
  Q_OBJECT
 public:
  // No parent: the tool places the widget.
  MaterialCharacterizationWidget(const QString& settings_prefix, IdeWindowInterface* ide_window);
  ~MaterialCharacterizationWidget() override;

  // An empty prefix means the widget's own.
  void saveUiState(QString prefix);
  void restoreUiState(QString prefix);

  // Copies the controls into settings_.
  void uiToSettings();
  // The settings record the controls give, settings_ left as it is.
  Core::MaterialCharacterizationSettings settingsOfUi() const;
  // Shows the record in the controls.
  void settingsToUi(const Core::MaterialCharacterizationSettings& settings);

  void importSettings();
  void exportSettings();

  // Whether the drag data is acceptable (drag enter); with perform the data is also taken.
  bool acceptDrop(QDropEvent* event, bool perform);

  // Input 1 (total structure or DUT) and input 2 (2x THRU); null clears. With check a network
  // of other than 2 or 4 ports is refused: the reason comes back and the input stays.
  QString setInputPn1(const PortNetworkPtr& pn, bool check = false);
  QString setInputPn2(const PortNetworkPtr& pn, bool check = false);

  // The allowed port counts of an input: input 1's when it is loaded and not ignored, else 2
  // and 4 with allow_all, else 2 for a single-ended and 4 for a differential trace.
  PortNetworkChecker makeInputChecker(bool ignore_loaded_input1, bool allow_all) const;

  // Drops every result (the display follows).
  void clearResults();
  // Shows the current results.
  void refreshResults();
  // Names under the results the field solver that computed them, and says when the settings
  // on the page are no longer those they were computed with or another solver is chosen now;
  // empty without results.
  QString resultSourceText() const;

  // Copies for the jobs and results with the chosen port order, input 1 optionally in mixed mode
  // and input 2 as stored; null without the input or when the copy fails (reported). Input 2
  // only in 2-line mode.
  PortNetworkPtr cloneInputPn1(bool to_mixed_mode) const;
  PortNetworkPtr cloneInputPn2() const;
  // The copies the plots draw beside the S-parameter models and under S names: the network's
  // S form at 50 ohm (materialPlotCopy), in mixed mode where it can be; an input with the chosen
  // port order, the DUT result with its own.
  PortNetworkPtr plotCopyOfInput(const PortNetworkPtr& input) const;
  PortNetworkPtr cloneDutBlock() const;

  // The networks the plot-button menus hand to a plot tool; null (soft assertion) without one.
  QSharedPointer<ComponentPlotData> plotToolGetInputPn1Data() const;
  QSharedPointer<ComponentPlotData> plotToolGetInputPn2Data() const;
  QSharedPointer<ComponentPlotData> plotToolGetSmoothBlockData() const;
  QSharedPointer<ComponentPlotData> plotToolGetRoughBlockData() const;
  QSharedPointer<ComponentPlotData> plotToolGetResultDutBlockData() const;

  QString settingsPrefix() const { return settings_prefix_; }

  // Shows the results as a calculation would leave them; for benchmarks and tests that need
  // results without a solver.
  void setResults(const PortNetworkPtr& dut_block,
                  const QSharedPointer<Core::MaterialCharacterizationResult>& result,
                  const PortNetworkPtr& smooth_block, const PortNetworkPtr& rough_block);

  // For tests that drive the page.
  Ui_MaterialCharacterizationWidget* ui() const { return ui_.get(); }
  QSharedPointer<Core::MaterialCharacterizationSettings> settings() const { return settings_; }
  QSharedPointer<Core::MaterialCharacterizationResult> result() const { return result_; }
  PortNetworkPtr inputPn1() const { return input_pn1_; }
  PortNetworkPtr inputPn2() const { return input_pn2_; }
  PortNetworkPtr dutBlock() const { return dut_block_; }
  PortNetworkPtr smoothBlock() const { return smooth_block_; }
  PortNetworkPtr roughBlock() const { return rough_block_; }
  QByteArray smoothTabData() const { return smooth_tab_data_; }
  QByteArray roughTabData() const { return rough_tab_data_; }
  QString imlcTmpDir() const { return imlc_tmp_dir_; }
  MaterialCharacterizationCalculateJob* calculateJob() const { return calculate_job_.get(); }
  MaterialCharacterizationCalculateRoughJob* roughJob() const { return rough_job_.get(); }
  QSharedPointer<PlotWidget> inputPlot() const { return input_plot_; }
  QSharedPointer<PlotWidget> comparisonPlot() const { return comparison_plot_; }
  QSharedPointer<PlotWidget> dkdfPlot() const { return dkdf_plot_; }
  PortNetworkMatrixWidget* plotButtonMatrix() const { return plot_button_matrix_; }
  QMenu* smoothBlockExportMenu() const { return smooth_block_export_menu_; }
  QMenu* roughBlockExportMenu() const { return rough_block_export_menu_; }

 public slots:
  void onAlgorithmChanged();
  void onModeRadioToggled();
  void onCalcFromDutRadioToggled();
  void onInputStackUpGroupboxToggled(bool checked);
  void onTraceTypeRadioToggled();
  void onCopperConductivityActivated(int index);
  void onStackupLengthUnitChanged();
  void onTraceWidthUpdate();
  void onBrowseInputPn1Clicked();
  void onBrowseInputPn2Clicked();
  void onPortOrderChanged();
  void onCalculateClicked();
  void onCalculateJobFinished(bool all_ok);
  void onRecalculateRoughBlockButtonClicked();
  void onRoughJobFinished(bool all_ok);
  void onExportSmoothBlockClicked();
  void onExportSmoothImpClicked();
  void onExportSmoothTabClicked();
  void onExportRoughBlockClicked();
  void onExportRoughImpClicked();
  void onExportRoughTabClicked();
  void onDutResultExportClicked();
  void updateWidgetStates();
  void reloadToolMenus();
  void renderInputPlot(bool clear);
  void renderInputPlot() { renderInputPlot(false); }
  void renderComparisonPlot(bool clear);
  void renderComparisonPlot() { renderComparisonPlot(false); }
  void renderDkdfPlot(bool clear);
  void renderDkdfPlot() { renderDkdfPlot(false); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildCombosAndValidators();
  void connectControls();
  void buildExportMenus();
  void buildPlots();
  // The working folder of an IMLCRun run, fresh and private; false (after the box titled
  // `error_title`) when it cannot be made.
  bool prepareImlcTmpDir(const QString& error_title);
  // Reads a W-element table IMLCRun left in the working folder; empty when it cannot.
  QByteArray readImlcTable(const QString& file_name) const;
  void removeImlcTmpDir();
  // The warnings that concern the Dk and the Df field: a Dk no laminate has, as the field shows
  // it, and a Df the run warned about; empty where there is none.
  QString dkFieldWarning() const;
  QString dfFieldWarning() const;
  // Starts a drag of the network from the label; false without a network.
  bool startBlockDrag(QWidget* label, const PortNetworkPtr& pn, const QPoint& press_position);

  std::unique_ptr<Ui_MaterialCharacterizationWidget> ui_;
  QString settings_prefix_;
  IdeWindowInterface* ide_window_ = nullptr;
  std::unique_ptr<MaterialCharacterizationCalculateJob> calculate_job_;
  std::unique_ptr<MaterialCharacterizationCalculateRoughJob> rough_job_;
  PortNetworkPtr input_pn1_;
  PortNetworkPtr input_pn2_;
  PortNetworkPtr dut_block_;
  // Inputs whose plot copy was refused and told: the plots draw them without telling again.
  mutable QList<PortNetworkPtr> told_plot_refusals_;
  QSharedPointer<Core::MaterialCharacterizationSettings> settings_;
  QSharedPointer<Core::MaterialCharacterizationResult> result_;
  PortNetworkPtr smooth_block_;
  PortNetworkPtr rough_block_;
  QByteArray smooth_tab_data_;
  QByteArray rough_tab_data_;
  // The warnings of the calculation that gave the results.
  QStringList result_warnings_;
  // What the running calculation and the rough recalculation were started with, and what the
  // results on the page were computed with: the settings and whether IMLCRun (else the
  // built-in solver) built the model matrices. The solver is a setting of both material tools,
  // chosen in either one's Configure dialog, so it may change under a result.
  Core::MaterialCharacterizationSettings job_settings_;
  bool job_imlcrun_ = false;
  bool rough_job_imlcrun_ = false;
  std::optional<Core::MaterialCharacterizationSettings> result_settings_;
  bool result_imlcrun_ = false;
  std::optional<bool> rough_recalculated_imlcrun_;
  QSharedPointer<PlotWidget> input_plot_;
  QVector<QSharedPointer<PlotCurveSettings>> input_plot_curve_settings_;
  QSharedPointer<PlotWidget> comparison_plot_;
  QVector<QSharedPointer<PlotCurveSettings>> comparison_plot_curve_settings_;
  QSharedPointer<PlotWidget> dkdf_plot_;
  QVector<QSharedPointer<PlotCurveSettings>> dkdf_plot_curve_settings_;
  QSharedPointer<QMenu> input_pn1_plot_menu_;
  QSharedPointer<QMenu> input_pn2_plot_menu_;
  QSharedPointer<QMenu> smooth_block_plot_menu_;
  QSharedPointer<QMenu> rough_block_plot_menu_;
  QSharedPointer<QMenu> dut_result_block_plot_menu_;
  QPointer<QMenu> smooth_block_export_menu_;
  QPointer<QMenu> rough_block_export_menu_;
  QPointer<QAction> export_smooth_block_action_;
  QPointer<QAction> export_smooth_imp_action_;
  QPointer<QAction> export_smooth_tab_action_;
  QPointer<QAction> export_rough_block_action_;
  QPointer<QAction> export_rough_imp_action_;
  QPointer<QAction> export_rough_tab_action_;
  QString imlc_tmp_dir_;
  PortNetworkMatrixWidget* plot_button_matrix_ = nullptr;
};
