#pragma once
// The Component Plot tool: the workbench's general plot page for single components of network
// data. The user collects data sets in the file list (Touchstone and CSV files, data handed
// over by other tools or dropped), picks components of the selected one for the chosen
// component type, collects them in the plot list and renders them as a cartesian plot over
// frequency or as a Smith chart. Rendering rebuilds the plot from the plot list; check boxes
// only show or hide the rendered curves.

#include "plugins/common_plot/plot_tool_base.h"
#include "plugins/common_plot/public/component_plot_interface.h"

#include <QPointer>
#include <QSharedPointer>
#include <QStandardItemModel>
#include <QVector>

#include <memory>

class PlotWidget;
class QAction;
class QMenu;
class QwtPlotCurve;

namespace Ui {
class ComponentPlotWidget;
}

class ComponentPlotTool : public PlotToolBase<ComponentPlotInterface> {
  Q_OBJECT
 public:
  static constexpr char kId[] = "component_plot";

  // Item data of the three lists.
  enum Role : int {
    kDataRole = Qt::UserRole + 1,           // ComponentPlotDataPtr (every list)
    kComponentRole = Qt::UserRole + 2,      // component number
    kTypeRole = Qt::UserRole + 3,           // component type when listed or added
    kLabelRole = Qt::UserRole + 4,          // plot list: the label that keeps entries unique
    kCurveSettingsRole = Qt::UserRole + 5,  // plot list: PlotCurveSettingsPtr
    kCurveNumberRole = Qt::UserRole + 6,    // plot list: 1-based curve of the last render, 0 none
  };

  ComponentPlotTool();
  ~ComponentPlotTool() override;

  // The first call makes what all instances share (nothing so far); a later one is a fault.
  static void setupWindow(IdeWindowInterface* window);

  QString getId() const override;
  QString getTitle(bool full, bool escape_ampersands) const override;
  QPointer<QWidget> run() override;
  void saveUiState(QString prefix) override;
  void restoreUiState(QString prefix) override;
  QList<PublicMenuAction> getPublicMenuActions() const override;

  void setPlotComponentType(int type) override;

  // Adds the data that passes the input check and names the refused data in one warning;
  // selects the first new row.
  void addPlotDataList(const QList<ComponentPlotDataPtr>& data_list);
  // Appends the available component of the row to the plot list unless its label is listed.
  void addComponentToPlotList(int row);
  QVector<ComponentPlotDataPtr> collectPlotData() const;
  // Shows or hides the rendered cartesian curves by the rows' check states.
  void updateCurveVisibility();
  bool isXAxisUnitSwitchAllowed() const override;

  // The page's parts, for tests that drive the page.
  Ui::ComponentPlotWidget* ui() const { return ui_.get(); }
  QSharedPointer<PlotWidget> smithChartWidget() const { return smith_chart_widget_; }
  QStandardItemModel* componentsModel() { return &file_components_model_; }
  QStandardItemModel* plotModel() { return &plot_model_; }
  QVector<ComponentPlotDataPtr> plotData() const { return plot_data_; }

 public slots:
  void renderPlot() override;
  void onPlotCurveVisibilityChanged(QwtPlotCurve* curve);
  void onAddFileClicked();
  void onImportPlotInfoClicked();
  void onExportPlotInfoClicked();
  void onFileListSelectionChanged();
  void onFileListContextMenuRequested(QPoint point);
  void onActionSourceRenameTriggered();
  void onFileListEditorCommit();
  void onAddComponentClicked();
  void onRemoveComponentClicked();
  void onRemoveAllComponentsClicked();
  void filterFileComponents();
  void onComponentListSelectionChanged();
  void onComponentListEntryActivated(QModelIndex index);
  void onPlotListChanged();
  void onPlotListSelectionChanged();
  void onPlotCheckAllToggled();
  void onPlotModelItemChanged(QStandardItem* item);
  void onPlotModelItemDoubleClicked(QModelIndex index);
  void onPlotListContextMenuRequested(QPoint point);
  void onActionExportCurrentComponentTriggered();
  void onPlotComponentTypeChanged();
  void onDiffModeCheckboxToggled();
  void onDiffModePortOrderComboChanged();
  void onXAxisScaleToggled();
  void onYAxisScaleToggled();
  void onPlotExecuteClicked();

 private:
  int currentComponentType() const;
  void renderCartesianRows(int type, bool x_linear, bool y_linear);
  void renderSmithRows();

  std::unique_ptr<Ui::ComponentPlotWidget> ui_;
  QSharedPointer<PlotWidget> smith_chart_widget_;
  QVector<ComponentPlotDataPtr> plot_data_;
  QMenu* file_list_menu_ = nullptr;
  QPointer<QAction> rename_action_;
  QStandardItemModel file_components_model_;
  QStandardItemModel plot_model_;
  QPointer<QAction> export_component_action_;
  bool updating_plot_model_ = false;
};
