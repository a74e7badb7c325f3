/*
 * Draws the loss-per-inch curves of the trace pairs into plot widgets and exports them as CSV. The
 * uncertainty builder picks a pair, computes its loss, tries the fit and hands both to the draw
 * function, which the PDF report also calls with pairs it fitted itself. A failing fit or
 * uncertainty step is reported as a message and the plot keeps what was computed before, while a
 * refused length or index still throws. The CSV savers fill a temporary plot through the same
 * builders and then read its data back.
 */
#include "plugins/common_deltal/delta_l_23l_report_plots.h"

#include "core/delta_l/delta_l_fit.h"
#include "libraries/support/csv.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/sized_frame.h"
#include "plugin_tools/plot/curve_qwt_plot_curve.h"
#include "plugin_tools/plot/marker_plot_item.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugins/common_deltal/delta_l_23l_report_tables.h"

#include <QCoreApplication>

#include <qwt_plot.h>
#include <qwt_symbol.h>
#include <qwt_text.h>

#include <cmath>

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("DeltaL23LReport", text);
}

// Runs a step whose failure the plot shows as error output instead of
// failing: the plot is drawn with what was computed before.
template <class Step>
void guarded(Step&& step) {
  // Only exceptions derived from std::exception are caught; others pass through.
  try {
    step();
  } catch (const std::exception& e) {
    emitMessageOutput(MessageLevel::Error, QString::fromUtf8(e.what()));
  }
}

void setAxisTitles(const QSharedPointer<PlotWidget>& plot) {
  plot->getSettings()->setDefaultAxisTitleText(QwtPlot::xBottom, tr("Frequency (GHz)"));
  plot->getSettings()->setDefaultAxisTitleText(QwtPlot::yLeft, tr("Insertion Loss / in (dB)"));
}

void addSamples(CurveQwtPlotCurve* curve, const QVector<double>& x, const QVector<double>& y) {
  // Cuts both vectors to the shorter length so that each sample has an x and a y; 1000 frequencies
  // with no loss values give an empty curve.
  const int count = std::min(x.size(), y.size());
  curve->setSamples(x.mid(0, count), y.mid(0, count));
}

// The common start and fallback of the uncertainty plot: it drops whatever was drawn and renders
// the title without curves.
void renderUncertaintyTitleOnly(const QSharedPointer<PlotWidget>& plot, int title_pair) {
  plot->clear();
  plot->getSettings()->plot_title_text_ =
      tr("Uncertainty Report (%1)").arg(deltaL23LPairLabel(title_pair));
  plot->render(false);
}

}  // namespace

void deltaL23LDrawUncertaintyPlot(const QSharedPointer<PlotWidget>& plot,
                                  const DeltaL23LPairLoss* pair, int titlePair,
                                  const QList<double>& keptPoints, int unit,
                                  DeltaLCurveSettingsList& curveSettings) {
  PELZO_HARD_ASSERT(plot);
  // Clears the curves of an earlier draw first; with a null pair this titled, empty picture is the
  // result.
  renderUncertaintyTitleOnly(plot, titlePair);
  if (!pair)
    return;
  while (curveSettings.size() < 2) curveSettings.append(QSharedPointer<PlotCurveSettings>());
  // Missing looks are created and present ones stay, so a caller passing the same list again keeps
  // its curve settings.
  for (int slot = 0; slot < 2; ++slot)
    if (!curveSettings[slot])
      curveSettings[slot].reset(new PlotCurveSettings(slot, plot->getSettings()));
  // After a failed fit there is nothing to rate: the loss curve stands alone.
  const bool fit = !pair->fitted.isEmpty() && pair->fitted.size() == pair->lossPerInch.size();
  CurveQwtPlotCurve* fitted = nullptr;
  if (fit) {
    fitted = plot->addCurve(tr("Fitted"), QwtPlot::yLeft, curveSettings[0]);
    addSamples(fitted, pair->ghz, pair->fitted);
  }
  CurveQwtPlotCurve* loss = plot->addCurve(tr("Insertion Loss"), QwtPlot::yLeft, curveSettings[1]);
  addSamples(loss, pair->ghz, pair->lossPerInch);

  if (fit) {
    // The pair's frequencies are in GHz, the points in `unit`: 4000 MHz times 0.001 gives 4 GHz.
    const double factor = deltaLFactorToGhz(unit);
    QVector<double> ghz;
    for (double point : keptPoints) ghz.append(point * factor);
    QVector<int> centres;
    QVector<double> uncertainties;
    // When this throws, the vectors may be empty or of different lengths, so the loop below stops
    // at the shorter one.
    guarded([&] {
      Core::DeltaLGetUncertainty(pair->ghz, pair->lossPerInch, pair->fitted, ghz, centres,
                                 uncertainties);
    });
    QFont font = plot->getWidget()->font();
    font.setPointSizeF(font.pointSizeF() * 0.8);
    const int s = plot->getSettings()->getCurveDefaultSymbolSize();
    for (int j = 0; j < uncertainties.size() && j < centres.size(); ++j) {
      MarkerPlotItem* marker = plot->addMarker(QwtPlot::yLeft);
      // The two-argument arg() fills both places in one pass and the last % stays as text: 4 GHz
      // and 1.5 read "@4.00GHz" and "1.500%".
      QwtText label(
          QStringLiteral("Uncertainty\n@%1GHz\n%2%")
              .arg(QString::number(ghz[j], 'f', 2), QString::number(uncertainties[j], 'f', 3)));
      label.setFont(font);
      label.setBackgroundBrush(QBrush(colorFromRgbaString(QStringLiteral("#FFFFFFB0"))));
      marker->setLabel(label);
      auto* symbol = new QwtSymbol(QwtSymbol::Star1);
      symbol->setBrush(Qt::NoBrush);
      // `fitted` is not null here, since this block runs only with a fit; the star takes the
      // curve's pen.
      symbol->setPen(fitted->pen());
      symbol->setSize(dpiScaledSize(QSize(s, s)));
      marker->setSymbol(symbol);
      // centres[j] indexes the pair's samples. The marker sits on the fitted curve at that sample,
      // while the label names the requested frequency, so the two can differ.
      marker->setValue(pair->ghz[centres[j]], pair->fitted[centres[j]]);
      marker->setLabelAlignment(Qt::AlignTop | Qt::AlignHCenter);
    }
  }
  setAxisTitles(plot);
  // If the curves cannot be rendered, the plot goes back to the title alone.
  if (!plot->render(false))
    renderUncertaintyTitleOnly(plot, titlePair);
}

void deltaL23LBuildUncertaintyPlot(const QSharedPointer<PlotWidget>& plot,
                                   const DeltaLResultList& results, const QList<double>& points,
                                   int unit, const LengthValue& trace1, const LengthValue& trace2,
                                   const LengthValue& trace3, int pairIndex,
                                   DeltaLCurveSettingsList& curveSettings, bool clear) {
  PELZO_HARD_ASSERT(plot);
  const QList<double> kept = deltaL23LFilterFreqPoints(points, unit, results);
  if (clear || results.isEmpty()) {
    renderUncertaintyTitleOnly(plot, pairIndex);
    return;
  }
  const bool three = deltaL23LHasThreeResults(results);
  // Checked before results.at(), which needs an index inside the list.
  if (three && (pairIndex < 0 || pairIndex > 2))
    PELZO_THROW_RUNTIME_ERROR(tr("Unknown trace pair %1.").arg(pairIndex));
  const int pair = three ? pairIndex : 0;
  const Core::PortNetworkPtr result = results.at(pair);
  PELZO_HARD_ASSERT(result);
  // Stays outside guarded(): a refused length must reach the caller, as without a loss there is
  // nothing to draw.
  DeltaL23LPairLoss loss = deltaL23LPairLoss(result, pair, {trace1, trace2, trace3});
  // A failed fit does not stop the plot; the draw function leaves out the fitted curve and the
  // markers when `fitted` is empty or its size does not match the loss.
  guarded([&] { Core::DeltaLGetFittedCurve(loss.ghz, loss.lossPerInch, loss.fitted); });
  deltaL23LDrawUncertaintyPlot(plot, &loss, pairIndex, kept, unit, curveSettings);
}

void deltaL23LBuildInsertionLossPlot(const QSharedPointer<PlotWidget>& plot,
                                     const DeltaLResultList& results, const LengthValue& trace1,
                                     const LengthValue& trace2, const LengthValue& trace3,
                                     DeltaLCurveSettingsList& curveSettings, bool clear) {
  if (!plot)
    return;
  plot->clear();
  plot->getSettings()->plot_title_text_ = tr("Insertion Loss Curves<br/>De-Embedded by Eigenvalue");
  if (clear || results.isEmpty()) {
    plot->render(false);
    return;
  }
  // The list only grows here: after a later call with fewer results the surplus looks stay in it.
  while (curveSettings.size() < results.size())
    curveSettings.append(QSharedPointer<PlotCurveSettings>());
  const DeltaLTraceLengths lengths{trace1, trace2, trace3};
  for (int i = 0; i < results.size(); ++i) {
    const Core::PortNetworkPtr& result = results.at(i);
    PELZO_HARD_ASSERT(result);
    curveSettings[i].reset(new PlotCurveSettings(i, plot->getSettings()));
    DeltaL23LPairLoss loss;
    // The three trace lengths define just three pairs. A further result gets its frequencies but
    // no loss, so it becomes a curve with an empty title and no samples.
    if (i <= 2) {
      loss = deltaL23LPairLoss(result, i, lengths);
    } else {
      const std::vector<double> ghz = result->getMatrix().getFreqValues(FrequencyGHz);
      loss.ghz = QVector<double>(ghz.begin(), ghz.end());
    }
    CurveQwtPlotCurve* curve =
        plot->addCurve(deltaL23LPairLabel(i), QwtPlot::yLeft, curveSettings[i]);
    addSamples(curve, loss.ghz, loss.lossPerInch);
  }
  setAxisTitles(plot);
  // After a failed render the curves are dropped and the plot is rendered once more without them.
  if (!plot->render(false)) {
    plot->clear();
    plot->render(false);
  }
}

QString deltaLSavePlotDataCsv(const QString& file, const QSharedPointer<PlotWidget>& plot) {
  QVector<QString> headers;
  QVector<QVector<double>> numbers;
  // Reads the data back from the plot, so the curves must have been added before this call.
  getPlotDataNumberColumns(plot, headers, numbers);
  const QByteArray text = serializeNumberColumnsToCsv(headers, numbers, QByteArrayLiteral("\n"));
  return saveDataToFile(file, text.constData(), text.size());
}

QString deltaL23LSaveUncertaintyPlotData(const QString& prefix, const QString& file,
                                         const DeltaLResultList& results,
                                         const QList<double>& pointsGhz, const LengthValue& trace1,
                                         const LengthValue& trace2, const LengthValue& trace3,
                                         int pairIndex) {
  QSharedPointer<PlotWidget> plot(new PlotWidget(prefix + QStringLiteral("/uncertainty_plot")));
  plot->setFlags(PlotWidget::kFlagCurves | kDeltaLUncertaintyPlotFlag);
  // No looks carry over between exports: this list and the plot live just for the call.
  DeltaLCurveSettingsList looks;
  deltaL23LBuildUncertaintyPlot(plot, results, pointsGhz, FrequencyGHz, trace1, trace2, trace3,
                                pairIndex, looks, false);
  return deltaLSavePlotDataCsv(file, plot);
}

QString deltaL23LSaveInsertionLossPlotData(const QString& prefix, const QString& file,
                                           const DeltaLResultList& results,
                                           const LengthValue& trace1, const LengthValue& trace2,
                                           const LengthValue& trace3) {
  QSharedPointer<PlotWidget> plot(new PlotWidget(prefix + QStringLiteral("/insertion_loss_plot")));
  plot->setFlags(PlotWidget::kFlagCurves | kDeltaLUncertaintyPlotFlag);
  DeltaLCurveSettingsList looks;
  deltaL23LBuildInsertionLossPlot(plot, results, trace1, trace2, trace3, looks, false);
  return deltaLSavePlotDataCsv(file, plot);
}
