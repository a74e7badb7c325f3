#pragma once
// The Matrix Plot tool: element buttons laid out like the selected file's matrix, in two tabs
// (real or magnitude part, imaginary or phase part); every button switched on adds one curve
// to the single plot. Entries of several files can be plotted together; selecting a file
// again shows its plotted elements as checked buttons.

#include "plugin_tools/port_network_checker.h"
#include "plugins/common_plot/component_plot_file_model.h"
#include "plugins/common_plot/public/matrix_plot_interface.h"

#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QSharedPointer>

#include <memory>

class PlotCurveSettings;
class PlotWidget;
class QAction;
class QActionGroup;
class QGridLayout;
class QMenu;
class QwtPlotCurve;

namespace Ui {
class MatrixPlotWidget;
}

// One plotted curve: a component of one file's data, from the first (real or magnitude) or
// the second (imaginary or phase) tab.
struct MatrixPlotEntry {
  ComponentPlotDataPtr data;
  int component_number = 0;
  bool first_part = true;
  QSharedPointer<PlotCurveSettings> curve_settings;
  bool visible = true;
};

class MatrixPlotTool : public MatrixPlotInterface {
  Q_OBJECT
 public:
  static constexpr char kId[] = "matrix_plot";

  MatrixPlotTool();
  ~MatrixPlotTool() override;

  // The first call makes what all instances share (nothing so far); a later one is a fault.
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

  void handlePublicAction(int action, ComponentPlotDataPtr plot_data) override;
  QString addPlotData(ComponentPlotDataPtr plot_data, bool check) override;
  void selectFile(int row) override;
  int getFileCount() const override;
  void setPlotComponentType(int type) override;
  void setXAxisLogScale(bool log) override;
  void setYAxisLogScale(bool log) override;
  void setFrequencyUnit(int unit) override;

  // The data of the selected file, or null.
  ComponentPlotDataPtr getSelectedSourceData() const;
  PortNetworkChecker createPortNetworkChecker() const;
  void addPortNetworks(const QList<PortNetworkPtr>& pns);
  // 0 real/imaginary, 1 magnitude/phase.
  int getSelectedPlotComponentType() const;
  // Fills the grid with one checkable button per component of the data (the matrix's layout
  // for a network, one column of curves otherwise); buttons of plotted entries start checked.
  // Their toggles go to the receiver's onMatrixButtonToggled.
  static void createMatrixButtons(const QList<MatrixPlotEntry>& entries,
                                  const ComponentPlotDataPtr& data, int plot_component_type,
                                  bool first_part, QGridLayout* layout, MatrixPlotTool* receiver);

  bool eventFilter(QObject* watched, QEvent* event) override;

  // The page's parts, for tests that drive the page.
  Ui::MatrixPlotWidget* ui() const { return ui_.get(); }
  QSharedPointer<PlotWidget> plotWidget() const { return plot_widget_; }
  ComponentPlotFileModel* fileModel() { return &file_model_; }
  const QList<MatrixPlotEntry>& entries() const { return entries_; }
  int frequencyUnit() const { return frequency_unit_; }
  QMenu* frequencyUnitsMenu() const { return frequency_units_menu_; }
  QPushButton* clearAllComponentsButton() const { return clear_all_components_button_; }

 public slots:
  void renderPlot();
  void onPlotCurveVisibilityChanged(QwtPlotCurve* curve);
  void onPlotContextMenuCreated(QMenu* menu, bool plot_empty);
  void onFreqUnitsActionTriggered(QAction* action);
  void onAddFileClicked();
  void onRemoveFileClicked();
  void onRemoveAllFilesClicked();
  void onFileListSelectionChanged();
  void onFileListChanged();
  void onMatrixButtonToggled(bool checked);
  void onClearAllComponentsClicked();
  void onPlotListChanged();
  void onPlotComponentRadioToggled();
  void onDiffModeCheckboxToggled();
  void onDiffModePortOrderComboChanged();
  void onXAxisScaleToggled();
  void onYAxisScaleToggled();

 private:
  QString prefixOrKey(const QString& prefix) const;

  std::unique_ptr<Ui::MatrixPlotWidget> ui_;
  QSharedPointer<PlotWidget> plot_widget_;
  int frequency_unit_ = 3;  // gigahertz
  QMenu* frequency_units_menu_ = nullptr;
  QPointer<QActionGroup> frequency_units_group_;
  QPointer<QPushButton> clear_all_components_button_;
  QList<MatrixPlotEntry> entries_;
  ComponentPlotFileModel file_model_;
};
