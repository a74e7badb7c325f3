/*
 * Draws one DUT's networks into a plot widget, as transmission in dB or as impedance over time.
 * Both builders take the same path: clear the plot, set its title, drop null networks, add a curve
 * per network, name the axes and render. When that render fails, the builder calls itself with
 * reset set, which leaves the title alone. Errors thrown by the statistics pass through the SDD21
 * builder to its caller.
 */
#include "plugins/common_deltal/delta_l_1l_plots.h"

#include "core/matrix_operations/matrix_components.h"
#include "libraries/support/errors.h"
#include "plugin_tools/plot/curve_qwt_plot.h"
#include "plugin_tools/plot/curve_qwt_plot_curve.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/plot/plot_zoomer.h"
#include "plugins/common_deltal/delta_l_1l_statistics.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

#include <qwt_plot.h>

#include <optional>

namespace {

// The translation context is the one that the 1L report and statistics code use too, so the same
// text has one translation in all of them.
QString tr(const char* text) {
  return QCoreApplication::translate("DeltaL1LReport", text);
}

// The time window of the TDR plot after drawing, in ns.
constexpr double kTdrStartNs = 0.0;
constexpr double kTdrStopNs = 5.0;

// Cuts both series to the shorter one, since each x needs its y: 1000 times with 640 impedances
// give 640 points.
void addSamples(CurveQwtPlotCurve* curve, const QVector<double>& x, const QVector<double>& y) {
  const int count = std::min(x.size(), y.size());
  curve->setSamples(x.mid(0, count), y.mid(0, count));
}

QVector<double> toQVector(const std::vector<double>& values) {
  return QVector<double>(values.begin(), values.end());
}

// Fills the DUT name into %1. The CSV export of the plots later builds its file names from this
// title, so a change here renames those files.
void setTitle(const QSharedPointer<PlotWidget>& plot, const QString& dut, const char* with_name,
              const char* without_name) {
  plot->getSettings()->plot_title_text_ = dut.isEmpty() ? tr(without_name) : tr(with_name).arg(dut);
}

}  // namespace

QString deltaL1LCurveTitle(const QString& networkName) {
  static const QRegularExpression touchstone(QStringLiteral("\\.s[0-9]+p$"),
                                             QRegularExpression::CaseInsensitiveOption);
  // Only the ending counts: "a.s4p" is shortened, while "a.s4p (2)" stays whole, as does a path
  // without such an ending.
  if (touchstone.match(networkName).hasMatch())
    return QFileInfo(networkName).completeBaseName();
  return networkName;
}

void deltaL1LBuildSdd21Plot(QSharedPointer<PlotWidget> plot, QString dutName,
                            QVector<Core::PortNetworkPtr> measurements, LengthValue traceLength,
                            DeltaL1LCurveSettings curveSettings, bool reset) {
  PELZO_HARD_ASSERT(plot);
  plot->clear();
  setTitle(plot, dutName, "%1 - SDD21", "SDD21");
  // Nulls must go before the loop and first() dereference the entries. A list of nulls alone then
  // counts as empty.
  measurements.removeAll(Core::PortNetworkPtr());
  // The render result is ignored here, which ends the retry at the bottom: a reset build does not
  // call itself again.
  if (reset || dutName.isEmpty() || measurements.isEmpty()) {
    plot->render(false);
    return;
  }
  // One slot more than there are measurements: with three, slots 0 to 2 belong to their curves and
  // slot 3 to the deviation. Each slot gets a new settings object, so those the caller passed in
  // are not changed.
  curveSettings.resize(measurements.size() + 1);
  for (int i = 0; i < measurements.size(); ++i) {
    const PelzoParameterMatrix& matrix = measurements[i]->getMatrix();
    curveSettings[i].reset(new PlotCurveSettings(0, plot->getSettings()));
    CurveQwtPlotCurve* curve = plot->addCurve(
        deltaL1LCurveTitle(measurements[i]->getName(Core::PortNetwork::NameAsStored)),
        QwtPlot::yLeft, curveSettings[i]);
    addSamples(curve, toQVector(matrix.getFreqValues(FrequencyGHz)),
               Core::getMatrixComponentValues(matrix, 1, 0, Core::ComponentDb));
  }
  // Added on the left like the others (so without the symbol a right-axis
  // curve gets), then moved to the right axis.
  curveSettings.last().reset(new PlotCurveSettings(0, plot->getSettings()));
  CurveQwtPlotCurve* deviation =
      plot->addCurve(tr("SD_%1").arg(dutName), QwtPlot::yLeft, curveSettings.last());
  deviation->setAxes(QwtPlot::xBottom, QwtPlot::yRight);
  // The deviation is calculated on the first measurement's own grid. A measurement with another
  // grid is interpolated onto it, which needs at least three points.
  const PelzoParameterMatrix& first = measurements.first()->getMatrix();
  QVector<double> mean, maximum, minimum, range, standard_deviation;
  deltaL1LCalculateStatistics(measurements, traceLength,
                              toQVector(first.getFreqValues(FrequencyHz)), mean, maximum, minimum,
                              range, standard_deviation);
  // The statistics took these frequencies in Hz and the axis shows GHz; both come from the same
  // matrix, so the samples pair up by index.
  addSamples(deviation, toQVector(first.getFreqValues(FrequencyGHz)), standard_deviation);

  plot->getSettings()->setDefaultAxisTitleText(QwtPlot::xBottom, tr("Frequency (GHz)"));
  plot->getSettings()->setDefaultAxisTitleText(QwtPlot::yLeft, tr("dB"));
  plot->getSettings()->setDefaultAxisTitleText(QwtPlot::yRight, tr("Standard Deviation"));
  if (!plot->render(false))
    deltaL1LBuildSdd21Plot(plot, dutName, measurements, traceLength, curveSettings, true);
}

void deltaL1LBuildTdrPlot(QSharedPointer<PlotWidget> plot, QString dutName,
                          QVector<Core::PortNetworkPtr> timeNetworks,
                          DeltaL1LCurveSettings curveSettings, bool reset) {
  PELZO_HARD_ASSERT(plot);
  plot->clear();
  setTitle(plot, dutName, "%1 - TDR", "TDR");
  timeNetworks.removeAll(Core::PortNetworkPtr());
  if (reset || dutName.isEmpty() || timeNetworks.isEmpty()) {
    plot->render(false);
    return;
  }
  // No extra slot here: this plot has no curve besides those of the networks.
  curveSettings.resize(timeNetworks.size());
  for (int i = 0; i < timeNetworks.size(); ++i) {
    // Declared inside the loop, so each network starts with empty vectors.
    std::vector<double> time, impedance;
    timeNetworks[i]->getMatrix().getTimeResponse(time, impedance, 0, 0, TimeValue{0.0, TimePs},
                                                 false, std::nullopt, true, true);
    curveSettings[i].reset(new PlotCurveSettings(0, plot->getSettings()));
    CurveQwtPlotCurve* curve = plot->addCurve(
        deltaL1LCurveTitle(timeNetworks[i]->getName(Core::PortNetwork::NameAsStored)),
        QwtPlot::yLeft, curveSettings[i]);
    addSamples(curve, toQVector(time), toQVector(impedance));
  }
  plot->getSettings()->setDefaultAxisTitleText(QwtPlot::xBottom, tr("Time (ns)"));
  plot->getSettings()->setDefaultAxisTitleText(QwtPlot::yLeft, tr("Impedance (\u03a9)"));
  if (!plot->render(false)) {
    // The reset build has already rendered the bare title, so the time window below is left out.
    deltaL1LBuildTdrPlot(plot, dutName, timeNetworks, curveSettings, true);
    return;
  }
  // In Qwt a step of 0 leaves the tick spacing to the plot, and a fixed scale ends autoscaling of
  // the axis. Samples after 5 ns stay in the curves. The zoomer's base is set after the scale, and
  // the second render comes last.
  plot->getQwtPlot()->setAxisScale(QwtPlot::xBottom, kTdrStartNs, kTdrStopNs, 0);
  if (PlotZoomer* zoomer = plot->getPrimaryZoomer())
    zoomer->setZoomBase(false);
  plot->render(true);
}
