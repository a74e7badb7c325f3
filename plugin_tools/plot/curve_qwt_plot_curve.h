#pragma once
// The curve type of every PlotWidget.

#include <QString>
#include <QVector>

#include <optional>

#include <qwt_plot_curve.h>

// What a curve's data export writes in place of its samples, for a curve whose drawing
// coordinates are not its data (a Smith chart draws a reflection at 430 times its value): its
// x values, under the x axis title as every curve's, then further columns under their own
// headers.
struct CurveExportColumns {
  QVector<double> x;
  QVector<QString> headers;  // one per column of `values`
  QVector<QVector<double>> values;
};

class CurveQwtPlotCurve : public QwtPlotCurve {
 public:
  explicit CurveQwtPlotCurve(const QString& title);
  ~CurveQwtPlotCurve() override;

  void setExportColumns(CurveExportColumns columns) { export_columns_ = std::move(columns); }
  // Empty for a curve whose samples are its data.
  const std::optional<CurveExportColumns>& exportColumns() const { return export_columns_; }

 private:
  std::optional<CurveExportColumns> export_columns_;
};
