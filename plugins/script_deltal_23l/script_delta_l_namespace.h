#pragma once
// The "DeltaL" namespace: the 2L and 3L Delta-L calculations, their report
// tables as CSV text, the plots as images and CSV files, the PDF report, and
// the loss-per-inch, fit and uncertainty steps on plain series. Results of
// the calculations are lists in pair order 1-2, 2-3, 1-3. Trace lengths are
// in inches, frequencies of the series in hertz, report frequencies in GHz.
// A failure raises a script error "<function>: <messages>". The plot, plot
// data and PDF functions need the widget application (no -g).

#include <QList>
#include <QObject>
#include <QScriptable>
#include <QString>
#include <QVector>

class ScriptPortNetwork;

class ScriptDeltaLNamespace : public QObject, public QScriptable {
  Q_OBJECT
 public:
  Q_INVOKABLE ScriptPortNetwork* calculateDeltaL2L(ScriptPortNetwork* matrix1,
                                                   ScriptPortNetwork* matrix2);
  Q_INVOKABLE QList<ScriptPortNetwork*> calculateDeltaL3L(ScriptPortNetwork* matrix1,
                                                          ScriptPortNetwork* matrix2,
                                                          ScriptPortNetwork* matrix3);

  Q_INVOKABLE QString getTraceReportTableCsv(QList<ScriptPortNetwork*> result_pns,
                                             double trace1_len_inch, double trace2_len_inch,
                                             double trace3_len_inch);
  Q_INVOKABLE QString getImpedanceReportTableCsv(QList<ScriptPortNetwork*> input_pns);
  Q_INVOKABLE QString getFreqReportTableCsv(QList<ScriptPortNetwork*> result_pns,
                                            QList<double> freq_points_ghz, double trace1_len_inch,
                                            double trace2_len_inch, double trace3_len_inch);

  Q_INVOKABLE void savePdfReport(QString file, QList<ScriptPortNetwork*> input_pns,
                                 QList<ScriptPortNetwork*> result_pns,
                                 QList<ScriptPortNetwork*> time_pns, QList<double> freq_points_ghz,
                                 double trace1_len_inch, double trace2_len_inch,
                                 double trace3_len_inch);
  Q_INVOKABLE void saveUncertaintyPlotData(QString file, QList<ScriptPortNetwork*> result_pns,
                                           QList<double> freq_points_ghz, double trace1_len_inch,
                                           double trace2_len_inch, double trace3_len_inch,
                                           int mode);
  Q_INVOKABLE void saveInsertionLossPlotData(QString file, QList<ScriptPortNetwork*> result_pns,
                                             double trace1_len_inch, double trace2_len_inch,
                                             double trace3_len_inch);
  Q_INVOKABLE void saveUncertaintyPlot(QString png_file, QList<ScriptPortNetwork*> result_pns,
                                       QList<double> freq_points_ghz, double trace1_len_inch,
                                       double trace2_len_inch, double trace3_len_inch, int mode,
                                       int width_px, int height_px, int dpi);
  Q_INVOKABLE void saveInsertionLossPlot(QString png_file, QList<ScriptPortNetwork*> result_pns,
                                         double trace1_len_inch, double trace2_len_inch,
                                         double trace3_len_inch, int width_px, int height_px,
                                         int dpi);

  Q_INVOKABLE QVector<double> getLossperInch(QVector<double> y_data, double length_in);
  Q_INVOKABLE QVector<double> getFittedCurve(QVector<double> x_data_hz, QVector<double> y_data);
  // Per report frequency: the uncertainty in per cent, then the measured
  // loss at the centre of that frequency's window.
  Q_INVOKABLE QList<double> getUncertainty(QVector<double> x_data_hz, QVector<double> y_data_loss,
                                           QVector<double> y_data_fitted,
                                           QList<double> uncertainty_frequencies_ghz);
};
