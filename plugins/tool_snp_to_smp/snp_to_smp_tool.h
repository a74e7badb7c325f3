#pragma once
// The S4P to S16P tool: the page on which the user assigns a 4-port Touchstone file to each
// port label of a two-lane link (twelve labels Symmetric, sixteen Asymmetric), chooses each
// file's port order, assembles the 16-port network on the GUI thread, plots inputs and result,
// exports, drags or hands the result to the Component Plot tool.

#include "core/snp_to_smp/snp_to_smp.h"
#include "ide/public/tool_base.h"

#include <QAction>
#include <QDrag>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSharedPointer>

#include <memory>

class ComponentPlotData;
class PlotCurveSettings;
class PlotWidget;
class PortNetworkChecker;
class PortNetworkMatrixWidget;
class QComboBox;
class QMenu;

namespace Ui {
class SnpToSmpWidget;
}

class SnpToSmpTool : public ToolBase {
  Q_OBJECT
 public:
  static constexpr char kId[] = "snp_to_smp";

  SnpToSmpTool();
  ~SnpToSmpTool() override;

  // The first call creates the (empty) list of actions all instances share; a later one is a
  // fault of the caller and keeps the list.
  static void setupWindow();

  QString getId() const override;
  QString getTitle(bool full, bool escape_ampersands) const override;
  QIcon getIcon() const override;
  void onToolDeactivated(ToolBaseWeakPtr next_tool, IdeWindowInterface* window) override;
  void onToolActivated(ToolBaseWeakPtr previous_tool, IdeWindowInterface* window) override;
  bool ownsWidget(QPointer<QWidget> widget) const override;
  QPointer<QWidget> run() override;
  void saveUiState(QString prefix) override;
  void restoreUiState(QString prefix) override;

  // A press on the result label starts the drag of the result.
  bool eventFilter(QObject* watched, QEvent* event) override;

  // The Component Plot tool's data: a copy of the result; null (soft assertion) without one.
  QSharedPointer<ComponentPlotData> plotToolGetResultPnData() const;
  // Accepts 4-port networks only.
  static PortNetworkChecker fourPortChecker();

  // For tests that drive the page.
  Ui::SnpToSmpWidget* ui() const { return ui_.get(); }
  const QSharedPointer<Core::SnpToSmpResult>& result() const { return result_; }
  const QMap<int, PortNetworkPtr>& loadedPns() const { return loaded_pns_; }
  const QMap<int, PortNetworkPtr>& inputPns() const { return input_pns_; }
  PortNetworkMatrixWidget* inputMatrixWidget() const { return input_matrix_widget_.get(); }
  PortNetworkMatrixWidget* resultMatrixWidget() const { return result_matrix_widget_.get(); }
  PlotWidget* inputPlot() const { return input_plot_.data(); }
  PlotWidget* resultPlot() const { return result_plot_.data(); }
  QMenu* componentPlotMenu() const { return component_plot_menu_.data(); }
  int inputPlotRenderCount() const { return input_plot_renders_; }
  // The drag the last press on the result label started, while it runs.
  QDrag* currentDrag() const { return drag_.data(); }

 public slots:
  void onModeChanged(bool force_reload);
  void onModeChanged();
  void onMethodChanged();
  void onFileBrowseClicked();
  void onFilePortOrderComboChanged();
  void onFilePlotCheckboxToggled();
  void onLoadAllFilesClicked();
  void onPortOrderAllSetClicked();
  void onResultPnExportClicked();
  void onCalculateClicked();
  void updateWidgetStates();
  void reloadToolMenus();
  void renderInputPlot();
  void renderResultPlot();

 private:
  QString prefixOrKey(const QString& prefix) const;
  bool hasResult() const;
  void updateSettingsFromUi();
  void updateResultLabel();
  void setFileNetwork(const PortNetworkPtr& network, int label);
  // Empties a row: no network for the calculation, the input plot or the line edit.
  void clearFileRow(int label);
  void applyPortOrder(int label, int port_order);
  void reloadInputMatrixWidget();
  void reloadResultMatrixWidget();
  void addPortOrderItems(QComboBox* combo) const;
  void buildFileRow(SnpToSmp::PortLabel label);
  template <class W>
  W* rowWidget(const char* name, int label) const;

  std::unique_ptr<Ui::SnpToSmpWidget> ui_;
  int file_row_count_ = 0;
  QMap<int, PortNetworkPtr> loaded_pns_;
  QMap<int, PortNetworkPtr> input_pns_;
  QSharedPointer<Core::SnpToSmpSettings> settings_;
  QSharedPointer<Core::SnpToSmpResult> result_;
  QSharedPointer<QMenu> component_plot_menu_;
  std::unique_ptr<PortNetworkMatrixWidget> input_matrix_widget_;
  std::unique_ptr<PortNetworkMatrixWidget> result_matrix_widget_;
  QSharedPointer<PlotWidget> input_plot_;
  QList<QSharedPointer<PlotCurveSettings>> input_curve_settings_;
  QSharedPointer<PlotWidget> result_plot_;
  QList<QSharedPointer<PlotCurveSettings>> result_curve_settings_;
  bool setting_all_port_orders_ = false;
  int input_plot_renders_ = 0;
  QPointer<QDrag> drag_;
};
