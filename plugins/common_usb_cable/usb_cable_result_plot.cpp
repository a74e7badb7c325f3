/*
 * Draws one compliance plot of a USB cable result, and lists the plots that belong to a compliance
 * type. A table maps each high-speed result data type to its curves, markers and axis titles, with
 * pointers to the result's getters in place of data. The renderer looks up the entry, calls those
 * getters with the file type as key and fills the plot widget. Types without an entry, a missing
 * result and a failed render end in a plot with only its title.
 */
#include "plugins/common_usb_cable/usb_cable_result_plot.h"

#include "core/usb_cable/usb_cable.h"
#include "plugin_tools/plot/curve_qwt_plot_curve.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/plot/point_marker.h"

#include <QCoreApplication>

#include <qwt_plot.h>

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("UsbCablePlots", text);
}

using Series = QVector<double> (Core::UsbCableResult::*)(int) const;
using Point = QPointF (Core::UsbCableResult::*)(int) const;

// The title is untranslated source text that the renderer passes through tr. Both getters are
// called with the same file type, so x and y must belong together point by point.
struct CurveSpec {
  const char* title;
  Series x;
  Series y;
};

// The format's %1 takes the y value of the point. Unlike curve titles, this text is not
// translated.
struct MarkerSpec {
  const char* format;
  Point point;
};

// Curves and markers are drawn in list order. Null axis titles leave the axes as they are, and an
// entry with markers needs at least one curve, because the markers take their colour from the last
// one.
struct PlotSpec {
  QVector<CurveSpec> curves;
  QVector<MarkerSpec> markers;
  const char* bottom;
  const char* left;
};

using R = Core::UsbCableResult;

// QT_TRANSLATE_NOOP only marks the literal for translation and returns it unchanged. The lookup
// happens at render time, so the context must match the one used in tr.
const char* const kFrequency = QT_TRANSLATE_NOOP("UsbCablePlots", "Frequency (GHz)");
const char* const kInsertionLoss = QT_TRANSLATE_NOOP("UsbCablePlots", "Insertion Loss (dB)");
const char* const kIlFitAtNyquist = QT_TRANSLATE_NOOP("UsbCablePlots", "IL Fit at Nyquist (dB)");

// What each high-speed result data type draws, in drawing order.
PlotSpec plotSpec(int result_data_type) {
  switch (result_data_type) {
    case 0:
      return {
          {{QT_TRANSLATE_NOOP("UsbCablePlots", "SS Insertion Loss"), &R::getIlFreq, &R::getIlDb},
           {QT_TRANSLATE_NOOP("UsbCablePlots", "Insertion Loss Fit"), &R::getIlFitFreq,
            &R::getIlFitDb}},
          {{"IL fit at Nyquist: %1 dB", &R::getIlFitAtNyquist}},
          kFrequency,
          kInsertionLoss};
    // The horizontal axis is a loss here, not a frequency: the limit is a curve over the fitted
    // loss at Nyquist. The two markers set the cable's own value beside the pass value.
    case 1:
      return {{{QT_TRANSLATE_NOOP("UsbCablePlots", "IMR"), &R::getImrLimitIl, &R::getImrLimitDb}},
              {{"IMR Compliance: %1 dB", &R::getImrValue},
               {"IMR Pass Value: %1 dB", &R::getImrPassValue}},
              kIlFitAtNyquist,
              QT_TRANSLATE_NOOP("UsbCablePlots", "IMR Limit (dB)")};
    case 2:
      return {{{QT_TRANSLATE_NOOP("UsbCablePlots", "IRL"), &R::getIrlLimitIl, &R::getIrlLimitDb}},
              {{"IRL Compliance: %1 dB", &R::getIrlValue},
               {"IRL Pass Value: %1 dB", &R::getIrlPassValue}},
              kIlFitAtNyquist,
              QT_TRANSLATE_NOOP("UsbCablePlots", "IRL Limit (dB)")};
    case 3:
      return {{{QT_TRANSLATE_NOOP("UsbCablePlots", "Compliance Level"), &R::getConversionLimitFreq,
                &R::getConversionLimitDb},
               {QT_TRANSLATE_NOOP("UsbCablePlots", "Conversion"), &R::getConversionFreq,
                &R::getConversionDb},
               {QT_TRANSLATE_NOOP("UsbCablePlots", "Conversion12"), &R::getConversion12Freq,
                &R::getConversion12Db}},
              {},
              kFrequency,
              QT_TRANSLATE_NOOP("UsbCablePlots", "Diff. to Common Mode Conv. (dB)")};
    // Shows the same insertion loss data as type 0, but against its limit instead of the fit, and
    // without a marker.
    case 4:
      return {
          {{QT_TRANSLATE_NOOP("UsbCablePlots", "SS Insertion Loss"), &R::getIlFreq, &R::getIlDb},
           {QT_TRANSLATE_NOOP("UsbCablePlots", "Compliance"), &R::getIlLimitFreq,
            &R::getIlLimitDb}},
          {},
          kFrequency,
          kInsertionLoss};
    case 5:
      // SDD12 and SDD21 share one frequency list, while the limit brings its own points.
      return {{{QT_TRANSLATE_NOOP("UsbCablePlots", "Compliance Level"), &R::getUsb2IlLimitFreq,
                &R::getUsb2IlLimitDb},
               {QT_TRANSLATE_NOOP("UsbCablePlots", "USB 2.0 Insertion Loss SDD12"),
                &R::getUsb2IlFreq, &R::getUsb2IlSdd12Db},
               {QT_TRANSLATE_NOOP("UsbCablePlots", "USB 2.0 Insertion Loss SDD21"),
                &R::getUsb2IlFreq, &R::getUsb2IlSdd21Db}},
              {},
              kFrequency,
              kInsertionLoss};
    case 6:
      // The curves name the files they show.
      return {
          {{QT_TRANSLATE_NOOP("UsbCablePlots", "N4_Tx(L)_Rx(L)"), &R::getNextFreq, &R::getNextN4Db},
           {QT_TRANSLATE_NOOP("UsbCablePlots", "N5_Tx(R)_Rx(R)"), &R::getNextFreq, &R::getNextN5Db},
           {QT_TRANSLATE_NOOP("UsbCablePlots", "SuperSpeed NEXT Compliance"), &R::getNextLimitFreq,
            &R::getNextLimitDb}},
          {},
          kFrequency,
          kInsertionLoss};
    // The four pair curves are drawn whatever file type is asked for. The file type selects the
    // data set and the title, not the curves.
    case 7:
      return {
          {{QT_TRANSLATE_NOOP("UsbCablePlots", "N6_TxL_DDL"), &R::getDdNextFreq, &R::getDdNextN6Db},
           {QT_TRANSLATE_NOOP("UsbCablePlots", "N7_RxL_DDL"), &R::getDdNextFreq, &R::getDdNextN7Db},
           {QT_TRANSLATE_NOOP("UsbCablePlots", "N8_TxR_DDR"), &R::getDdNextFreq, &R::getDdNextN8Db},
           {QT_TRANSLATE_NOOP("UsbCablePlots", "N9_RxR_DDR"), &R::getDdNextFreq, &R::getDdNextN9Db},
           {QT_TRANSLATE_NOOP("UsbCablePlots", "SS to D+/D- NEXT Compliance"),
            &R::getDdNextLimitFreq, &R::getDdNextLimitDb}},
          {},
          kFrequency,
          kInsertionLoss};
    case 8:
      return {
          {{QT_TRANSLATE_NOOP("UsbCablePlots", "N10_TxL_RxR"), &R::getFextFreq, &R::getFextN10Db},
           {QT_TRANSLATE_NOOP("UsbCablePlots", "N11_TxR_RxL"), &R::getFextFreq, &R::getFextN11Db},
           {QT_TRANSLATE_NOOP("UsbCablePlots", "SuperSpeed FEXT Compliance"), &R::getFextLimitFreq,
            &R::getFextLimitDb}},
          {},
          kFrequency,
          kInsertionLoss};
    case 9:
      return {{{QT_TRANSLATE_NOOP("UsbCablePlots", "N12_TxR_DDL"), &R::getDdFextFreq,
                &R::getDdFextN12Db},
               {QT_TRANSLATE_NOOP("UsbCablePlots", "N13_RxR_DDL"), &R::getDdFextFreq,
                &R::getDdFextN13Db},
               {QT_TRANSLATE_NOOP("UsbCablePlots", "N14_TxL_DDR"), &R::getDdFextFreq,
                &R::getDdFextN14Db},
               {QT_TRANSLATE_NOOP("UsbCablePlots", "N15_RxL_DDR"), &R::getDdFextFreq,
                &R::getDdFextN15Db},
               {QT_TRANSLATE_NOOP("UsbCablePlots", "SS to D+/D- FEXT Compliance"),
                &R::getDdFextLimitFreq, &R::getDdFextLimitDb}},
              {},
              kFrequency,
              kInsertionLoss};
    // Low-speed types such as 12 end here, and the null titles tell the renderer to leave the axes
    // alone.
    default:
      return {{}, {}, nullptr, nullptr};
  }
}

}  // namespace

// Clears the plot and sets the title first, then adds curves, markers and axis titles, and renders
// last. The early exits therefore never leave items of an earlier plot on screen.
void renderUsbCableResultPlot(const QSharedPointer<PlotWidget>& plot, int result_data_type,
                              const QSharedPointer<Core::UsbCableResult>& result, int file_type,
                              bool clear) {
  if (!plot)
    return;
  plot->clear();
  // Type 0 with file 0 gives "Insertion loss fit<br/>N1_Tx(L)_Tx(R)". The CSV export builds its
  // file names from this text and replaces the "<br/>", so the separator must stay the same in
  // both places.
  plot->getSettings()->plot_title_text_ = Core::UsbCable::getResultDataTypeName(result_data_type) +
                                          QStringLiteral("<br/>") +
                                          Core::UsbCable::getFileTypeName(file_type);
  if (clear || !result) {
    plot->render(false);
    return;
  }
  const PlotSpec spec = plotSpec(result_data_type);
  // Keeps the settings of the curves at hand, since the markers below read the colour of the last
  // one.
  QVector<QSharedPointer<PlotCurveSettings>> looks;
  for (const CurveSpec& c : spec.curves) {
    looks.append(QSharedPointer<PlotCurveSettings>::create(0, plot->getSettings()));
    CurveQwtPlotCurve* curve = plot->addCurve(tr(c.title), QwtPlot::yLeft, looks.last());
    // The getters are called through member pointers. A file type without data gives empty lists,
    // so the curve is still added, with its title but no points.
    setCurveSamples(curve, ((*result).*c.x)(file_type), ((*result).*c.y)(file_type));
  }
  // A star above each point, labelled with the point's value. The outline takes the colour
  // text of the last curve's settings, which automatic colours leave empty: black.
  for (const MarkerSpec& m : spec.markers) {
    const QPointF point = ((*result).*m.point)(file_type);
    // Six significant digits in general format: -12.5 stays "-12.5", while -0.000012345 becomes
    // "-1.2345e-05".
    addPointMarker(*plot, QString::fromLatin1(m.format).arg(point.y(), 0, 'g', 6), point,
                   QwtPlot::yLeft, looks.last()->curveColor());
  }
  // Only the bottom title is tested, so an entry has to set both titles or neither.
  if (spec.bottom != nullptr) {
    plot->getSettings()->setDefaultAxisTitleText(QwtPlot::xBottom, tr(spec.bottom));
    plot->getSettings()->setDefaultAxisTitleText(QwtPlot::yLeft, tr(spec.left));
  }
  // A failed render falls back to the title alone. The repeated call has the clear flag set and
  // ignores the outcome of its own render, so this goes one level deep at most.
  if (!plot->render(false))
    renderUsbCableResultPlot(plot, result_data_type, result, file_type, true);
}

// Pairs each result data type with each file type it supports, types in the outer loop: type 0
// with files 0 and 1 would give {0, 0}, {0, 1} before type 1 starts. This order is also the order
// of pictures in the report, and its last pair is what the report's plot shows afterwards.
QVector<QPair<int, int>> usbCablePlotList(int compliance_type) {
  QVector<QPair<int, int>> list;
  for (int type : Core::UsbCable::getAllResultDataTypes(compliance_type))
    for (int file : Core::UsbCable::getResultDataTypeSupportedFileTypes(type))
      list.append({type, file});
  return list;
}
