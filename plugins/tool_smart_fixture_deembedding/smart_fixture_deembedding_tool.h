#pragma once
// The fixture de-embedding wizard ("smart_fixture_deembedding"): six pages, moved through with
// First, Previous and Next, that lead from the structure type over the total structure, the
// thru standards and the fixtures to the de-embedding definition and its result. This class
// builds the wizard on its form, keeps the inputs and results, moves between the pages and
// keeps the controls of every page in line with the chosen structure; the component grids are
// built with the helpers of sfd_component_grids.h.

#include "core/port_network/port_network.h"
#include "core/sfd/smart_fixture.h"
#include "core/sfd/smart_fixture_deembedding_settings.h"
#include "plugin_tools/port_network_checker.h"
#include "plugins/tool_smart_fixture_deembedding/sfd_plot_block.h"
#include "plugins/tool_smart_fixture_deembedding/smart_fixture_deembedding_interface.h"

#include <QDrag>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QStandardItemModel>
#include <QVector>

#include <memory>
#include <vector>

class CommonFixtureCharacterizationTParametersJob;
class FixtureAutoCorrectionJob;
class SmartFixtureCharacterizationJob;
class SmartFixtureDeembeddingJob;
class FixtureTypeComboBoxDelegate;
class PlotWidget;
class QCheckBox;
class QComboBox;
class QLabel;
class QVBoxLayout;
class SolverJobSerializer;
class Ui_SmartFixtureDeembeddingWidget;
class ComponentPlotData;

class SmartFixtureDeembeddingTool : public SmartFixtureDeembeddingInterface {
  Q_OBJECT
 public:
  static constexpr char kId[] = "smart_fixture_deembedding";
  using CheckBoxGrid = QVector<QVector<QCheckBox*>>;
  // One row of the structure page: the fixture and its orientation at a port on each side.
  struct StructurePortRow {
    QComboBox* left_combo = nullptr;
    QComboBox* right_combo = nullptr;
    QCheckBox* left_flipped = nullptr;
    QCheckBox* right_flipped = nullptr;
    QLabel* left_label = nullptr;
    QLabel* right_label = nullptr;
  };
  // Column 0 of the fixture tables keeps the entry's TDR-method flag in this role.
  static constexpr int kTdrMethodRole = Qt::UserRole + 1;

  SmartFixtureDeembeddingTool();
  ~SmartFixtureDeembeddingTool() override;

  // Creates the shared window record; a second call is a fault of the caller (soft
  // assertion) and replaces the record.
  static void setupWindow();

  QString getId() const override;
  QString getTitle(bool full, bool escape_ampersands) const override;
  QIcon getIcon() const override;
  int getToolGroup() const override { return ToolBase::DeEmbedding; }
  void onToolDeactivated(ToolBaseWeakPtr next_tool, IdeWindowInterface* window) override;
  void onToolActivated(ToolBaseWeakPtr previous_tool, IdeWindowInterface* window) override;
  // Whether the pointer's live target is the tool's own widget (two nulls are equal).
  bool ownsWidget(QPointer<QWidget> widget) const override;
  QPointer<QWidget> run() override;
  // The wizard keeps no UI state between sessions.
  void saveUiState(QString prefix) override;
  void restoreUiState(QString prefix) override;

  // Starts the result drag from result_pn_label.
  bool eventFilter(QObject* watched, QEvent* event) override;

  // One "Paired 1x Open" and one "Paired 1x Short" of equal port count in the thru list.
  bool hasMatchingPairedFixtures() const;
  // The test behind Next: whether the page may be left.
  bool isPageComplete(const QWidget* page) const;
  // A checker that accepts only the DUT port count of the chosen structure type, and one that
  // accepts only the fixture port count.
  PortNetworkChecker makeTotalBlockChecker() const;
  PortNetworkChecker makeFixtureChecker() const;
  // Shows the fixture-quality rows of the DUT's ports and hides the others.
  void showFixtureQualityPortRows();
  // Titles, shows and hides the fixture groups of the sensitivity tab for the fixtures in use
  // (indices into fixtures_1x_, -1 for none) and shapes the sensitivity cache to match.
  void prepareSensitivityFixtureGroups(const QSet<int>& used_fixtures);
  // Rebuilds a fixture table's rows from its fixture list (thru: with the type column).
  bool fillFixtureTable(QStandardItemModel* model, const QVector<Core::SmartFixture>& fixtures,
                        bool thru);

  // 0 (odd/even) when |S(1,2)| exceeds |S(1, n/2 + 1)| at the first point, else 1
  // (sequential; always for 2 ports).
  static int detectPortOrder(const Core::PortNetwork& network);
  // Makes the network the total structure (named after its file when it has no name), with
  // its detected port order; always returns an empty text.
  QString setBlockAsTotalBlock(PortNetworkPtr block);

  // Rows per side of the structure page: half the total structure's ports, halved again for
  // 4-port fixtures (differential ports); 0 without a total structure.
  int structureRowsPerSide() const;
  bool structureRowsAreDifferential() const;
  // Fills total_port_infos_ from the structure rows (left 0, right 0, left 1, ...; port index
  // = position, right side after the left) and returns the fixture indices in use.
  QSet<int> collectStructurePortInfos();

  // The de-embedding the pages describe: port order, a copy of the fixture list, the port
  // infos of the structure rows, auto-correction and the error bound; `used_fixtures` gains
  // the fixture index of every port entry (-1 included). Default settings without a total
  // structure. A fixture on two ports is split so that each port has its own.
  void getSettings(Core::SmartFixtureDeembeddingSettings& settings, QSet<int>& used_fixtures);
  // Gives the later of the first two port entries that name one fixture a copy of it (its own
  // block clone, no time block) and keeps that entry's orientation; true when it split.
  static bool splitSharedFixture(QVector<Core::SmartTotalStructurePortInfo>& port_infos,
                                 QVector<Core::SmartFixture>& fixtures);

  // One time-parameter job each over the total structure, the thru list, the fixture list, the
  // result and the auto-corrected fixtures; true when a session started. The results are
  // stored on the blocks that were sent, wherever they are by then.
  bool calculateTotalTParameters();
  bool calculate2xTParameters();
  bool calculate1xExtractedTParameters();
  bool calculateResultTParameters();
  // Without a session it refreshes the fixture-quality view at once.
  bool calculateAutoCorrectedTParameters();
  // The fixture-quality chain: the fixture list, the total structure and the auto-corrected
  // fixtures one after the other in a new serializer (a step without a session is skipped).
  bool startFixtureQualityTParameters();

  // The plot data of the total structure and of the result for the Component Plot menus.
  QSharedPointer<ComponentPlotData> plotToolGetTotalBlockData(int) const;
  QSharedPointer<ComponentPlotData> plotToolGetResultPnData(int) const;

  // For tests that drive the wizard.
  Ui_SmartFixtureDeembeddingWidget* ui() const { return ui_.get(); }
  int dutPortCount() const { return dut_port_count_; }
  int fixturePortCount() const { return fixture_port_count_; }
  SfdPlotBlock& totalBlockInfo() { return total_block_info_; }
  SfdPlotBlock& resultPnInfo() { return result_pn_info_; }
  QVector<Core::SmartFixture>& fixtures2x() { return fixtures_2x_; }
  QVector<Core::SmartFixture>& fixtures1x() { return fixtures_1x_; }
  // The settings of the last successful fixture auto-correction.
  const Core::SmartFixtureDeembeddingSettings& correctedSettings() const { return settings_; }
  const CheckBoxGrid& totalComponentCheckboxes() const { return total_component_checkboxes_; }
  const QVector<QLabel*>& totalComponentColumnLabels() const {
    return total_component_column_labels_;
  }
  const QVector<QLabel*>& totalComponentRowLabels() const { return total_component_row_labels_; }
  const CheckBoxGrid& fixture2xComponentCheckboxes() const {
    return fixture_2x_component_checkboxes_;
  }
  const CheckBoxGrid& dutSensitivityComponentCheckboxes() const {
    return dut_sensitivity_component_checkboxes_;
  }
  const CheckBoxGrid& fixtureQualityComponentCheckboxes() const {
    return fixture_quality_component_checkboxes_;
  }
  const QVector<StructurePortRow>& structurePortRows() const { return structure_port_rows_; }
  const QVector<Core::SmartTotalStructurePortInfo>& totalPortInfos() const {
    return total_port_infos_;
  }
  const QVector<QCheckBox*>& fixtureIndexCheckboxes() const { return fixture_index_checkboxes_; }
  QSharedPointer<PlotWidget> plot(int index) const;
  PortNetworkPtr upperBoundPn() const { return upper_bound_pn_; }
  PortNetworkPtr lowerBoundPn() const { return lower_bound_pn_; }
  const SmartFixtureDeembeddingJob* sfdJob() const { return sfd_job_.get(); }
  SolverJobSerializer* jobSerializer() const { return job_serializer_.get(); }
  QMenu* totalBlockPlotMenu() const { return total_block_plot_menu_.data(); }
  QMenu* resultPnPlotMenu() const { return result_pn_plot_menu_.data(); }
  FixtureTypeComboBoxDelegate* fixtureTypeDelegate() const { return fixture_type_delegate_; }
  // How often the plot slots, the port-definition slot and the menu rebuild ran.
  int plotStParametersCalls() const { return plot_st_parameters_calls_; }
  int fixtureQualityPlotCalls() const { return fixture_quality_plot_calls_; }
  int sensitivityPlotCalls() const { return sensitivity_plot_calls_; }
  int portDefinitionChanges() const { return port_definition_changes_; }
  int toolMenuReloads() const { return tool_menu_reloads_; }
  QVector<QVector<QVector<QVector<double>>>>& sensitivityValues() { return sensitivity_values_; }
  const QVector<int>& sensitivityGroupFixtures() const { return sensitivity_group_fixtures_; }
  const CheckBoxGrid& resultComponentCheckboxes() const { return result_component_checkboxes_; }
  const QVector<QLabel*>& resultComponentColumnLabels() const {
    return result_component_column_labels_;
  }
  const QVector<QLabel*>& dutSensitivityComponentColumnLabels() const {
    return dut_sensitivity_component_column_labels_;
  }
  // The grid and column labels of sensitivity fixture group box k + 1 (k from 0 to 3).
  const CheckBoxGrid& fixtureSensitivityComponentCheckboxes(int k) const;
  const QVector<QLabel*>& fixtureSensitivityComponentColumnLabels(int k) const;
  void setCorrectedSettings(const Core::SmartFixtureDeembeddingSettings& settings) {
    settings_ = settings;
  }
  // The error-bound networks the Results page draws beside the result.
  void setErrorBoundBlocks(const PortNetworkPtr& upper, const PortNetworkPtr& lower) {
    upper_bound_pn_ = upper;
    lower_bound_pn_ = lower;
  }
  // The result drag while it runs.
  QDrag* currentDrag() const { return drag_.data(); }

 public slots:
  // In this order: the slot indices of the meta-object.
  void onTotalBlockPortDefinitionChanged();
  void onFixtureThruAddButtonClicked();
  void onFixtureThruRemoveAllButtonClicked();
  void onFixtureThruRemoveButtonClicked();
  void onFixtureThruExportButtonClicked();
  void onFixtureThruSwapPortsClicked();
  void onFixtureAddButtonClicked();
  void onFixtureRemoveAllButtonClicked();
  void onFixtureExportButtonClicked();
  void onFixtureRemoveButtonClicked();
  void onNextButtonClicked();
  void onPreviousButtonClicked();
  void onFirstButtonClicked();
  bool updateComponents();
  bool updateSensitivityComponents();
  bool plotSTParameters();
  bool plotFixtureQualityComponents();
  void onFixtureQualityCalculateCorrectedFixtureButtonClicked();
  void onFixtureQualityAutoCorrectionJobFinished(bool all_ok);
  bool plotDeembeddingSensitivityComponents();
  void prepareStructureTab();
  void fillFixtureCombo(QComboBox* comboBox, bool left);
  void fillFixtureCombo(QComboBox* comboBox);
  void onBrowseTotalBlockClicked();
  void onExportCalculatedBlockClicked();
  void onFixture1xTableDataChanged();
  void onFixture1xPortOrderComboChanged();
  void onFixtureThruTableDataChanged();
  void onFixtureThruTableSelectionChanged();
  void onFixtureThruPortOrderComboChanged();
  void onFixtureThruFixtureTypeComboChanged();
  void onFixtureThruTdrMethodToggled();
  void onThruMergedPairedFixturesClicked();
  void onExportInputPnClicked();
  void onResize2xButtonClicked();
  void onResize1xButtonClicked();
  void onPlotErrorClicked();
  bool runSfdSolver();
  bool calculateSfdResult();
  void onCalculateSfdJobFinished(bool all_ok);
  void onExtractFixtureJobFinished(bool all_ok);
  void updateWidgetStates();
  void onRefreshTParametersClicked();
  void onCalculateJobTotalTParametersFinished(bool all_ok);
  void onCalculateJobResultTParametersFinished(bool all_ok);
  void onCalculateJob2xTParametersFinished(bool all_ok);
  void onCalculateJob1xExtractedTParametersFinished(bool all_ok);
  void onCalculateAutoCorrectedFixtureTParametersFinished(bool all_ok);
  void reloadToolMenus();
  void onAddIdealTxLengthChanged();
  void onShowSensitivityCheckboxToggled();

 private:
  struct WindowRecord {};

  void setupToolIcons();
  void createToolPlot(QSharedPointer<PlotWidget>& plot, QVBoxLayout* layout,
                      const char* key_suffix);
  void connectWidgets();
  // Only the current tab enabled; the thru hint only on Load Thru.
  void updatePageTabs();
  // Leaves only the element of row 2, column 1 checked.
  static void resetComponentSelection(const CheckBoxGrid& grid);
  // Asks for fixture files of the fixture port count: new 2x-thru entries with TDR method.
  QVector<Core::SmartFixture> loadFixtureFromFile();
  // The open dialogs' folder key and the save dialogs' prefix.
  QString dialogPathKey() const;
  QString exportPrefix() const;
  // Copies the thru-table rows first..last into their fixtures, then redraws.
  void copyThruRows(int first, int last);
  // A change of the thru model: the rows it names are copied.
  void onThruTableRowsChanged(const QModelIndex& top_left, const QModelIndex& bottom_right);
  // The merge button and the two boxes that need a list of 2x thrus only.
  void updateThruTableControls();
  // The error bound of the Results page; not enabled while "Plot Error Bound" is off.
  Core::SmartFixtureErrorBound readErrorBound() const;
  // The settings key prefix: the type id once the tool list opened the tool, else the id.
  QString typeId() const;
  // The page moves' arrival work.
  void arriveAtLoadTotal();
  void arriveAtLoadThru();
  void arriveAtFixtureVerification();
  void arriveAtDefineDeembedding();
  void arriveAtResults();
  // Starts the extraction job over the thru list; false when no session started.
  bool startFixtureExtraction();
  // A new time-parameter job over the blocks, finished into `handler`.
  bool startTParametersJob(const QList<PortNetworkPtr>& blocks,
                           void (SmartFixtureDeembeddingTool::*handler)(bool));
  // The finished time-parameter job's result i on every holder of the i-th sent block.
  void storeTParameters(QVector<Core::SmartFixture>& fixtures) const;
  void storeTParameters(SfdPlotBlock& block) const;

  // The plots (smart_fixture_deembedding_plots.cpp).
  // The texts of the 24 fixture-quality boxes for the single-ended or mixed-mode rows.
  void fillQualityComponentNames();
  // The sensitivity curve of DUT-grid box (column a, row b) to the box (column c, row r) of
  // fixture group k: x in gigahertz, y as far as the sweep delivered; runs the sweep when the
  // cache holds none.
  void getSensitivityComponent(int a, int b, int k, int c, int r, std::vector<double>& x,
                               std::vector<double>& y);
  // Runs the sweep of fixture group k, element (c, r), into the cache; throws on failure.
  void calculateSensitivity(int k, int c, int r);

  static std::unique_ptr<WindowRecord> widgets_;

  std::unique_ptr<Ui_SmartFixtureDeembeddingWidget> ui_;
  std::unique_ptr<CommonFixtureCharacterizationTParametersJob> t_parameters_job_;
  std::unique_ptr<SmartFixtureCharacterizationJob> extract_fixture_job_;
  std::unique_ptr<FixtureAutoCorrectionJob> auto_correction_job_;
  std::unique_ptr<SmartFixtureDeembeddingJob> sfd_job_;
  // The blocks the time-parameter job was given, in sending order.
  QList<PortNetworkPtr> t_parameters_sent_;
  std::unique_ptr<SolverJobSerializer> job_serializer_;
  Core::SmartFixtureDeembeddingSettings settings_;
  QSharedPointer<QMenu> total_block_plot_menu_;
  QSharedPointer<QMenu> result_pn_plot_menu_;
  bool tables_ready_ = false;
  QSharedPointer<PlotWidget> input_1x_plot_;
  QSharedPointer<PlotWidget> input_2x_plot_;
  QSharedPointer<PlotWidget> input_total_plot_;
  QSharedPointer<PlotWidget> result_plot_;
  QSharedPointer<PlotWidget> deembedding_sensitivity_plot_;
  QSharedPointer<PlotWidget> fixture_quality_plot_;
  QStandardItemModel fixture_1x_model_;
  QStandardItemModel fixture_2x_model_;
  FixtureTypeComboBoxDelegate* fixture_type_delegate_ = nullptr;
  SfdPlotBlock total_block_info_;
  QVector<Core::SmartFixture> fixtures_2x_;
  QVector<Core::SmartFixture> fixtures_1x_;
  QVector<StructurePortRow> structure_port_rows_;
  SfdPlotBlock result_pn_info_;
  PortNetworkPtr upper_bound_pn_;
  PortNetworkPtr lower_bound_pn_;
  QVector<QLabel*> total_component_row_labels_;
  QVector<QLabel*> result_component_row_labels_;
  QVector<QLabel*> fixture_2x_component_row_labels_;
  QVector<QLabel*> fixture_1x_component_row_labels_;
  QVector<QLabel*> total_component_column_labels_;
  QVector<QLabel*> result_component_column_labels_;
  QVector<QLabel*> fixture_2x_component_column_labels_;
  QVector<QLabel*> fixture_1x_component_column_labels_;
  CheckBoxGrid total_component_checkboxes_;
  CheckBoxGrid result_component_checkboxes_;
  CheckBoxGrid fixture_2x_component_checkboxes_;
  CheckBoxGrid fixture_1x_component_checkboxes_;
  CheckBoxGrid dut_sensitivity_component_checkboxes_;
  CheckBoxGrid fixture1_sensitivity_component_checkboxes_;
  CheckBoxGrid fixture2_sensitivity_component_checkboxes_;
  CheckBoxGrid fixture3_sensitivity_component_checkboxes_;
  CheckBoxGrid fixture4_sensitivity_component_checkboxes_;
  CheckBoxGrid fixture_quality_component_checkboxes_;
  QVector<CheckBoxGrid> sensitivity_fixture_checkboxes_;
  QVector<QLabel*> dut_sensitivity_component_row_labels_;
  QVector<QLabel*> fixture1_sensitivity_component_row_labels_;
  QVector<QLabel*> fixture2_sensitivity_component_row_labels_;
  QVector<QLabel*> fixture3_sensitivity_component_row_labels_;
  QVector<QLabel*> fixture4_sensitivity_component_row_labels_;
  QVector<QLabel*> dut_sensitivity_component_column_labels_;
  QVector<QLabel*> fixture1_sensitivity_component_column_labels_;
  QVector<QLabel*> fixture2_sensitivity_component_column_labels_;
  QVector<QLabel*> fixture3_sensitivity_component_column_labels_;
  QVector<QLabel*> fixture4_sensitivity_component_column_labels_;
  QVector<QCheckBox*> fixture_index_checkboxes_;
  QVector<QVector<QVector<QVector<double>>>> sensitivity_values_;
  // The fixture index (into fixtures_1x_) of every shown sensitivity group, in group order.
  QVector<int> sensitivity_group_fixtures_;
  QVector<Core::SmartTotalStructurePortInfo> total_port_infos_;
  int dut_port_count_ = 0;
  int fixture_port_count_ = 0;

  QPointer<QDrag> drag_;

  int plot_st_parameters_calls_ = 0;
  int fixture_quality_plot_calls_ = 0;
  int sensitivity_plot_calls_ = 0;
  int port_definition_changes_ = 0;
  int tool_menu_reloads_ = 0;
};
