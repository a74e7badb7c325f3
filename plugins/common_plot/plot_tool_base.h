#pragma once
// The part of a plot tool that every plot tool has: the file list with its buttons, drops and
// hand-over, the main plot with its frequency-unit menu, the diff-mode and axis-scale
// controls and their saved state. A tool derives from PlotToolBase<its interface>, builds its
// page from a form whose shared widgets carry the names PlotToolWidgets lists, and adds what
// it plots and how.

#include "plugin_tools/port_network_checker.h"
#include "plugins/common_plot/component_plot_file_model.h"
#include "plugins/common_plot/public/component_plot_interface.h"
#include "plugins/common_plot/public/matrix_plot_interface.h"
#include "plugins/common_plot/public/plot_tool_interface.h"

#include <QList>
#include <QPointer>
#include <QSharedPointer>
#include <QSize>
#include <QString>

#include <type_traits>

class PlotWidget;
class QAbstractButton;
class QAction;
class QActionGroup;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLayout;
class QListView;
class QMenu;
class QSplitter;
class QStackedWidget;
class QWidget;

// The widgets of a plot tool's page that every plot tool has, by their object names.
struct PlotToolWidgets {
  QListView* file_list_view = nullptr;
  QAbstractButton* add_file_button = nullptr;
  QAbstractButton* remove_file_button = nullptr;
  QAbstractButton* remove_all_files_button = nullptr;
  QAbstractButton* import_plot_info_button = nullptr;
  QAbstractButton* export_plot_info_button = nullptr;
  QStackedWidget* plots_stacked_widget = nullptr;
  QWidget* plot_container_widget = nullptr;
  QLayout* plot_container_layout = nullptr;
  QSplitter* plot_controls_splitter = nullptr;
  QCheckBox* diff_mode_checkbox = nullptr;
  QComboBox* diff_mode_port_order_combo = nullptr;
  QButtonGroup* x_axis_radiogroup = nullptr;
  QButtonGroup* y_axis_radiogroup = nullptr;
  QAbstractButton* x_axis_linear_plot_radio = nullptr;
  QAbstractButton* x_axis_log_plot_radio = nullptr;
  QAbstractButton* y_axis_linear_plot_radio = nullptr;
  QAbstractButton* y_axis_log_plot_radio = nullptr;

  // The widgets of that name in a form made from a .ui file.
  template <class Form>
  static PlotToolWidgets of(Form& ui) {
    return {ui.file_list_view,          ui.add_file_button,          ui.remove_file_button,
            ui.remove_all_files_button, ui.import_plot_info_button,  ui.export_plot_info_button,
            ui.plots_stacked_widget,    ui.plot_container_widget,    ui.plot_container_layout,
            ui.plot_controls_splitter,  ui.diff_mode_checkbox,       ui.diff_mode_port_order_combo,
            ui.x_axis_radiogroup,       ui.y_axis_radiogroup,        ui.x_axis_linear_plot_radio,
            ui.x_axis_log_plot_radio,   ui.y_axis_linear_plot_radio, ui.y_axis_log_plot_radio};
  }
};

template <class Interface>
class PlotToolBase : public Interface {
  static_assert(std::is_base_of<PlotToolInterface, Interface>::value,
                "a plot tool implements a plot tool interface");

 public:
  ~PlotToolBase() override;

  QIcon getIcon() const override;
  void onToolDeactivated(ToolBaseWeakPtr next_tool, IdeWindowInterface* window) override;
  void onToolActivated(ToolBaseWeakPtr previous_tool, IdeWindowInterface* window) override;
  bool ownsWidget(QPointer<QWidget> widget) const override;
  bool acceptDrop(QDropEvent* event, bool perform) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  void handlePublicAction(int action, ComponentPlotDataPtr plot_data) override;
  QString addPlotData(ComponentPlotDataPtr plot_data, bool check) override;
  void selectFile(int row) override;
  int getFileCount() const override;
  void setXAxisLogScale(bool log) override;
  void setYAxisLogScale(bool log) override;
  void setFrequencyUnit(int unit) override;

  // Refuses names and files already listed and networks without a valid matrix.
  PortNetworkChecker createPortNetworkChecker() const;
  // Adds the networks unchecked (the caller checked them) and selects the first new row.
  void addPortNetworks(const QList<PortNetworkPtr>& pns);

  // Rebuilds the plot from what the tool lists to plot.
  virtual void renderPlot() = 0;
  // Whether every plotted curve's x axis may be shown in another frequency unit.
  virtual bool isXAxisUnitSwitchAllowed() const = 0;

  void onRemoveFileClicked();
  void onRemoveAllFilesClicked();
  void onFileListChanged();
  // Adds the frequency-unit menu to the plot's context menu.
  void onPlotContextMenuCreated(QMenu* menu, bool plot_empty);
  // Switches to the action's unit and renders again once the menu is gone.
  void onFreqUnitsActionTriggered(QAction* action);

  // The page's parts, for tests that drive the page.
  QSharedPointer<PlotWidget> plotWidget() const { return plot_widget_; }
  ComponentPlotFileModel* fileModel() { return &file_model_; }
  int frequencyUnit() const { return frequency_unit_; }
  QMenu* frequencyUnitsMenu() const { return frequency_units_menu_; }

 protected:
  PlotToolBase() = default;

  // The settings key of the tool: the prefix when given, else its type id (else its id).
  QString prefixOrKey(const QString& prefix) const;
  // Takes the page's shared widgets and sets them up: the file buttons' icons, the file list
  // on the file model with its buttons, the main plot ("<type>/main_plot", at least
  // plot_min_size) with its frequency-unit menu, the splitter, drops onto the page and the two
  // port orders of the diff mode. The tool connects what it handles itself.
  void setUpPage(QWidget* page, const PlotToolWidgets& widgets, QSize plot_min_size);
  // The diff-mode port order, the frequency unit, the splitter, the component type (under
  // type_key) and both axis scales, under the key prefix.
  void saveViewState(const QString& prefix, const char* type_key, int type) const;
  // Restores what saveViewState stored; the tool then brings its page and plot up to date.
  void restoreViewState(const QString& prefix, const char* type_key);
  // Gives the plot the x (or both y) axis scales the radio buttons choose.
  void applyXAxisScale();
  void applyYAxisScale();

  PlotToolWidgets page_widgets_;
  QSharedPointer<PlotWidget> plot_widget_;
  int frequency_unit_ = 3;  // gigahertz
  QMenu* frequency_units_menu_ = nullptr;
  QPointer<QActionGroup> frequency_units_group_;
  ComponentPlotFileModel file_model_;
};

// Made once, in the module, for the two plot tool types.
extern template class PlotToolBase<ComponentPlotInterface>;
extern template class PlotToolBase<MatrixPlotInterface>;
