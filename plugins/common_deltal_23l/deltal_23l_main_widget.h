#pragma once
// The central page of the two-trace and three-trace Delta-L tools. Before a
// calculation it plots the dock's traces (the picked elements, magnitude on
// the left axis, phase on the right); after one it shows the uncertainty plot
// of one pair, for three traces the insertion-loss plot of every pair, and
// the trace, impedance and frequency tables, and saves the PDF report and the
// uncertainty data. Each pair is fitted once per result and the fit serves
// both the uncertainty plot and the frequency table. A change of the dock's
// input clears the results: they would no longer match the lengths shown.
// GUI thread only.

#include "core/port_network/port_network.h"
#include "plugins/common_deltal/delta_l_23l_pairs.h"
#include "plugins/common_deltal/delta_l_23l_report_plots.h"

#include <QPointer>
#include <QSharedPointer>
#include <QVector>
#include <QWidget>

#include <memory>

class DeltaL23LDockWidget;
class PlotWidget;
class QStandardItemModel;
namespace Ui {
class DeltaL23LMainWidget;
}

class DeltaL23LMainWidget : public QWidget {
  Q_OBJECT
 public:
  DeltaL23LMainWidget(QPointer<DeltaL23LDockWidget> dock, bool three_line, const QString& prefix);
  ~DeltaL23LMainWidget() override;

  Ui::DeltaL23LMainWidget* form() const { return ui_.get(); }
  const QSharedPointer<PlotWidget>& inputPlot() const { return input_plot_; }
  const QSharedPointer<PlotWidget>& uncertaintyPlot() const { return uncertainty_plot_; }
  const QSharedPointer<PlotWidget>& insertionLossPlot() const { return insertion_loss_plot_; }
  QStandardItemModel* traceReportModel() const { return trace_report_model_.get(); }
  QStandardItemModel* impedanceReportModel() const { return impedance_report_model_.get(); }
  QStandardItemModel* freqReportModel() const { return freq_report_model_.get(); }
  // What showResult() made of the results: the loss per inch of every pair (false when
  // a pair's lengths give none, such as two equal lengths), and with it their fits too.
  bool lossFormed() const { return !pairs_.isEmpty(); }
  bool lossFitted() const { return lossFormed() && all_pairs_fitted_; }

  // The Delta-L results in pair order and the time-domain traces; the tool
  // sets both after a successful calculation and calls showResult().
  DeltaLResultList result_pns_;
  DeltaLResultList time_pns_;

 public slots:
  void showInput();
  void showResult();
  // Empties the results, the result plots and tables; disables the buttons.
  void clearResult();

 protected slots:
  void onInputPlotPortRadioToggled(bool checked);
  void onInputPlotTypeRadioToggled(bool checked);
  void onUncertaintyPlotRadioToggled(bool checked);
  void onSavePdfReportClicked();
  void onExportUncertaintyDataClicked();
  void renderInputPlot(bool clear = false);
  void renderUncertaintyPlot();
  void renderInsertionLossPlot();
  void updateWidgetStates();

 private:
  QList<PortNetworkPtr> getInputPortNetworks() const;
  DeltaLResultList results() const;
  DeltaLTraceLengths traceLengths() const;
  int selectedPair() const;
  // Measures and fits every pair of the results once; a fit that fails is
  // reported and leaves its pair without a fitted curve.
  void fitPairs();
  void fillTraceReportTable();
  void fillImpedanceReportTable();
  void fillFreqReportTable();

  std::unique_ptr<Ui::DeltaL23LMainWidget> ui_;
  QString prefix_;
  QPointer<DeltaL23LDockWidget> dock_;
  bool three_line_;
  QSharedPointer<PlotWidget> input_plot_;
  DeltaLCurveSettingsList input_curve_settings_;
  QSharedPointer<PlotWidget> uncertainty_plot_;
  DeltaLCurveSettingsList uncertainty_curve_settings_;
  QSharedPointer<PlotWidget> insertion_loss_plot_;
  DeltaLCurveSettingsList insertion_loss_curve_settings_;
  std::unique_ptr<QStandardItemModel> trace_report_model_;
  std::unique_ptr<QStandardItemModel> impedance_report_model_;
  std::unique_ptr<QStandardItemModel> freq_report_model_;
  // The pairs of the current results, measured and fitted once.
  QVector<DeltaL23LPairLoss> pairs_;
  bool all_pairs_fitted_ = false;
};
