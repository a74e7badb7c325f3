#pragma once
// The Network Parameters tool: the page on which the user collects port
// networks, chooses one of twelve operations and its settings, runs it in the
// solver and takes the named results on to files and other tools.

#include "core/port_network/port_network.h"
#include "ide/public/tool_base.h"
#include "libraries/sparameters/parameter_matrix.h"
#include "plugin_tools/port_network_checker.h"
#include "plugins/tool_network_parameter/network_parameter_input_pn_model.h"
#include "plugins/tool_network_parameter/network_parameter_result_pn_model.h"

#include <QList>
#include <QModelIndexList>
#include <QPointer>
#include <QSharedPointer>
#include <QVector>

#include <memory>

class ComponentPlotData;
class IdeWindowInterface;
class NetworkParameterJob;
class QComboBox;
class QMenu;

using ComponentPlotDataPtr = QSharedPointer<ComponentPlotData>;

namespace Ui {
class NetworkParameterWidget;
}

class NetworkParameterTool : public ToolBase {
  Q_OBJECT
 public:
  static constexpr char kId[] = "network_parameter";

  // Columns of the port-definition grid; row 0 is its header.
  enum PortDefColumn {
    kHybridPortColumn = 0,
    kArrowColumn = 1,
    kPortTypeColumn = 2,
    kFirstPortColumn = 3,
    kSecondPortColumn = 4,
  };

  NetworkParameterTool();
  ~NetworkParameterTool() override;

  // The first call creates the window parts all instances share (none so
  // far); a later one is a fault of the caller and replaces them.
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
  QList<PublicMenuAction> getPublicMenuActions() const override;

  // Action 0 adds the network as an input; a refusal is shown in a box.
  void handlePublicAction(int action, PortNetworkPtr block);
  // Appends the networks as input rows. With `check`, all or none: the
  // refusals ("name: reason" lines) are returned and nothing is added.
  virtual QString addPnsToInputPnList(const QList<PortNetworkPtr>& pns, bool check);
  // Appends one network (the row holds this very object); returns the
  // checker's refusal when `check` is set.
  virtual QString addToInputPnList(PortNetworkPtr pn, bool check);
  // Scrolls to the row and makes its first cell current, when it exists.
  virtual void selectInputPnRow(int row);

  // Refuses names and files already listed, and the port counts the chosen
  // operation cannot take.
  PortNetworkChecker createPortNetworkChecker() const;

  // A clone of the first selected row's network for a plot tool; null
  // without a selection.
  ComponentPlotDataPtr plotToolGetInputPnData();
  ComponentPlotDataPtr plotToolGetResultPnData();

  bool eventFilter(QObject* watched, QEvent* event) override;

  // For tests that drive the page.
  Ui::NetworkParameterWidget* ui() const { return ui_.get(); }
  NetworkParameterInputPnModel* inputModel() { return &input_model_; }
  NetworkParameterResultPnModel* resultModel() { return &result_model_; }
  NetworkParameterJob* job() const { return job_.get(); }
  const QList<QComboBox*>& reorderPortCombos() const { return reorder_port_combos_; }
  int portDefRowCount() const { return num_portdef_rows_; }
  // The combo of the port-definition grid at (row from 1, column); null
  // where there is none.
  QComboBox* portDefCombo(int row, int column) const;
  QMenu* inputPlotMenu() const { return input_plot_menu_.data(); }
  QMenu* resultPlotMenu() const { return result_plot_menu_.data(); }
  // What the port-definition grid holds now, as Convert would send it.
  void collectPortDefinitions(QVector<int>& source_port_order,
                              PelzoParameterMatrix::PortDefinitionMappings& mappings) const;

 public slots:
  void onConversionTypeComboChanged();
  void updatePortDefTable();
  void onPortDefPortTypeComboChanged();
  void onPortDefHybridComboChanged();
  void updateReorderPortsTable();
  void onReorderPortComboChanged();
  void onAddInputFileClicked();
  void onRemoveInputPnsClicked();
  void onExportInputPnClicked();
  void onClearInputPnListClicked();
  void onMoveInputPnsUpClicked();
  void onMoveInputPnsDownClicked();
  void onConvertAllClicked();
  void convertInputIndices(QModelIndexList indices);
  void onConvertJobFinished(bool all_ok);
  void onExportResultPnClicked();
  void onClearResultPnListClicked();
  void updateWidgetStates();
  void reloadToolMenus();

 private:
  int currentOperation() const;
  QString settingsKey(const QString& prefix) const;
  // Selected rows of a table in ascending row order.
  QList<int> selectedRows(bool input) const;
  // Moves each contiguous block of selected input rows by one (-1 up, +1
  // down) and keeps them selected.
  void moveSelectedInputRows(int step);
  // The first selected result row whose status holds, logging the status
  // assertion for a failed one; -1 without a selection.
  int selectedResultRow(bool* valid) const;
  // Why the current operation's fields do not allow a conversion; empty when they do.
  QString pageSettingsProblem() const;
  // Refills a port-number combo with 1..count, keeping its choice while in
  // range; an empty combo starts at `default_port`.
  static void fillPortNumberCombo(QComboBox* combo, int count, int default_port);
  // Gives the combo other than `changed` that holds its new number the
  // number none of `combos` holds any more (the smallest when several are
  // missing), so that the numbers stay a permutation.
  static void keepPermutation(QComboBox* changed, const QList<QComboBox*>& combos);
  void createPortDefRow(int row);
  void removeGridRows(int first_row);
  std::unique_ptr<Ui::NetworkParameterWidget> ui_;
  std::unique_ptr<NetworkParameterJob> job_;
  NetworkParameterInputPnModel input_model_;
  NetworkParameterResultPnModel result_model_;
  QSharedPointer<QMenu> input_plot_menu_;
  QSharedPointer<QMenu> result_plot_menu_;
  QList<QComboBox*> reorder_port_combos_;
  int num_portdef_rows_ = 0;
};
