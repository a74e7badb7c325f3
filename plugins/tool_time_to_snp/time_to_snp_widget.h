#pragma once
// The page of the Time to S-Parameters tool: loads a TDR/TDT waveform CSV file, edits the rise
// time, stop frequency and stop time, runs the conversion in the solver, shows the waveforms
// and |S11|, |S21| of the result and exports the two-port network.

#include "core/time_to_snp/time_to_snp_result.h"
#include "core/time_to_snp/time_to_snp_settings.h"

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QWidget>

#include <memory>

class IdeWindowInterface;
class PlotCurveSettings;
class PlotWidget;
class QDoubleValidator;
class TimeToSnpCalculateJob;

namespace Ui {
class TimeToSnpWidget;
}

class TimeToSnpWidget : public QWidget {
  Q_OBJECT
 public:
  // Every settings key of the page begins with `key_prefix`.
  TimeToSnpWidget(const QString& key_prefix, IdeWindowInterface* window);
  ~TimeToSnpWidget() override;

  // The unit selections, the rise time text and the splitter under "<prefix>/..."; an empty
  // prefix on restore means the page's key prefix.
  void saveUiState(const QString& prefix);
  void restoreUiState(QString prefix);

  // For tests that drive the page.
  Ui::TimeToSnpWidget* ui() const { return ui_.get(); }
  const QSharedPointer<Core::TimeToSnpSettings>& settings() const { return settings_; }
  const QSharedPointer<Core::TimeToSnpResult>& result() const { return result_; }
  TimeToSnpCalculateJob* job() const { return job_.get(); }
  PlotWidget* inputPlot() const { return input_plot_.data(); }
  PlotWidget* resultPlot() const { return result_plot_.data(); }

 public slots:
  // Shows the record's values. With change_unit_combos false (after a load) the stop frequency
  // and stop time are shown in the units already selected, to three significant digits.
  void writeSettingsToUi(bool change_unit_combos = true);
  void readSettingsFromUi();
  void writeResultToUi();

 protected slots:
  void onInputCsvBrowseClicked();
  void onCalculateClicked();
  void onCalculateJobFinished(bool all_ok);
  void onExportSparamsClicked();
  void renderInputPlot(bool clear = false);
  void renderResultPlot(bool clear = false);
  void updateWidgetStates();

 private:
  std::unique_ptr<Ui::TimeToSnpWidget> ui_;
  QString key_prefix_;
  IdeWindowInterface* window_ = nullptr;
  std::unique_ptr<TimeToSnpCalculateJob> job_;
  QSharedPointer<Core::TimeToSnpSettings> settings_;
  QSharedPointer<Core::TimeToSnpResult> result_;
  QSharedPointer<PlotWidget> input_plot_;
  QList<QSharedPointer<PlotCurveSettings>> input_curves_;
  QSharedPointer<PlotWidget> result_plot_;
  QList<QSharedPointer<PlotCurveSettings>> result_curves_;
};
