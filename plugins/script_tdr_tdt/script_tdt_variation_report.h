#pragma once
// The TDT variation report in scripts: point it at a folder of coupon files,
// give it the settings and windows, calculate, then save the PDF and the CSV.

#include "core/tdr_tdt/tdr_tdt_settings.h"

#include <QObject>
#include <QScriptable>
#include <QSharedPointer>
#include <QString>

#include <memory>

class ScriptTdrTdtSettings;

namespace ScriptHelpers {
struct TdtReportData;
}

class ScriptTdtVariationReport : public QObject, public QScriptable {
  Q_OBJECT
 public:
  explicit ScriptTdtVariationReport(QObject* parent = nullptr);
  ~ScriptTdtVariationReport() override;

  Q_INVOKABLE void setInputFolder(QString input_folder);
  Q_INVOKABLE void setSettings(ScriptTdrTdtSettings* settings_se,
                               ScriptTdrTdtSettings* settings_diff);
  // A stop of 0 leaves the window open at the end; a start of 0 at the start.
  Q_INVOKABLE void setCutPoints(double cut_start_ns = 0.0, double cut_stop_ns = 0.0);
  Q_INVOKABLE void setReliabilitySettings(double reliability_start_ns, double reliability_stop_ns,
                                          double reliability_threshold_mV);
  Q_INVOKABLE void setPlotCurveThickness(int curve_thickness = 1);
  Q_INVOKABLE void setCompensationCalculationRangeNs(double x_offset_start_ns,
                                                     double x_offset_stop_ns);
  Q_INVOKABLE void setCompensateInPdf(bool compensate);
  // Works on copies of the settings: the script's objects are not changed.
  Q_INVOKABLE void calculate();
  // Relative names are taken inside the input folder.
  Q_INVOKABLE void savePdfFile(QString output_pdf_file);
  Q_INVOKABLE void saveCsvFile(QString output_csv_file);

 private:
  QString outputPath(const QString& name) const;

  QString input_folder_;
  QSharedPointer<Core::TdrTdtSettings> settings_se_;
  QSharedPointer<Core::TdrTdtSettings> settings_diff_;
  double cut_start_ns_ = 0.0;
  double cut_stop_ns_ = 0.0;
  double reliability_start_ns_ = 0.0;
  double reliability_stop_ns_ = 0.0;
  double reliability_threshold_mV_ = 0.0;
  double x_comp_offset_start_ns_ = 0.0;
  double x_comp_offset_stop_ns_ = 0.0;
  bool compensate_in_pdf_ = false;
  int plot_curve_thickness_ = 1;
  std::unique_ptr<ScriptHelpers::TdtReportData> dir_info_;
};
