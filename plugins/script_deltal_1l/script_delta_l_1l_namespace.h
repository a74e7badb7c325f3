#pragma once
// The "DeltaL1L" namespace: the single-trace Delta-L analysis from folders of
// 4-port measurements, one folder (or one sub-folder) per DUT. Maps pass
// between the functions as opaque values; trace lengths are in inches,
// report frequencies in GHz. Failures raise script errors "<function>:
// <messages>". The plot, plot data and PDF functions need the widget
// application (no -g).

#include "plugins/common_deltal/delta_l_1l_dut_records.h"

#include <QList>
#include <QObject>
#include <QScriptable>
#include <QString>

class ScriptDeltaL1LNamespace : public QObject, public QScriptable {
  Q_OBJECT
 public:
  // Every *.s4p (any case) of the folder as the DUT "L 1", or with
  // search_in_subdirs every sub-folder as a DUT named after it; diff_mode
  // converts 4-ports to mixed mode in odd/even or sequential port order.
  Q_INVOKABLE DeltaL1LDutMap loadDutFiles(QString input_dir, bool diff_mode, bool odd_even,
                                          bool search_in_subdirs);
  // The same DUTs with each measurement's time-domain copy.
  Q_INVOKABLE DeltaL1LDutMap calculateTimeParametersFromDutFiles(DeltaL1LDutMap input);
  Q_INVOKABLE QList<QString> getDutNames(DeltaL1LDutMap input);
  // The loss statistics and the impedance summary as CSV texts.
  Q_INVOKABLE QList<QString> getTableCsvs(DeltaL1LDutMap input, DeltaL1LDutMap tdr_output,
                                          double trace_len_inch, QList<double> freq_points_ghz);
  Q_INVOKABLE void savePdfReport(QString report_file, DeltaL1LDutMap input,
                                 DeltaL1LDutMap tdr_output, double trace_len_inch,
                                 QList<double> freq_points_ghz);
  Q_INVOKABLE void savePlotCsvs(QString output_dir, DeltaL1LDutMap input, DeltaL1LDutMap tdr_output,
                                double trace_len_inch, QList<double> freq_points_ghz);
  Q_INVOKABLE void saveDutPlotCsv(QString csv_file, DeltaL1LDutMap input, QString dut_name,
                                  double trace_len_inch);
  Q_INVOKABLE void saveTdrPlotCsv(QString csv_file, DeltaL1LDutMap tdr_output, QString dut_name);
  Q_INVOKABLE void saveDutPlot(QString png_file, DeltaL1LDutMap input, QString dut_name,
                               double trace_len_inch, int width_px, int height_px, int dpi);
  // Ranges of 0 and 0 keep the plot's own axis range.
  Q_INVOKABLE void saveTdrPlot(QString png_file, DeltaL1LDutMap tdr_output, QString dut_name,
                               int width_px, int height_px, int dpi, double plot_start_time_ns,
                               double plot_stop_time_ns, double plot_z_ohm_min,
                               double plot_z_ohm_max);

 private:
  bool loadDutFolder(const QString& folder, QVector<Core::PortNetworkPtr>& networks, bool diff_mode,
                     bool odd_even);
};
