// The Analysis tool's plot builders: every redraw throws the plots away and builds the grid of
// the current mode anew from the inputs, the picks and the last results.
#include "core/matrix_operations/matrix_components.h"
#include "core/tdr_tdt/tdr_tdt_settings.h"
#include "libraries/support/units.h"
#include "libraries/support_widgets/sized_frame.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_grid.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugins/common_plot/plot_tool_tools.h"
#include "plugins/common_plot/public/component_plot_data.h"
#include "plugins/tool_analysis/analysis_dock_widget.h"
#include "plugins/tool_analysis/analysis_tool.h"
#include "ui_analysis_dock_widget.h"
#include "ui_analysis_tool.h"

#include <QGridLayout>
#include <QLineF>
#include <QSize>

#include <qwt_legend.h>
#include <qwt_legend_data.h>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>

#include <functional>

namespace {

// These numbers follow Qwt's axis order (left, right, bottom), so they can be passed wherever the
// plot classes expect an axis.
constexpr int kLeftAxis = 0;
constexpr int kRightAxis = 1;
constexpr int kBottomAxis = 2;

// The input's name without its Touchstone extension.
QString curveTitle(const PortNetworkPtr& pn) {
  return pn->getName(Core::PortNetwork::NameWithoutExt);
}

QString picoseconds(double value) {
  return QString::number(value, 'f', 1) + QLatin1Char(' ') +
         EnumBase<Time>::getDisplayableName(TimePs);
}

double inPicoseconds(const TimeValue& value) {
  return Core::timeValueInPicoseconds(value);
}

}  // namespace

// Without ui_ there is no grid layout to empty, but the references in plots_ are dropped either
// way. The grid goes first, while plots_ still holds the plots that its widgets came from.
void AnalysisTool::clearPlots() {
  if (ui_)
    clearPlotGrid(ui_->plots_container_layout);
  plots_.clear();
}

// Needs ui_, since the new widget goes straight into its layout. The plot is kept in plots_ so
// that it outlives the builder that asked for it; the caller still has to add curves and titles
// and then call render().
QSharedPointer<PlotWidget> AnalysisTool::addPlot(const QString& key_suffix, int row, int column) {
  QSharedPointer<PlotWidget> plot(new PlotWidget(getTypeId() + key_suffix));
  plot->setFlags(PlotWidget::kFlagCurves);
  plot->getWidget()->setSizeAtLeast(QSize(300, 300));
  plots_.append(plot);
  ui_->plots_container_layout->addWidget(plot->getWidget(), row, column);
  plot->clear();
  return plot;
}

// Makes one plot per checked matrix element and draws one curve in it per input. With no inputs or
// no picks the grid stays empty, because the old plots are already gone when that is checked.
void AnalysisTool::showFrequencyPlots() {
  clearPlots();
  const QList<PortNetworkPtr> inputs = dock_widget_->getInputPortNetworksToRead();
  const QList<PortNetworkMatrixWidget::Component> picks =
      dock_widget_->matrixWidget()->getCheckedComponents(-1);
  if (inputs.isEmpty() || picks.isEmpty())
    return;
  const Ui::AnalysisDockWidget* controls = dock_widget_->ui();
  const bool x_log = controls->x_axis_scale_log_radio->isChecked();
  const bool y_log = controls->y_axis_scale_log_radio->isChecked();
  const bool re_im = controls->freq_type_reim_radio->isChecked();
  const PortNetworkPtr& first = inputs.first();

  for (int k = 0; k < picks.size(); ++k) {
    const PortNetworkMatrixWidget::Component& pick = picks[k];
    // The tab of a pick selects the quantity: the second tab means phase or imaginary part, the
    // other dB or real part. It also selects the axis further down, so a plot has its curves on
    // one vertical axis, the right one for the second tab.
    const bool second_tab = pick.tab == 1;
    const int quantity = re_im ? (second_tab ? Core::ComponentIm : Core::ComponentRe)
                               : (second_tab ? Core::ComponentAngle : Core::ComponentDb);
    // Two plots per row: pick 3 lands in row 1, column 1. The key holds the pick's position and
    // not its element, so when the first pick is unchecked, the next one takes over the look
    // stored for "/freq_plot_0".
    QSharedPointer<PlotWidget> plot = addPlot(QStringLiteral("/freq_plot_%1").arg(k), k / 2, k % 2);
    for (const PortNetworkPtr& pn : inputs) {
      const PelzoParameterMatrix& matrix = pn->getMatrix();
      // Picks are zero-based, so a pick in row 3 needs at least four ports. A smaller input is
      // left out of this plot, while the larger ones still get their curves.
      if (pick.row >= matrix.getNumPorts() || pick.column >= matrix.getNumPorts())
        continue;
      const std::vector<double> ghz = matrix.getFreqValues(FrequencyGHz);
      QVector<double> x(ghz.begin(), ghz.end());
      QVector<double> y = Core::getMatrixComponentValues(matrix, pick.row, pick.column, quantity);
      // A logarithmic axis has no place for zero or negative values, such as a 0 Hz point or a
      // negative dB value, so the samples are adjusted before they reach the curve.
      if (x_log)
        x = adjustFrequenciesForLogScale(x);
      if (y_log)
        y = adjustValuesForLogScale(y);
      // Each input gets a settings object of its own, so that the curves of one plot can look
      // different. The eye plots do the opposite and share one.
      QSharedPointer<PlotCurveSettings> settings(new PlotCurveSettings(0, plot->getSettings()));
      CurveQwtPlotCurve* curve =
          plot->addCurve(curveTitle(pn), second_tab ? kRightAxis : kLeftAxis, settings, true, true);
      setCurveSamples(curve, x, y);
    }
    // The axis titles are derived from the first input alone; further inputs add curves but do not
    // affect the titles.
    ComponentPlotDataPtr data(new ComponentPlotData());
    data->setSourcePortNetwork(first);
    setComponentPlotAxisTitles(plot, {data}, FrequencyGHz, !re_im, !x_log, !y_log,
                               re_im ? PlotComponentRealImag : PlotComponentMagnPhase);
    plot->setAxisLogScale(kBottomAxis, x_log);
    // Both vertical axes get the same scale, so it does not matter here which of them this pick's
    // curves are on.
    plot->setAxisLogScale(kLeftAxis, y_log);
    plot->setAxisLogScale(kRightAxis, y_log);

    // The element is named after the first input's matrix as prepared by the panel, so a
    // conversion to another parameter type or to mixed mode shows up in the title.
    const PelzoParameterMatrix& m = first->getMatrix();
    const QString element = QString::fromStdString(PelzoParameterMatrix::getComponentName(
        m.getParameterType(), m.getPortDefinitionType(), m.getPortDefinitionMappings(),
        m.getNumPorts(), pelzo_uint64(pick.row), pelzo_uint64(pick.column), true));
    const QString quantity_name = re_im ? (second_tab ? tr("Imaginary") : tr("Real"))
                                        : (second_tab ? tr("Phase") : tr("Magnitude"));
    plot->getSettings()->plot_title_text_ = QStringLiteral("%1 (%2)").arg(element, quantity_name);
    plot->render();
  }
}

// Draws the stored results under the panel's current inputs and simulation type, and runs nothing
// itself. The type is read now and may differ from that of the run; a series the results lack then
// leaves its plot without curves.
void AnalysisTool::showTimePlots() {
  clearPlots();
  const QList<PortNetworkPtr> inputs = dock_widget_->getInputPortNetworksToRead();
  if (inputs.isEmpty() || tdr_tdt_results_.isEmpty())
    return;
  const QSharedPointer<Core::TdrTdtSettings> settings = dock_widget_->getTdrTdtSettings();
  const QString time_title = tr("Time (ns)");
  const QString impedance_title = tr("Impedance (Ω)");
  const QString voltage_title = tr("Voltage (V)");

  using Curve = std::function<QVector<double>(const Core::TdrTdtResult&)>;
  // One plot with a curve per input that has a result.
  const auto build = [&](const QString& suffix, int row, int column, const QString& title,
                         const QString& left_title, const Curve& curve) {
    QSharedPointer<PlotWidget> plot = addPlot(suffix, row, column);
    // Results are matched to inputs by position, so result i has to belong to input i. With three
    // inputs and two results the third input gets no curve, and a null result skips its input
    // without shifting the others.
    for (int i = 0; i < inputs.size() && i < tdr_tdt_results_.size(); ++i) {
      const QSharedPointer<Core::TdrTdtResult>& result = tdr_tdt_results_[i];
      if (!result)
        continue;
      // A series the run did not produce (differential over a single-ended run) draws nothing.
      const QVector<double> y = curve(*result);
      if (y.isEmpty())
        continue;
      QSharedPointer<PlotCurveSettings> curve_settings(
          new PlotCurveSettings(0, plot->getSettings()));
      CurveQwtPlotCurve* c =
          plot->addCurve(curveTitle(inputs[i]), kLeftAxis, curve_settings, true, true);
      // The times are read in nanoseconds to agree with the axis title set below.
      setCurveSamples(c, result->getTime(TimeNs), y);
    }
    plot->getSettings()->plot_title_text_ = title;
    plot->getSettings()->setDefaultAxisTitleText(kBottomAxis, time_title);
    plot->getSettings()->setDefaultAxisTitleText(kLeftAxis, left_title);
    plot->render();
  };

  // The differential layout is a fixed two by two grid: TDR above TDT, common mode on the left and
  // differential mode on the right. It returns here because the channel plots below belong to
  // single-ended runs.
  if (settings->simulation_type_ == Core::TdrTdtSettings::Differential) {
    build(QStringLiteral("/time_plot_tdr_diff_common"), 0, 0, tr("TDR Impedance (Common Mode)"),
          impedance_title, [](const Core::TdrTdtResult& r) { return r.getTdrCommImpedance(); });
    build(QStringLiteral("/time_plot_tdr_diff_diff"), 0, 1, tr("TDR Impedance (Differential Mode)"),
          impedance_title, [](const Core::TdrTdtResult& r) { return r.getTdrDiffImpedance(); });
    build(QStringLiteral("/time_plot_tdt_diff_common"), 1, 0, tr("TDT (Common Mode)"),
          voltage_title, [](const Core::TdrTdtResult& r) { return r.getTdtCommData(); });
    build(QStringLiteral("/time_plot_tdt_diff_diff"), 1, 1, tr("TDT (Differential Mode)"),
          voltage_title, [](const Core::TdrTdtResult& r) { return r.getTdtDiffData(); });
    return;
  }
  build(QStringLiteral("/time_plot_tdr_s1"), 0, 0, tr("TDR"), voltage_title,
        [](const Core::TdrTdtResult& r) { return r.getTdrSeData(1); });
  build(QStringLiteral("/time_plot_tdr_char_impedance_s1"), 0, 1,
        tr("TDR Characteristic Impedance"), impedance_title,
        [](const Core::TdrTdtResult& r) { return r.getTdrSeImpedance(1, true); });
  build(QStringLiteral("/time_plot_tdr_reflection_coeff_s1"), 1, 0,
        tr("TDR Reflection Coefficient"), tr("Reflection"),
        [](const Core::TdrTdtResult& r) { return r.getTdrSeReflection(1); });
  // The three TDR plots fill cells 0 to 2. Row and column are cell / 2 and cell % 2, so a second
  // TDT plot, cell 4, goes to (2, 0).
  int cell = 3;  // (1, 1), then row by row
  const QSharedPointer<Core::TdrTdtResult>& first = tdr_tdt_results_.first();
  for (int channel = 1; channel <= 4; ++channel) {
    // The first result decides which channels get a plot, and a null first result means no TDT
    // plots. The cell counter moves on only for plotted channels, which leaves no gaps, while the
    // key uses the channel number so that a stored look stays with its channel.
    if (!first || !first->hasTdtData(channel))
      continue;
    build(QStringLiteral("/time_plot_tdt_se_ch%1").arg(channel), cell / 2, cell % 2,
          tr("TDT (Channel %1)").arg(channel), voltage_title,
          [channel](const Core::TdrTdtResult& r) { return r.getTdtData(channel); });
    ++cell;
  }
}

// Works from the stored eye results alone, without asking the panel for its inputs. One result can
// hold several eyes, so n counts the drawn eyes across all results and gives each its key and
// cell; an eye without traces uses up no number.
void AnalysisTool::showEyePlots() {
  clearPlots();
  int n = 0;
  // qAsConst keeps the loop from detaching, and so copying, the implicitly shared vector.
  for (const QSharedPointer<Core::EyeAnalysisResult>& result : qAsConst(eye_results_)) {
    if (!result)
      continue;
    for (const Core::EyeAnalysisPlotData& eye : result->plot_data_) {
      if (eye.traces_.isEmpty())
        continue;
      QSharedPointer<PlotWidget> plot =
          addPlot(QStringLiteral("/eye_plot_%1").arg(n), n / 2, n % 2);
      ++n;
      QwtPlot* qwt = plot->getQwtPlot();

      // Traces and lines share one look each and stay out of the legend.
      const auto addLines = [&](const QString& title, const QVector<QVector<QPointF>>& lines,
                                const char* colour, int thickness) {
        // One settings object serves all the lines of a group. Colour and thickness are set after
        // the loop, when the last readSettings call is done.
        QSharedPointer<PlotCurveSettings> shared(new PlotCurveSettings(0, plot->getSettings()));
        for (const QVector<QPointF>& points : lines) {
          CurveQwtPlotCurve* curve = plot->addCurve(title, kLeftAxis, shared, false, true);
          curve->setSamples(points);
          // An eye consists of many traces, and each would otherwise add its own legend entry and
          // crowd out the measurements below.
          curve->setItemAttribute(QwtPlotItem::Legend, false);
          curve->attach(qwt);
          shared->readSettings(curve);
        }
        shared->setCurveColor(QString::fromLatin1(colour));
        shared->setColorsSet(true);
        shared->setThickness(thickness);
      };
      addLines(tr("Signal"), eye.traces_, "#0000FF", 1);
      QVector<QVector<QPointF>> eye_lines;
      // Each eye line becomes a curve of just two points, so it can be drawn by the same helper as
      // the traces.
      for (const QLineF& line : eye.eye_lines_) eye_lines.append({line.p1(), line.p2()});
      addLines(tr("Eye Center"), eye_lines, "#FF0000", 2);

      plot->getSettings()->plot_title_text_ = eye.title_;
      plot->getSettings()->setDefaultAxisTitleText(kBottomAxis, tr("Time (s)"));
      plot->getSettings()->setDefaultAxisTitleText(kLeftAxis, tr("Voltage (V)"));
      plot->getSettings()->setLegendEnabled(true);
      plot->showLegend(true);
      if (auto* legend = qobject_cast<QwtLegend*>(qwt->legend()))
        legend->setDefaultItemMode(QwtLegendData::ReadOnly);

      // The first eye line is read as the width and the second as the height; a missing one
      // becomes a null line of length 0 and shows as 0.0. length() combines both coordinates, so
      // the numbers hold only for a level width line in seconds and an upright height line in
      // volts: 8e-11 s gives 80.0 ps, and 0.25 V gives 250.0.
      const QLineF width = eye.eye_lines_.size() > 0 ? eye.eye_lines_[0] : QLineF();
      const QLineF height = eye.eye_lines_.size() > 1 ? eye.eye_lines_[1] : QLineF();
      plot->addLegendText(tr("Eye width: %1").arg(picoseconds(width.length() * 1e12)));
      plot->addLegendText(tr("Eye height: %1")
                              .arg(QString::number(height.length() * 1000.0, 'f', 1) +
                                   QLatin1Char(' ') + EnumBase<Voltage>::getDisplayableName(1)));
      // These times carry their own unit, so they go through the unit conversion instead of a
      // fixed factor.
      plot->addLegendText(tr("Rise time: %1").arg(picoseconds(inPicoseconds(eye.rise_time_))));
      plot->addLegendText(tr("Fall time: %1").arg(picoseconds(inPicoseconds(eye.fall_time_))));
      plot->addLegendText(tr("P2P jitter: %1").arg(picoseconds(inPicoseconds(eye.p2p_jitter_))));
      plot->addLegendText(tr("SNR: %1").arg(QString::number(eye.snr_, 'f', 1)));
      plot->render();
    }
  }
}
