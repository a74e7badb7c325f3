#pragma once
// The modal "Error Bounds" dialog of the fixture de-embedding wizard: one plot
// with the curve "Error Bound", element (1, 1) in dB over frequency of the
// first fixture's block. No job runs; the curve is computed here. The plot
// keeps its look under <prefix>/error_bounds_plot and offers its own exports
// through its context menu.

#include "core/sfd/smart_fixture_deembedding_settings.h"

#include <QDialog>
#include <QSharedPointer>
#include <QString>
#include <QVector>

#include <memory>

class PlotWidget;
class QWidget;

namespace Ui {
class SfdPlotErrorDialog;
}

class SfdPlotErrorDialog : public QDialog {
  Q_OBJECT
 public:
  SfdPlotErrorDialog(const Core::SmartFixtureDeembeddingSettings& settings, QString settings_prefix,
                     QWidget* parent);
  ~SfdPlotErrorDialog() override;

  // The curve's y values over x: 20 log10 of element (1, 1) of every
  // frequency point of the first fixture's block, -200 where its magnitude is
  // below 1e-20; empty without a fixture or a block.
  static void errorCurve(const Core::SmartFixtureDeembeddingSettings& settings,
                         QVector<double>& ghz, QVector<double>& db);

  PlotWidget* plot() const { return plot_.data(); }

 private:
  void fillPlot();

  std::unique_ptr<Ui::SfdPlotErrorDialog> ui_;
  QString settings_prefix_;
  QSharedPointer<PlotWidget> plot_;
  Core::SmartFixtureDeembeddingSettings settings_;
};
