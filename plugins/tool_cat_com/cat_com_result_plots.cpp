/*
 * Draws one COM result into one of four plots. renderCatComResultPlot() clears the plot, sets its
 * title, makes sure there are enough curve settings, and then adds either the bathtub's paired
 * branches or a single curve over frequency. The curve settings belong to the caller and are
 * reused from one drawing to the next, so the helpers only fill in or extend that list.
 */
#include "plugins/tool_cat_com/cat_com_result_plots.h"

#include "plugin_tools/plot/curve_qwt_plot.h"
#include "plugin_tools/plot/curve_qwt_plot_curve.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"

#include <QCoreApplication>

#include <qwt_plot.h>

#include <cmath>
#include <complex>

namespace {

// These are free functions, so the translation context is named here; it has to stay "CatComTool"
// for the texts to be found among that class's translations.
QString tr(const char* text) {
  return QCoreApplication::translate("CatComTool", text);
}

QString plotTitle(CatComPlotKind kind) {
  switch (kind) {
    case CatComBathtubPlot:
      return tr("Bathtub");
    case CatComIldPlot:
      return tr("Insertion Loss Deviation");
    case CatComFilPlot:
      return tr("Fitted Insertion Loss");
    case CatComIcrPlot:
      return tr("Insertion to Crosstalk Ratio");
  }
  // Reached only by a value outside the four enumerators.
  return QString();
}

// Only ever appends, so existing entries keep their state. Each new entry gets its own position as
// index: a list of 1 asked for 5 gains the entries 1 to 4.
void ensureCurveSettings(PlotWidget* plot, CatComCurveSettings& curves, int count) {
  while (curves.size() < count)
    curves.append(QSharedPointer<PlotCurveSettings>::create(curves.size(), plot->getSettings()));
}

QVector<double> scaled(const QVector<double>& values, double factor) {
  QVector<double> out(values.size());
  for (int i = 0; i < values.size(); ++i) out[i] = values[i] * factor;
  return out;
}

void addBathtubCurves(PlotWidget* plot, const Core::CatComResult& result,
                      CatComCurveSettings& curves) {
  struct Group {
    const Core::CatComBathtub* bathtub;
    QString title;
    const char* color;
  };
  // The order here is the order of drawing and of handing out the curve settings.
  const Group groups[] = {
      {&result.bathtub_isi_, tr("ISI"), "#FF0000"},
      {&result.bathtub_xtalk_, tr("Xtalk"), "#0000FF"},
      {&result.bathtub_isi_xtalk_, tr("ISI + Xtalk"), "#00FFFF"},
      {&result.bathtub_jitter_noise_, tr("Jitter, TX, System Noise"), "#FF00FF"},
      {&result.bathtub_total_noise_, tr("Total Noise PDF"), "#00FF00"},
  };
  int entry = 0;
  for (const Group& group : groups) {
    // The four lists are two curves: 1 and 0 are the x and y values of the first branch, 3 and 2
    // those of the second.
    const QVector<double>* lists = group.bathtub->lists;
    // An empty group is skipped before an entry is taken, so no entry is left unused in between:
    // without crosstalk data, "ISI + Xtalk" takes entry 1 instead of 2.
    if (lists[0].isEmpty())
      continue;
    const QSharedPointer<PlotCurveSettings>& settings = curves[entry++];
    // The entries go to the drawn groups in turn, so an entry serves another group when a
    // result lacks one that the last had: it takes the group's title as it takes its colour.
    settings->setName(group.title);
    CurveQwtPlotCurve* branch1 = plot->addCurve(group.title, QwtPlot::yLeft, settings);
    setCurveSamples(branch1, lists[1], lists[0]);
    settings->readSettings(branch1);
    // Both branches share one colour and one legend entry.
    CurveQwtPlotCurve* branch2 = plot->addCurve(group.title, QwtPlot::yLeft, settings, false);
    branch2->setItemAttribute(QwtPlotItem::Legend, false);
    setCurveSamples(branch2, lists[3], lists[2]);
    branch2->attach(plot->getQwtPlot());
    settings->readSettings(branch2);
    // Set on each drawing, because the entry may have served a group of another colour the last
    // time.
    settings->setCurveColor(QString::fromLatin1(group.color));
    settings->setColorsSet(true);
  }
  plot->getSettings()->setDefaultAxisTitleText(QwtPlot::xBottom, tr("Voltage (V)"));
  plot->getSettings()->setDefaultAxisTitleText(QwtPlot::yLeft, tr("Probability"));
  plot->setAxisLogScale(QwtPlot::yLeft, true);
}

// Takes frequencies in Hz and draws them in GHz, so 5e9 appears at 5. It uses entry 0, which must
// exist before the call.
void addFrequencyCurve(PlotWidget* plot, const QString& title, const QVector<double>& freqs_hz,
                       const QVector<double>& db, CatComCurveSettings& curves) {
  CurveQwtPlotCurve* curve = plot->addCurve(title, QwtPlot::yLeft, curves[0]);
  setCurveSamples(curve, scaled(freqs_hz, 1e-9), db);
  plot->getSettings()->setDefaultAxisTitleText(QwtPlot::xBottom, tr("Frequency (GHz)"));
  plot->getSettings()->setDefaultAxisTitleText(QwtPlot::yLeft, tr("dB"));
}

}  // namespace

void renderCatComResultPlot(CatComPlotKind kind, PlotWidget* plot, CatComCurveSettings& curves,
                            const Core::CatComResultPtr& result) {
  if (plot == nullptr)
    return;
  plot->clear();
  plot->getSettings()->plot_title_text_ = plotTitle(kind);
  if (!result) {
    // The plot was cleared and titled above, so this draws the empty plot; curve settings are
    // neither needed nor touched.
    plot->render(false);
    return;
  }
  // Must come before the drawing, which indexes the list unchecked: the bathtub uses up to five
  // entries, the other kinds one.
  ensureCurveSettings(plot, curves, kind == CatComBathtubPlot ? 5 : 1);
  switch (kind) {
    case CatComBathtubPlot:
      addBathtubCurves(plot, *result, curves);
      break;
    case CatComIldPlot:
      addFrequencyCurve(plot, tr("ILD"), result->ild_freqs_, result->ild_db_, curves);
      break;
    case CatComFilPlot: {
      QVector<double> db(result->fitted_il_.size());
      for (int i = 0; i < db.size(); ++i) {
        const double magnitude =
            std::hypot(result->fitted_il_[i].real(), result->fitted_il_[i].imag());
        // The logarithm of zero is not finite, so magnitudes below 1e-20 are drawn at -200 dB.
        // Otherwise a magnitude of 0.1 gives 20 * log10(0.1) = -20 dB.
        db[i] = magnitude < 1e-20 ? -200.0 : 20.0 * std::log10(magnitude);
      }
      addFrequencyCurve(plot, tr("FIL"), result->fitted_il_freqs_, db, curves);
      break;
    }
    case CatComIcrPlot:
      addFrequencyCurve(plot, tr("ICR"), result->icr_freqs_, result->icr_db_, curves);
      break;
  }
  // A plot that could not be drawn (out of memory) is shown empty rather than half drawn.
  if (!plot->render(false)) {
    plot->clear();
    plot->getSettings()->plot_title_text_ = plotTitle(kind);
    plot->render(false);
  }
}
