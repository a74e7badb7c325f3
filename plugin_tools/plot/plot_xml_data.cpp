/*
 * Turns a bound plot into a plotInfo document and back. Saving runs serialize, which nests the
 * settings part and the data part under the root, and passes the finished bytes to saveDataToFile.
 * Loading fills pending_ through parseDocument and the unserialize methods, which report trouble
 * through the reader's error state instead of return values. loadFromXmlFile then checks that
 * state and either commits pending_ or discards it. The plot has to be bound before a load if the
 * settings part matters, because commitPending drops that part without one.
 */
#include "plugin_tools/plot/plot_xml_data.h"

#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/text_helpers.h"
#include "plugin_tools/plot/curve_qwt_plot.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_properties_dialog.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSize>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <qwt_plot_curve.h>

#include <algorithm>
#include <cmath>

namespace {

const char kDocType[] = "PelzoPlotInfo";
// Marks an attribute that holds a size, since the attribute text alone does not carry the type:
// plot_dimensions of 800 by 600 is saved as __size__plot_dimensions="800;600".
const char kSizePrefix[] = "__size__";
const int kMinimumDimension = 200;
// Runs parallel to kTitleNames and to the axis titles in Pending: 0 is bottom, 1 left, 2 right. A
// different order in one of them would move titles to another axis. The names are also listed in
// kIgnored, which keeps titles out of the look overrides.
const int kTitleAxes[3] = {QwtPlot::xBottom, QwtPlot::yLeft, QwtPlot::yRight};
const char* const kTitleNames[3] = {"bottom_axis_title_text", "left_axis_title_text",
                                    "right_axis_title_text"};

QString tr(const char* text) {
  return QCoreApplication::translate("PlotXmlData", text);
}

QString position(const QXmlStreamReader& xml) {
  return QStringLiteral(" (line %1, col %2).").arg(xml.lineNumber()).arg(xml.columnNumber());
}

void logUnknownElement(const QString& prefix, const QXmlStreamReader& xml) {
  logWarning(prefix + "While reading XML: Unknown element \"" + xml.name().toString() +
             "\" encountered" + position(xml));
}

}  // namespace

PlotXmlData::PlotXmlData() = default;

// The entries hold raw curve pointers, so both lists are freed by hand. Pointers obtained through
// getCurves end with this object.
PlotXmlData::~PlotXmlData() {
  discardPending();
  for (CurveEntry& entry : curves_) delete entry.first;
  curves_.clear();
}

void PlotXmlData::setPlotWidget(const QSharedPointer<PlotWidget>& plot_widget) {
  plot_widget_ = plot_widget;
  settings_enabled_ = true;
  data_enabled_ = true;
}

// Without a plot the result is empty and names no plot's group, so serializeSettings and
// commitPending check for the plot before they use it.
QString PlotXmlData::settingsGroup() const {
  return plot_widget_ ? plot_widget_->getSettingsPrefix() + "/plot" + "/settings" : QString();
}

QString PlotXmlData::saveToXmlFile(const QString& file_name,
                                   const QMap<QString, QString>& attributes) {
  logDump(QString::fromUtf8(PELZO_FUNCTION_PREFIX) + "Saving data to \"" + file_name + "\".");
  // Made whole in memory first and written in one replacing save: a full
  // disk keeps the previous file instead of leaving a cut-off one.
  QByteArray bytes;
  QXmlStreamWriter xml(&bytes);
  xml.setAutoFormatting(true);
  xml.setAutoFormattingIndent(-1);  // one tab per level
  xml.writeStartDocument();
  xml.writeDTD(QStringLiteral("<!DOCTYPE %1>").arg(kDocType));
  xml.writeComment(QStringLiteral("PELZO Plot settings and data file"));
  serialize(xml, attributes);
  xml.writeEndDocument();
  return saveDataToFile(file_name, bytes.constData(), bytes.size(), false);
}

void PlotXmlData::serialize(QXmlStreamWriter& xml, const QMap<QString, QString>& attributes) const {
  xml.writeStartElement("plotInfo");
  xml.writeAttribute("version", "1");
  for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
    xml.writeAttribute(it.key(), it.value());
  if (settings_enabled_)
    serializeSettings(xml);
  if (data_enabled_)
    serializeData(xml);
  xml.writeEndElement();
}

void PlotXmlData::serializeSettings(QXmlStreamWriter& xml) const {
  if (!PELZO_SOFT_ASSERT(plot_widget_))
    return;
  xml.writeStartElement("plotSettings");
  xml.writeAttribute("version", "1");
  const QString group = settingsGroup();
  for (const QString& key : AppSettings::getKeys(group)) {
    if (key.contains('/'))
      continue;  // the plot settings keep no nested keys, and XML names cannot hold them
    const QVariant value = AppSettings::getValue(group + "/" + key);
    // A QSize does not convert to a string, so without this branch it would be saved as an empty
    // value.
    if (value.type() == QVariant::Size) {
      const QSize size = value.toSize();
      xml.writeAttribute(kSizePrefix + key,
                         QStringLiteral("%1;%2").arg(size.width()).arg(size.height()));
    } else {
      xml.writeAttribute(key, value.canConvert<QString>() ? value.toString() : QString());
    }
  }
  const QSharedPointer<PlotSettings> settings = plot_widget_->getSettings();
  // The title is taken as the drawn plot has it, the axis titles from PlotSettings. Empty ones are
  // written too; commitPending takes an empty title as nothing to change.
  xml.writeAttribute("plot_title", plot_widget_->getQwtPlot()->title().text());
  for (int i = 0; i < 3; ++i)
    xml.writeAttribute(kTitleNames[i], settings->getAxisTitleText(kTitleAxes[i]));
  xml.writeEndElement();
}

void PlotXmlData::serializeData(QXmlStreamWriter& xml) const {
  if (!PELZO_SOFT_ASSERT(plot_widget_))
    return;
  xml.writeStartElement("plotData");
  xml.writeAttribute("version", "1");
  for (const PlotCurveEntry& entry : plot_widget_->getCurves()) {
    QwtPlotCurve* curve = entry.first;
    if (curve == nullptr)
      continue;
    xml.writeStartElement("curveInfo");
    xml.writeAttribute("version", "1");
    if (entry.second) {
      entry.second->serialize(xml);
    } else {
      PlotCurveSettings settings(0, plot_widget_->getSettings());
      settings.readSettings(curve);
      settings.serialize(xml);
    }
    // One "x,y" line per sample; unserializeCurveData splits at the same line break and comma, so
    // the two have to change together.
    QString points;
    const size_t count = curve->dataSize();
    for (size_t i = 0; i < count; ++i) {
      const QPointF sample = curve->sample(i);
      points += numberToRoundTripString(sample.x());
      points += ',';
      points += numberToRoundTripString(sample.y());
      points += '\n';
    }
    xml.writeStartElement("curveData");
    xml.writeAttribute("version", "1");
    xml.writeAttribute("xAxis", QString::number(curve->xAxis()));
    xml.writeAttribute("yAxis", QString::number(curve->yAxis()));
    xml.writeCharacters(points);
    xml.writeEndElement();
    xml.writeEndElement();
  }
  xml.writeEndElement();
}

// An empty result stands for success so far: opening and parsing are skipped once a text is set,
// so the first failure is the one returned and the staged data is committed only if there was
// none.
QString PlotXmlData::loadFromXmlFile(const QString& file_name) {
  QString result;
  const QFileInfo info(file_name);
  if (!info.exists()) {
    result = tr("The specified file doesn't exist.");
  } else if (info.size() > kMaxFileSize) {
    result = tr("The specified file exceeds the maximum allowed size of %1 MiB.")
                 .arg(kMaxFileSize / (1024 * 1024));
  }
  QFile file(file_name);
  if (result.isEmpty() && !file.open(QIODevice::ReadOnly))
    result = tr("Cannot open file: ") + file.errorString();
  if (result.isEmpty()) {
    discardPending();
    QXmlStreamReader xml(&file);
    parseDocument(xml);
    if (xml.hasError())
      result = tr("Cannot load file: ") + xml.errorString();
    else if (file.error() != QFileDevice::NoError)
      result = tr("Cannot read file: ") + file.errorString();
  }
  if (result.isEmpty())
    commitPending();
  else
    discardPending();
  return result;
}

void PlotXmlData::parseDocument(QXmlStreamReader& xml) {
  QString doc_type;
  // Stops at the document type, which precedes the root element. A file without one is read to its
  // end here, leaves doc_type empty and so fails the comparison below.
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::DTD) {
      doc_type = xml.dtdName().toString();
      break;
    }
  }
  if (doc_type != kDocType) {
    logWarning(
        QStringLiteral("While loading plot information file: DTD mismatch, expecting \"%1\", found "
                       "\"%2\".")
            .arg(kDocType, doc_type));
    // Raised on the reader so that loadFromXmlFile finds it through hasError like a syntax error.
    // It also replaces the message of a syntax error met before the document type.
    xml.raiseError(tr("The specified file is not a valid plot information file."));
  }
  if (!xml.hasError() && xml.readNextStartElement()) {
    if (xml.name() == QLatin1String("plotInfo"))
      unserialize(xml);
  }
  if (xml.hasError()) {
    logWarning("Cannot load plot information file: " + xml.errorString() + position(xml));
  }
}

void PlotXmlData::unserialize(QXmlStreamReader& xml) {
  PELZO_SOFT_ASSERT(xml.isStartElement() && xml.name() == QLatin1String("plotInfo"));
  for (const QXmlStreamAttribute& attribute : xml.attributes())
    pending_.attributes.insert(attribute.name().toString(), attribute.value().toString());
  // readNextStartElement returns false at the end tag of the current element, so each branch has
  // to consume its element completely; otherwise the loop would take that element's children for
  // parts of plotInfo.
  while (xml.readNextStartElement()) {
    if (xml.name() == QLatin1String("plotSettings")) {
      if (settings_enabled_)
        unserializeSettings(xml);
      else
        xml.skipCurrentElement();
    } else if (xml.name() == QLatin1String("plotData")) {
      if (data_enabled_)
        unserializeData(xml);
      else
        xml.skipCurrentElement();
    } else {
      logUnknownElement(QString::fromUtf8(PELZO_FUNCTION_PREFIX), xml);
      xml.skipCurrentElement();
    }
  }
}

void PlotXmlData::unserializeSettings(QXmlStreamReader& xml) {
  PELZO_SOFT_ASSERT(xml.isStartElement() && xml.name() == QLatin1String("plotSettings"));
  // Set even if the element has no attributes: commitPending then still empties the group, so such
  // a file clears the stored overrides.
  pending_.has_settings = true;
  pending_.values.clear();
  static const QStringList kIgnored = {"version", "plot_title", "bottom_axis_title_text",
                                       "left_axis_title_text", "right_axis_title_text"};
  const QXmlStreamAttributes attributes = xml.attributes();
  for (const QXmlStreamAttribute& attribute : attributes) {
    QString name = attribute.name().toString();
    if (attribute.isDefault() || kIgnored.contains(name))
      continue;
    QVariant value = attribute.value().toString();
    if (name.startsWith(QLatin1String(kSizePrefix))) {
      // sizeof counts the terminating zero, so 9 - 1 = 8 characters are removed and
      // __size__plot_dimensions becomes plot_dimensions.
      name.remove(0, static_cast<int>(sizeof(kSizePrefix) - 1));
      const QString text = value.toString();
      const int semicolon = text.indexOf(';');
      const QString width_text = semicolon >= 0 ? text.left(semicolon) : QString();
      const QString height_text = text.mid(semicolon >= 0 ? semicolon + 1 : 1);
      // No larger than the appearance dialog lets a plot be (the plot dimensions are the
      // only sizes): every pixel is painted.
      const int largest =
          std::max(PlotPropertiesDialog::valueRange(QStringLiteral("plot_dimensions"))
                       .value_or(std::make_pair(0, 0))
                       .second,
                   kMinimumDimension);
      // toInt gives 0 for text that is not a number, which the clamp raises to the minimum:
      // "abc;600" becomes 200 wide. largest is never below kMinimumDimension, because std::clamp
      // needs its lower bound not to exceed the upper one.
      value = QSize(std::clamp(width_text.toInt(), kMinimumDimension, largest),
                    std::clamp(height_text.toInt(), kMinimumDimension, largest));
    } else if (const auto range = PlotPropertiesDialog::valueRange(name)) {
      // Numbers within what the appearance dialog offers: a tick precision of 2e9 prints
      // labels of two billion digits.
      bool ok = false;
      const double number = value.toString().trimmed().toDouble(&ok);
      if (!ok || !std::isfinite(number)) {
        logWarning(QString::fromUtf8(PELZO_FUNCTION_PREFIX) + "Ignoring the value \"" +
                   value.toString() + "\" of \"" + name + "\": not a number.");
        continue;
      }
      // Clamped while still a double, because a number such as 1e12 does not fit an int. With a
      // range of 0 to 10, 2.6 becomes 3 and 1e12 becomes 10.
      value = int(std::clamp(std::round(number), double(range->first), double(range->second)));
    }
    // Tested again because removing the size prefix can produce these names: __size__version
    // becomes version, and a bare __size__ becomes empty.
    if (name == QLatin1String("version") || name.isEmpty())
      continue;
    pending_.values.emplace_back(name, value);
  }
  pending_.plot_title = attributes.value("plot_title").toString();
  for (int i = 0; i < 3; ++i) pending_.axis_titles[i] = attributes.value(kTitleNames[i]).toString();
  xml.skipCurrentElement();
}

void PlotXmlData::unserializeData(QXmlStreamReader& xml) {
  PELZO_SOFT_ASSERT(xml.isStartElement() && xml.name() == QLatin1String("plotData"));
  const QString prefix = QString::fromUtf8(PELZO_FUNCTION_PREFIX);
  while (xml.readNextStartElement()) {
    if (xml.name() != QLatin1String("curveInfo")) {
      logUnknownElement(prefix, xml);
      xml.skipCurrentElement();
      continue;
    }
    auto* curve = new QwtPlotCurve(QString());
    auto settings = QSharedPointer<PlotCurveSettings>::create(
        0, plot_widget_ ? plot_widget_->getSettings() : QSharedPointer<PlotSettings>());
    settings->readSettings(curve);
    // Stored in pending_ before its contents are parsed, so that discardPending frees the curve if
    // the rest of the file fails.
    pending_.curves.emplace_back(curve, settings);
    while (xml.readNextStartElement()) {
      if (xml.name() == QLatin1String("curveSettings")) {
        settings->unserialize(xml);
      } else if (xml.name() == QLatin1String("curveData")) {
        unserializeCurveData(xml, curve);
      } else {
        logUnknownElement(prefix, xml);
        xml.skipCurrentElement();
      }
    }
  }
}

void PlotXmlData::unserializeCurveData(QXmlStreamReader& xml, QwtPlotCurve* curve) {
  // A missing attribute reads as 0, which is Qwt's yLeft. The x test rejects that and the curve
  // keeps its x axis, while the y test accepts it as the left axis.
  const int x_axis = xml.attributes().value("xAxis").toInt();
  const int y_axis = xml.attributes().value("yAxis").toInt();
  if (x_axis == QwtPlot::xBottom || x_axis == QwtPlot::xTop)
    curve->setXAxis(x_axis);
  if (y_axis == QwtPlot::yLeft || y_axis == QwtPlot::yRight)
    curve->setYAxis(y_axis);
  const QString text = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
  if (xml.hasError())
    return;
  QVector<QPointF> points;
  static const QRegularExpression kLineBreaks("[\r\n]");
  for (const QString& line : text.split(kLineBreaks, Qt::SkipEmptyParts)) {
    const QStringList pieces = line.trimmed().split(',', Qt::SkipEmptyParts);
    // value() returns an empty string past the end of the list, so a line with one number gets 0
    // for y: "3" becomes (3, 0). Text that is not a number also becomes 0.
    points.append(QPointF(pieces.value(0).toDouble(), pieces.value(1).toDouble()));
  }
  curve->setSamples(points);
}

void PlotXmlData::commitPending() {
  if (pending_.has_settings && plot_widget_) {
    const QString group = settingsGroup();
    // Emptied before the new values are written, so that an override the file lacks does not
    // survive the load.
    AppSettings::remove(group);
    for (const auto& value : pending_.values)
      AppSettings::setValue(group + "/" + value.first, value.second);
    const QSharedPointer<PlotSettings> settings = plot_widget_->getSettings();
    if (!pending_.plot_title.isEmpty()) {
      settings->plot_title_text_override_ = pending_.plot_title;
      settings->plot_title_text_overridden_ = true;
    }
    for (int i = 0; i < 3; ++i) {
      if (!pending_.axis_titles[i].isEmpty())
        settings->setAxisTitleText(kTitleAxes[i], pending_.axis_titles[i]);
    }
  }
  for (auto it = pending_.attributes.cbegin(); it != pending_.attributes.cend(); ++it)
    attributes_.insert(it.key(), it.value());
  // Ownership moves to curves_, behind the curves of earlier loads. The pending list is then
  // emptied without deleting, since the same pointers now belong to curves_.
  curves_.insert(curves_.end(), pending_.curves.begin(), pending_.curves.end());
  pending_.curves.clear();
  pending_ = Pending();
}

// Replacing pending_ would merely drop the raw pointers, so the curves have to be deleted first.
void PlotXmlData::discardPending() {
  for (CurveEntry& entry : pending_.curves) delete entry.first;
  pending_ = Pending();
}
