/*
 * Shows one curve computed from a copy of the wizard's settings. The constructor sets up the form,
 * puts a plot widget into its container and fills it at once. fillPlot gets its samples from
 * errorCurve, which is static and touches no widget, so the numbers can also be had without a
 * dialog.
 */
#include "plugins/tool_smart_fixture_deembedding/sfd_plot_error_dialog.h"

#include "libraries/support/units.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/sized_frame.h"
#include "libraries/support_widgets/theme_icons.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "ui_sfd_plot_error_dialog.h"

#include <QPushButton>

#include <qwt_plot.h>

#include <algorithm>
#include <cmath>
#include <utility>

SfdPlotErrorDialog::SfdPlotErrorDialog(const Core::SmartFixtureDeembeddingSettings& settings,
                                       QString settings_prefix, QWidget* parent)
    : QDialog(parent),
      ui_(new Ui::SfdPlotErrorDialog),
      settings_prefix_(std::move(settings_prefix)),
      settings_(settings) {
  ui_->setupUi(this);
  applyDpiScaling(this);
  setButtonIcon(ui_->export_data_button, QStringLiteral("document-export"));
  plot_.reset(new PlotWidget(settings_prefix_ + QStringLiteral("/error_bounds_plot")));
  plot_->setFlags(PlotWidget::kFlagCurves);
  plot_->getWidget()->setSizeAtLeast(QSize(600, 250));
  ui_->plot_container_layout->addWidget(plot_->getWidget());
  ui_->export_data_button->hide();
  // Needs plot_ and settings_, so it comes after both are set.
  fillPlot();
  // Opens at the smallest size the layout allows.
  resize(1, 1);
}

// Defaulted here because unique_ptr must see the complete Ui class to delete it, and the header
// merely declares that class.
SfdPlotErrorDialog::~SfdPlotErrorDialog() = default;

void SfdPlotErrorDialog::errorCurve(const Core::SmartFixtureDeembeddingSettings& settings,
                                    QVector<double>& ghz, QVector<double>& db) {
  ghz.clear();
  db.clear();
  if (settings.fixtures_.isEmpty() || !settings.fixtures_.first().getBlock())
    return;
  const PelzoParameterMatrix& matrix = settings.fixtures_.first().getBlock()->getMatrix();
  const std::vector<double> freqs = matrix.getFreqValues(FrequencyGHz);
  const std::vector<double> magnitudes = matrix.getMagnValues();
  // n² magnitudes per frequency point; the first of them is element (1, 1).
  const size_t stride = size_t(matrix.getNumPorts()) * size_t(matrix.getNumPorts());
  // A matrix without ports would make the division below divide by zero.
  if (stride == 0)
    return;
  // The shorter of the two lists decides, so neither index can run past its end.
  const size_t count = std::min(freqs.size(), magnitudes.size() / stride);
  ghz.reserve(int(count));
  db.reserve(int(count));
  for (size_t i = 0; i < count; ++i) {
    const double magnitude = magnitudes[stride * i];
    ghz.append(freqs[i]);
    // A magnitude of 0.1 gives -20 dB. The floor keeps a zero from reaching log10, which would put
    // minus infinity into the plot.
    db.append(std::abs(magnitude) < 1e-20 ? -200.0 : 20.0 * std::log10(magnitude));
  }
}

void SfdPlotErrorDialog::fillPlot() {
  plot_->clear();
  plot_->getSettings()->plot_title_text_ = tr("Error Bounds");
  const QSharedPointer<PlotCurveSettings> look(new PlotCurveSettings(0, plot_->getSettings()));
  QwtPlotCurve* curve = plot_->addCurve(tr("Error Bound"), QwtPlot::yLeft, look);
  QVector<double> ghz, db;
  errorCurve(settings_, ghz, db);
  setCurveSamples(curve, ghz, db);
  plot_->getSettings()->setDefaultAxisTitleText(QwtPlot::xBottom, tr("Frequency (GHz)"));
  plot_->getSettings()->setDefaultAxisTitleText(QwtPlot::yLeft, tr("Error"));
  plot_->render(false);
}
