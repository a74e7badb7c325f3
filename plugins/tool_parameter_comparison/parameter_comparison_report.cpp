#include "plugins/tool_parameter_comparison/parameter_comparison_report.h"

#include "core/port_network/scattering_reference.h"
#include "libraries/sparameters/renormalized_scattering_form.h"
#include "libraries/support/errors.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support/units.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_linear_scale_engine.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/report_documents.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>

#include <qwt_plot.h>
#include <qwt_plot_textlabel.h>
#include <qwt_text.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <utility>

namespace {

constexpr int kLeftAxis = 0;
constexpr int kRightAxis = 1;
constexpr int kBottomAxis = 2;

// Plots per part of the report: each picture holds some 20 MB until its part is printed.
constexpr int kReportPartPlots = 4;
constexpr double kReportAspectRatio = 1.55;

QString tr(const char* text) {
  return QCoreApplication::translate("ParameterComparisonReport", text);
}

// Equal when the counts match and every pair is equal (a NaN never is).
bool sameFrequencies(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i]))
      return false;
  return true;
}

// The finite samples only: one infinite point would send an autoscaled axis to infinity.
void setFiniteSamples(QwtPlotCurve* curve, const QVector<double>& x, const QVector<double>& y) {
  QVector<double> fx;
  QVector<double> fy;
  fx.reserve(x.size());
  fy.reserve(y.size());
  for (int i = 0; i < x.size() && i < y.size(); ++i) {
    if (std::isfinite(x[i]) && std::isfinite(y[i])) {
      fx.append(x[i]);
      fy.append(y[i]);
    }
  }
  setCurveSamples(curve, fx, fy);
}

// The points at which the element is 0 in both networks: there the relative error is 0 / 0.
int pointsZeroInBoth(const ComparisonErrors& errors) {
  int count = 0;
  for (int i = 0; i < errors.relative.size() && i < errors.absolute.size(); ++i)
    count += errors.absolute[i] == 0.0 && std::isnan(errors.relative[i]) ? 1 : 0;
  return count;
}

// Says in the plot where the relative error is not defined (its curve has gaps there, or no
// point at all, which would otherwise leave an empty plot or a left axis of no data beside the
// absolute error), and where Input 2 ends before Input 1 (the curves stop there).
void notePlot(QwtPlot* plot, const QString& element, int zero_points, int compared, int points,
              const ComparisonErrors& errors) {
  QStringList lines;
  if (zero_points > 0)
    lines << (zero_points == compared
                  ? tr("%1 is 0 in both networks:\nthe relative error is not defined.").arg(element)
                  : tr("%1 is 0 in both networks at %2 of %3 points:\nthe relative error is not "
                       "defined there.")
                        .arg(element)
                        .arg(zero_points)
                        .arg(compared));
  if (compared < points) {
    double first = 0.0;
    double last = 0.0;
    bool any = false;
    for (int i = 0; i < errors.x_ghz.size(); ++i) {
      if (std::isnan(errors.absolute[i]))
        continue;
      if (!any)
        first = errors.x_ghz[i];
      last = errors.x_ghz[i];
      any = true;
    }
    lines << tr("Compared from %1 to %2 GHz only:\nInput 2 has no points beyond.")
                 .arg(QString::number(first, 'g', 6), QString::number(last, 'g', 6));
  }
  if (lines.isEmpty())
    return;
  // Two lines each: the label is laid out at its unbroken width, which a small plot would clip.
  // At the top of the canvas: a flat curve, the usual case here, is scaled into the middle.
  QwtText label(lines.join(QLatin1Char('\n')));
  label.setRenderFlags(Qt::AlignTop | Qt::AlignHCenter);
  label.setBackgroundBrush(QBrush(QColor(255, 255, 255, 200)));
  label.setBorderRadius(2.0);
  auto* item = new QwtPlotTextLabel();
  item->setText(label);
  item->setMargin(12);
  item->attach(plot);
}

QString networkName(const PortNetworkPtr& network, const QString& fallback) {
  const QString name = network->getName();
  return name.isEmpty() ? fallback : QStringLiteral("\"%1\"").arg(name);
}

// "Input 1 "a.s4p"", or "Input 1" for a network without a name.
QString inputText(const PortNetworkPtr& network, int input) {
  const QString label = tr("Input %1").arg(input);
  const QString name = network->getName();
  return name.isEmpty() ? label : QStringLiteral("%1 \"%2\"").arg(label, name);
}

QString rangeText(const std::vector<double>& hz) {
  return tr("%1 to %2").arg(frequencyText(hz.front(), 6), frequencyText(hz.back(), 6));
}

// Whether each of A's points lies in B's frequency range, to within a file's rounding: B is
// compared there and nowhere else, since resampling holds its end values beyond its points.
std::vector<bool> coveredPoints(const std::vector<double>& fa, const std::vector<double>& fb) {
  std::vector<bool> covered(fa.size(), false);
  if (fb.empty())
    return covered;
  const double tolerance =
      1e-9 * std::max(std::abs(fb.back()), fa.empty() ? 0.0 : std::abs(fa.back()));
  for (size_t i = 0; i < fa.size(); ++i)
    covered[i] = fb.front() - tolerance <= fa[i] && fa[i] <= fb.back() + tolerance;
  return covered;
}

// The resampling held B's end values over A's points beyond them: they stand for nothing.
// B keeps A's points (the other elements compare without resampling again) with no value
// there, so that a later comparison of the same B leaves them out as well. Done on the matrix
// before B takes it, so that B's data are copied and set once.
void leaveOutUncovered(PelzoParameterMatrix& matrix, const std::vector<bool>& covered) {
  std::vector<double> first = matrix.getFirstValues();
  std::vector<double> second = matrix.getSecondValues();
  const size_t elements = size_t(matrix.getNumPorts()) * size_t(matrix.getNumPorts());
  for (size_t i = 0; i < covered.size(); ++i) {
    if (covered[i])
      continue;
    for (size_t e = 0; e < elements && elements * i + e < first.size(); ++e)
      first[elements * i + e] = second[elements * i + e] = std::numeric_limits<double>::quiet_NaN();
  }
  matrix.setDataVectors(std::move(first), std::move(second));
}

bool sameForm(const PelzoParameterMatrix& a, const PelzoParameterMatrix& b) {
  return a.getParameterType() == b.getParameterType() &&
         a.getRefImpedanceOhms() == b.getRefImpedanceOhms();
}

}  // namespace

QString comparisonFormNote(const PortNetworkPtr& a, const PortNetworkPtr& b) {
  if (!a || !b || sameForm(a->getMatrix(), b->getMatrix()))
    return QString();
  return tr("%1 (%2) is compared with %3 as %4: its S form, referred exactly to %5 ohm.")
      .arg(networkName(b, tr("Input 2")), Core::storedFormText(b->getMatrix()),
           networkName(a, tr("Input 1")), Core::storedFormText(a->getMatrix()),
           numberToRoundTripString(a->getMatrix().getRefImpedanceOhms()));
}

QString comparisonRefusal(const PortNetworkPtr& a, const PortNetworkPtr& b) {
  if (!a || !b)
    return QString();  // the panel's checks refuse these
  // The panel takes no such input, a caller of the error series may hand one over.
  for (const auto& [network, input] : {std::pair{a, 1}, std::pair{b, 2}}) {
    const PelzoParameterMatrix& m = network->getMatrix();
    const std::vector<double> hz = m.getFreqValues(FrequencyHz);
    if (m.getNumPorts() < 1 || m.getParameterType() == ParameterTime || hz.empty())
      return tr("%1 holds no frequency points: there is nothing to compare.")
          .arg(inputText(network, input));
    if (hz.size() == 1)
      return tr("%1 has a single frequency point, at %2: a comparison needs at least two.")
          .arg(inputText(network, input), frequencyText(hz.front(), 6));
  }
  const std::vector<double> fa = a->getMatrix().getFreqValues(FrequencyHz);
  const std::vector<double> fb = b->getMatrix().getFreqValues(FrequencyHz);
  const std::vector<bool> covered = coveredPoints(fa, fb);
  const long count = std::count(covered.begin(), covered.end(), true);
  const QString ranges = tr("%1 runs from %2, %3 from %4")
                             .arg(inputText(a, 1), rangeText(fa), inputText(b, 2), rangeText(fb));
  if (count == 0)
    return tr("The inputs share no frequency range: %1. There is nothing to compare.").arg(ranges);
  if (count == 1) {
    const size_t at = size_t(std::find(covered.begin(), covered.end(), true) - covered.begin());
    return tr("The inputs overlap at %1 only: %2. A comparison needs at least two points of "
              "Input 1 within the range of Input 2.")
        .arg(frequencyText(fa[at], 6), ranges);
  }
  if (!sameFrequencies(fa, fb) && fa.size() < 3)
    return tr("%1 is resampled onto the frequency points of %2, which needs at least 3 of them; "
              "%2 has %3. Compare networks on the same points, or load an Input 1 with more "
              "points.")
        .arg(inputText(b, 2), inputText(a, 1))
        .arg(fa.size());
  return QString();
}

QString comparisonCoverageNote(const PortNetworkPtr& a, const PortNetworkPtr& b) {
  if (!a || !b || !a->getMatrix().isValid() || !b->getMatrix().isValid() ||
      !comparisonRefusal(a, b).isEmpty())
    return QString();
  const std::vector<double> fa = a->getMatrix().getFreqValues(FrequencyHz);
  const std::vector<double> fb = b->getMatrix().getFreqValues(FrequencyHz);
  const std::vector<bool> covered = coveredPoints(fa, fb);
  const long outside = std::count(covered.begin(), covered.end(), false);
  if (outside == 0)
    return QString();
  std::vector<double> compared;
  for (size_t i = 0; i < fa.size(); ++i)
    if (covered[i])
      compared.push_back(fa[i]);
  return tr("%1 runs from %2 and covers only part of %3 (%4): the errors are given from %5; "
            "the %6 points of Input 1 outside it are left out.")
      .arg(inputText(b, 2), rangeText(fb), inputText(a, 1), rangeText(fa), rangeText(compared))
      .arg(outside);
}

ComparisonErrors computeComparisonErrorSeries(const PortNetworkPtr& a, const PortNetworkPtr& b,
                                              int row, int column) {
  if (!a || !b)
    PELZO_THROW_LOGIC_ERROR("Both networks are needed for a comparison.");
  const QString refusal = comparisonRefusal(a, b);
  if (!refusal.isEmpty())
    PELZO_THROW_RUNTIME_ERROR(refusal);
  const PelzoParameterMatrix& ma = a->getMatrix();
  const int ports = ma.getNumPorts();
  if (row < 0 || column < 0 || row >= ports || column >= ports ||
      row >= b->getMatrix().getNumPorts() || column >= b->getMatrix().getNumPorts())
    PELZO_THROW_RUNTIME_ERROR(
        tr("Element %1, %2 lies outside the matrix.").arg(row + 1).arg(column + 1));
  const std::vector<double> fa = ma.getFreqValues(FrequencyHz);
  const std::vector<double> fb = b->getMatrix().getFreqValues(FrequencyHz);
  const std::vector<bool> covered = coveredPoints(fa, fb);
  const bool same_points = sameFrequencies(fa, fb);
  const bool partly_covered = std::find(covered.begin(), covered.end(), false) != covered.end();
  if (!sameForm(ma, b->getMatrix())) {
    // Values of two types, or S values of two references, differ even for one network: B
    // is compared as the same network in A's type at A's reference. It is resampled as S,
    // which has no poles where Z or Y of a line has.
    PelzoParameterMatrix converted = scatteringFormAt(b->getMatrix(), ma.getRefImpedanceOhms());
    if (!same_points)
      converted.interpolate(fa);
    converted.convertParameterType(ma.getParameterType());
    if (partly_covered)
      leaveOutUncovered(converted, covered);
    b->setMatrix(std::move(converted), true);
  } else if (!same_points) {
    PelzoParameterMatrix resampled = b->getMatrix();
    resampled.interpolate(fa);
    if (partly_covered)
      leaveOutUncovered(resampled, covered);
    b->setMatrix(std::move(resampled), true);
  } else if (partly_covered) {
    PelzoParameterMatrix marked = b->getMatrix();
    leaveOutUncovered(marked, covered);
    b->setMatrix(std::move(marked), true);
  }
  const PelzoParameterMatrix& mb = b->getMatrix();
  const std::vector<double> ghz = ma.getFreqValues(FrequencyGHz);
  ComparisonErrors errors;
  const int n = static_cast<int>(ghz.size());
  errors.x_ghz = QVector<double>(ghz.begin(), ghz.end());
  errors.absolute.resize(n);
  errors.relative.resize(n);
  const std::vector<std::complex<double>> va = ma.getComplex(row, column);
  const std::vector<std::complex<double>> vb = mb.getComplex(row, column);
  for (int i = 0; i < n && i < static_cast<int>(va.size()) && i < static_cast<int>(vb.size());
       ++i) {
    if (!covered[size_t(i)]) {
      errors.absolute[i] = errors.relative[i] = std::numeric_limits<double>::quiet_NaN();
      continue;
    }
    const std::complex<double> d = va[i] - vb[i];
    const std::complex<double> s = va[i] + vb[i];
    const double difference = std::hypot(d.real(), d.imag());
    errors.absolute[i] = difference;
    errors.relative[i] = difference / (0.5 * std::hypot(s.real(), s.imag()));
  }
  return errors;
}

void computeComparisonErrors(const QSharedPointer<PlotWidget>& plot, const PortNetworkPtr& a,
                             const PortNetworkPtr& b, int row, int column, bool show_absolute,
                             bool show_relative) {
  plot->clear();
  plot->getQwtPlot()->detachItems(QwtPlotItem::Rtti_PlotTextLabel, true);
  const ComparisonErrors errors = computeComparisonErrorSeries(a, b, row, column);
  if (show_relative) {
    QSharedPointer<PlotCurveSettings> settings(new PlotCurveSettings(0, plot->getSettings()));
    CurveQwtPlotCurve* curve =
        plot->addCurve(tr("Relative Error"), kLeftAxis, settings, true, true);
    setFiniteSamples(curve, errors.x_ghz, errors.relative);
  }
  if (show_absolute) {
    QSharedPointer<PlotCurveSettings> settings(new PlotCurveSettings(0, plot->getSettings()));
    CurveQwtPlotCurve* curve =
        plot->addCurve(tr("Absolute Error"), kRightAxis, settings, true, true);
    setFiniteSamples(curve, errors.x_ghz, errors.absolute);
    // A plain line, although right-axis curves otherwise get a symbol.
    if (settings->readSettings(curve)) {
      settings->setColorsSet(true);
      settings->setSymbolStyle(-1);
      // Style -1 leaves a curve's symbol as it is when the settings are applied: take the
      // right-axis symbol away here.
      curve->setSymbol(nullptr);
    }
  }
  const QSharedPointer<PlotSettings> look = plot->getSettings();
  look->setDefaultAxisTitleText(kLeftAxis, tr("Relative Error"));
  look->setDefaultAxisTitleText(kRightAxis, tr("Absolute Error"));
  look->setDefaultAxisTitleText(
      kBottomAxis, tr("Frequency") + QStringLiteral(" (%1)").arg(
                                         EnumBase<Frequency>::getDisplayableName(FrequencyGHz)));
  plot->setAxisLogScale(kBottomAxis, false);
  plot->setAxisLogScale(kLeftAxis, false);
  plot->setAxisLogScale(kRightAxis, false);
  // The errors are differences, however small, not levels of order one whose rounding noise a
  // value axis hides: their axes follow the data, as the data export does.
  for (int axis : {kLeftAxis, kRightAxis})
    plot->getQwtPlot()->setAxisScaleEngine(axis, new PlotLinearScaleEngine(10, false));
  const PelzoParameterMatrix& m = a->getMatrix();
  look->plot_title_text_ = QString::fromStdString(PelzoParameterMatrix::getComponentName(
      m.getParameterType(), m.getPortDefinitionType(), m.getPortDefinitionMappings(),
      m.getNumPorts(), pelzo_uint64(row), pelzo_uint64(column), true));
  const int zero_points = show_relative ? pointsZeroInBoth(errors) : 0;
  const int compared = int(std::count_if(errors.absolute.begin(), errors.absolute.end(),
                                         [](double v) { return !std::isnan(v); }));
  notePlot(plot->getQwtPlot(), look->plot_title_text_, zero_points, compared, errors.x_ghz.size(),
           errors);
  plot->render(false);
  if (zero_points > 0 && zero_points == compared) {
    // No relative error to scale: the left axis would read its default 0 to 1000 across the
    // absolute error's line.
    plot->getQwtPlot()->enableAxis(QwtPlot::yLeft, false);
    plot->getQwtPlot()->replot();
  }
}

QVector<QPair<int, int>> comparisonReportElements(const PortNetworkPtr& a) {
  QVector<QPair<int, int>> elements;
  const int ports = a ? a->getNumPorts() : 0;
  for (int row = 0; row < ports; ++row)
    for (int column = 0; column < ports; ++column) elements.append({row, column});
  return elements;
}

QSharedPointer<QTextDocument> buildComparisonReport(QPagedPaintDevice* device,
                                                    const QString& settings_prefix,
                                                    const PortNetworkPtr& pn1,
                                                    const PortNetworkPtr& pn2, int first,
                                                    int count) {
  QSharedPointer<QTextDocument> document = createReportDocument(device);
  QTextCursor cursor(document.data());
  if (first == 0) {
    QTextCharFormat title;
    QFont font = document->defaultFont();
    font.setPointSize(16);
    font.setBold(true);
    title.setFont(font);
    cursor.insertText(tr("SNP Comparison Report") + QStringLiteral("\n\n"), title);
    cursor.setCharFormat(QTextCharFormat());
    for (const QString& note : {comparisonFormNote(pn1, pn2), comparisonCoverageNote(pn1, pn2)})
      if (!note.isEmpty())
        cursor.insertText(note + QStringLiteral("\n\n"));
  }
  const QVector<QPair<int, int>> elements = comparisonReportElements(pn1);
  const int ports = pn1 ? pn1->getNumPorts() : 0;
  const int end = count < 0 ? elements.size() : std::min<int>(elements.size(), first + count);
  QVector<QSharedPointer<PlotWidget>> plots;
  for (int k = first; k < end; ++k) {
    const auto [row, column] = elements[k];
    QSharedPointer<PlotWidget> plot(new PlotWidget(
        settings_prefix + QStringLiteral("/comparison_plot_%1").arg(row * ports + column)));
    plot->setFlags(PlotWidget::kFlagCurves);
    computeComparisonErrors(plot, pn1, pn2, row, column, true, true);
    plots.append(plot);
  }
  // The part's pictures are painted side by side: noise-like errors make them slow to paint.
  const QVector<QImage> images = renderPlotImages(plots, kReportAspectRatio);
  for (int i = 0; i < images.size(); ++i) {
    QTextCursor at = cursor;
    insertPlotImage(document, at, images[i], device);
    cursor.movePosition(QTextCursor::End);
    // The last plot of a part ends it: the next part starts on a page of its own.
    if (i + 1 < images.size())
      cursor.insertText(QStringLiteral("\n\n\n"));
  }
  return document;
}

QString saveComparisonReport(const QString& settings_prefix, const QString& file_name,
                             const PortNetworkPtr& pn1, const PortNetworkPtr& pn2) {
  // A pair that cannot be compared gets no report, not the pages before its first plot.
  const QString refusal = comparisonRefusal(pn1, pn2);
  if (!refusal.isEmpty())
    return refusal;
  // The pages go to a file beside the target that replaces it once they are all written and
  // closed: the report is never seen empty or half written, and the PDF writer, which says
  // nothing of a file it cannot open, writes to one already opened.
  QSaveFile file(file_name);
  if (!file.open(QIODevice::WriteOnly))
    return tr("Cannot save to file: ") + QDir::toNativeSeparators(file_name) +
           QStringLiteral(": ") + file.errorString();
  QPdfWriter writer(&file);
  writer.setResolution(1200);
  writer.setPageSize(QPageSize(QPageSize::Letter));
  QPainter painter;
  if (!painter.begin(&writer))
    return tr("Cannot save to file: ") + QDir::toNativeSeparators(file_name);

  const int total = comparisonReportElements(pn1).size();
  bool first_page = true;
  for (int first = 0; first == 0 || first < total; first += kReportPartPlots) {
    const QSharedPointer<QTextDocument> part =
        buildComparisonReport(&writer, settings_prefix, pn1, pn2, first, kReportPartPlots);
    const QSizeF page(writer.width(), writer.height());
    part->setPageSize(page);
    for (int p = 0; p < part->pageCount(); ++p) {
      if (!first_page)
        writer.newPage();
      first_page = false;
      painter.save();
      painter.translate(0, -p * page.height());
      QAbstractTextDocumentLayout::PaintContext context;
      context.clip = QRectF(0, p * page.height(), page.width(), page.height());
      painter.setClipRect(context.clip);
      part->documentLayout()->draw(&painter, context);
      painter.restore();
    }
    if (total == 0)
      break;
  }
  if (!painter.end() || !file.commit())
    return tr("Cannot save to file: ") + QDir::toNativeSeparators(file_name) +
           QStringLiteral(": ") + file.errorString();
  return QString();
}
