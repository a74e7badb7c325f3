#pragma once
// The USB cable compliance tool ("usb_cable"): the page on which the user chooses the cable's
// compliance type and how it was measured (fifteen 4-port files, one per file type, or one
// 12-port file), loads the files, sets their port orders, and reads the report table and the
// compliance plots of a result.

#include "core/port_network/port_network.h"
#include "core/tdr_tdt/tdr_tdt_result.h"
#include "core/usb_cable/usb_cable_result.h"
#include "core/usb_cable/usb_cable_settings.h"
#include "ide/public/tool_base.h"

#include <QAction>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSharedPointer>
#include <QStandardItemModel>
#include <QVector>

#include <memory>

class PlotCurveSettings;
class PlotWidget;
class PortNetworkMatrixWidget;
class SolverJobSerializer;
class TdrTdtJob;
class Ui_UsbCableWidget;
class UsbCableCalculateJob;

class UsbCableTool : public ToolBase {
  Q_OBJECT
 public:
  static constexpr char kId[] = "usb_cable";

  UsbCableTool();
  ~UsbCableTool() override;

  // The first call creates the (empty) list of shared window actions; a later one is a fault of
  // the caller (soft assertion, false).
  static bool setupWindow();

  QString getId() const override;
  QString getTitle(bool full, bool escape_ampersands) const override;
  QIcon getIcon() const override;
  QStringList getCategories() const override;
  int getToolGroup() const override { return 1; }
  void onToolDeactivated(ToolBaseWeakPtr next_tool, IdeWindowInterface* window) override;
  void onToolActivated(ToolBaseWeakPtr previous_tool, IdeWindowInterface* window) override;
  bool ownsWidget(QPointer<QWidget> widget) const override;
  QPointer<QWidget> run() override;
  void saveUiState(QString prefix) override;
  void restoreUiState(QString prefix) override;

  // A 4-port network into the row of its file type: the network with the row's port order,
  // and its mixed-mode copy.
  void setFileInput(const PortNetworkPtr& network, int file_type);
  void applyPortOrder(int file_type, int port_order);
  // Why Calculate is disabled: the 12-port file, the compliance type or the rows still missing.
  QString whyNotCalculable() const;
  void reloadMatrixWidget();
  // The chosen compliance type into settings_.
  void updateSettingsFromUi();

  // For tests that drive the page.
  Ui_UsbCableWidget* ui() const { return ui_.get(); }
  PortNetworkMatrixWidget* matrixWidget() const { return matrix_widget_.get(); }
  const QMap<int, PortNetworkPtr>& inputPns() const { return input_pns_; }
  const QMap<int, PortNetworkPtr>& mixedModeInputPns() const { return mixed_mode_input_pns_; }
  PortNetworkPtr inputS12pPn() const { return input_s12p_pn_; }
  PortNetworkPtr mixedModeInputS12pPn() const { return mixed_mode_input_s12p_pn_; }
  QSharedPointer<Core::UsbCableSettings> settings() const { return settings_; }
  QSharedPointer<Core::UsbCableResult> result() const { return result_; }
  // As a calculation leaves it, the export buttons following (the views are not redrawn).
  void setResult(const QSharedPointer<Core::UsbCableResult>& result);
  QSharedPointer<PlotWidget> inputPlot() const { return input_plot_; }
  QSharedPointer<PlotWidget> tdrPlot() const { return tdr_plot_; }
  QSharedPointer<PlotWidget> resultPlot() const { return result_plot_; }
  QStandardItemModel* reportTableModel() { return &report_table_model_; }
  UsbCableCalculateJob* calculateJob() const { return calculate_job_.get(); }
  TdrTdtJob* tdrJob() const { return tdr_job_.get(); }
  SolverJobSerializer* tdrJobSerializer() const { return tdr_job_serializer_.get(); }
  const QVector<int>& tdrFileTypes() const { return tdr_file_types_; }
  const QVector<QSharedPointer<Core::TdrTdtResult>>& tdrResults() const { return tdr_results_; }
  // How often the input and TDR plots were drawn, for tests of the redraw rules.
  int inputPlotRenders() const { return input_plot_renders_; }
  int tdrPlotRenders() const { return tdr_plot_renders_; }

 public slots:
  void onComplianceTypeChanged(bool force_reload);
  void onComplianceTypeChanged() { onComplianceTypeChanged(false); }
  void onVnaPortsRadioChanged();
  void onFileBrowseClicked();
  void onFilePortOrderComboChanged();
  void onFilePlotCheckboxToggled();
  void onInputS12pBrowseClicked();
  void onLoadAllFilesClicked();
  void onPortOrderAllSetClicked();
  void onResultTypeComboChanged();
  void onResultInputTypeComboChanged();
  void onExportReportTableClicked();
  void onExportFullReportClicked();
  void onCalculateClicked();
  void onCalculateJobFinished(bool all_ok);
  bool onCalculateTdrClicked();
  bool calculateOneTdrJob();
  void onCalculateOneTdrJobFinished(bool all_ok);
  void onCalculateAllTdrJobsFinished(bool all_ok);
  void updateWidgetStates();
  void renderInputPlot(bool clear);
  void renderInputPlot() { renderInputPlot(false); }
  void renderTdrPlot(bool clear);
  void renderTdrPlot() { renderTdrPlot(false); }
  void renderResultPlot(bool clear);
  void renderResultPlot() { renderResultPlot(false); }
  // The report table of the result for the settings' compliance type; no rows without result.
  void fillResultTable();

 private:
  void buildFileRow(int row, int file_type);
  // Drops the result and the TDR data of earlier inputs and redraws their views.
  void invalidateResults();
  QString dialogPathKey() const;
  // The key prefix of the tool's settings: its type id ("usb_cable" before the tool list set one).
  QString typeId() const;
  QString prefixOrTypeId(const QString& prefix) const;
  bool twelvePorts() const;
  // A session runs in the channel or a TDR chain is between two steps: a new calculation would
  // find the channel taken (or take it from the chain), so it is refused with a message.
  bool refuseWhileSolverBusy() const;
  // The save dialog of the two exports, remembered under the tool's "/import_export" keys.
  QString askExportPath(const QString& proposed_name, const QString& filter, const QString& suffix);
  // "Error Saving File" with a writer's non-empty error text.
  void showSaveError(const QString& error);

  static std::unique_ptr<QList<QPointer<QAction>>> widgets_;

  std::unique_ptr<Ui_UsbCableWidget> ui_;
  std::unique_ptr<UsbCableCalculateJob> calculate_job_;
  std::unique_ptr<SolverJobSerializer> tdr_job_serializer_;
  QVector<int> tdr_file_types_;
  int tdr_job_index_ = 0;
  std::unique_ptr<TdrTdtJob> tdr_job_;
  PortNetworkPtr input_s12p_pn_;
  PortNetworkPtr mixed_mode_input_s12p_pn_;
  QMap<int, PortNetworkPtr> input_pns_;
  QMap<int, PortNetworkPtr> mixed_mode_input_pns_;
  QSharedPointer<Core::UsbCableSettings> settings_;
  QSharedPointer<Core::UsbCableResult> result_;
  // One entry per entry of tdr_file_types_: that file's profile, or null.
  QVector<QSharedPointer<Core::TdrTdtResult>> tdr_results_;
  std::unique_ptr<PortNetworkMatrixWidget> matrix_widget_;
  QSharedPointer<PlotWidget> input_plot_;
  QVector<QSharedPointer<PlotCurveSettings>> input_plot_curves_;
  QSharedPointer<PlotWidget> tdr_plot_;
  QSharedPointer<PlotWidget> result_plot_;
  QStandardItemModel report_table_model_;
  bool setting_all_port_orders_ = false;
  int input_plot_renders_ = 0;
  int tdr_plot_renders_ = 0;
};
