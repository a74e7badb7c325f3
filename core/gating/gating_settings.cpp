#include "core/gating/gating_settings.h"

#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/safe_data_stream.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support/xml_document.h"

#include <QCoreApplication>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <limits>

namespace Core {

namespace {

const char kDocumentType[] = "PelzoGatingSettings";
const char kComment[] = "PELZO Gating settings file";
const char kRootElement[] = "gatingSettings";

// The least rise time value, in its own unit, that the gating page takes (the double epsilon).
constexpr double kLeastRiseTimeValue = std::numeric_limits<double>::epsilon();

QString portOrderName(qint32 order) {
  switch (order) {
    case 0:
      return QStringLiteral("oddEven");
    case 1:
      return QStringLiteral("sequential");
    default:
      return QString();
  }
}

qint32 portOrderFromName(const QStringRef& name) {
  return name == QLatin1String("oddEven") ? 0 : 1;
}

// Both NaN counts as equal here: the default rise time is NaN.
bool sameValue(double a, double b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}

}  // namespace

SafeDataStream& GatingSettings::encode(SafeDataStream& stream) const {
  *stream.stream_ << kVersion;
  stream.writeCount(gates_.size());
  for (const GatingSingleGate& gate : gates_) gate.encode(stream);
  *stream.stream_ << diff_mode_ << port_order_;
  stream << rise_time_ << delay_;
  return stream;
}

SafeDataStream& GatingSettings::unserialize(SafeDataStream& stream) {
  static const char* const kFunction = "Core::GatingSettings::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  gates_.clear();
  quint64 count = 0;
  // The smallest gate: its fixed part with a 32-bit pair count.
  if (stream.readCount(count, GatingSingleGate::kFixedEncodedSize - 4, sizeof(GatingSingleGate))) {
    QVector<GatingSingleGate> gates(static_cast<int>(count));
    for (GatingSingleGate& gate : gates) {
      gate.unserialize(stream);
      if (!stream.ok())
        break;
    }
    if (stream.ok())
      gates_ = std::move(gates);
  }
  qint32 port_order = port_order_;
  stream >> diff_mode_ >> port_order >> rise_time_ >> delay_;
  if (stream.ok())
    port_order_ = port_order;
  return stream;
}

qint64 GatingSettings::encodedSize() const {
  qint64 size = kFixedEncodedSize;
  for (const GatingSingleGate& gate : gates_) size += gate.encodedSize();
  return size;
}

void GatingSettings::writeGatingSettingsXml(QXmlStreamWriter& xml) const {
  xml.writeStartElement(QString::fromLatin1(kRootElement));
  xml.writeAttribute(QStringLiteral("version"), QString::number(kVersion));
  xml.writeAttribute(QStringLiteral("diffMode"), diff_mode_ ? "1" : "0");
  xml.writeAttribute(QStringLiteral("portOrder"), portOrderName(port_order_));
  xml.writeAttribute(QStringLiteral("riseTime"), numberToRoundTripString(rise_time_.value));
  xml.writeAttribute(QStringLiteral("riseTimeUnit"),
                     EnumBase<Time>::getStorableName(rise_time_.unit));
  xml.writeAttribute(QStringLiteral("delay"), numberToRoundTripString(delay_.value));
  xml.writeAttribute(QStringLiteral("delayUnit"), EnumBase<Time>::getStorableName(delay_.unit));
  for (const GatingSingleGate& gate : gates_) gate.writeGatingSingleGateXml(xml);
  xml.writeEndElement();
}

void GatingSettings::readGatingSettingsXml(QXmlStreamReader& xml) {
  PELZO_SOFT_ASSERT(xml.name() == QStringLiteral("gatingSettings"));
  const QXmlStreamAttributes attributes = xml.attributes();
  diff_mode_ = attributes.value(QStringLiteral("diffMode")).toInt() != 0;
  port_order_ = portOrderFromName(attributes.value(QStringLiteral("portOrder")));
  rise_time_.unit = static_cast<TimeUnit>(EnumBase<Time>::fromStorableName(
      attributes.value(QStringLiteral("riseTimeUnit")).toString(), TimePs));
  rise_time_.value = attributes.value(QStringLiteral("riseTime")).toDouble();
  delay_.unit = static_cast<TimeUnit>(EnumBase<Time>::fromStorableName(
      attributes.value(QStringLiteral("delayUnit")).toString(), TimeNs));
  delay_.value = attributes.value(QStringLiteral("delay")).toDouble();
  // "nan" is a rise time left to the default; a text that is no number at all is refused.
  refuseXmlNumbersNotValid(xml, attributes, {"riseTime", "delay"}, XmlNumbers::Any);
  if (xml.hasError())
    return;
  // Any other rise time shapes the pulse of the conversion to time, and takes the range the
  // page takes for it: an infinite or 400-digit one ("1e999" reads as infinite) turns every
  // time parameter into NaN, zero or a negative one gives no pulse at all, and the page
  // refuses anything below the double epsilon. How long a rise time the way back can divide
  // out depends on the data's band; the conversion says so when it runs.
  const double rise = rise_time_.value;
  if (attributes.hasAttribute(QStringLiteral("riseTime")) && !std::isnan(rise) &&
      !(rise >= kLeastRiseTimeValue && rise <= std::numeric_limits<double>::max())) {
    xml.raiseError(
        QCoreApplication::translate(
            "Gating",
            "\"riseTime\" holds \"%1\", which is neither \"nan\" (the default rise time) nor a "
            "finite number from %2 on.")
            .arg(attributes.value(QStringLiteral("riseTime")).toString())
            .arg(numberToRoundTripString(kLeastRiseTimeValue)));
    return;
  }

  QVector<GatingSingleGate> gates;
  while (xml.readNextStartElement()) {
    if (xml.name() == QStringLiteral("gate")) {
      GatingSingleGate gate;
      gate.readGatingSingleGateXml(xml);
      gates.append(gate);
    } else {
      debug_send_to_stream(DebugLevel::Warn,
                           PELZO_FUNCTION_PREFIX + "While reading XML: Unknown element \"" +
                               xml.name().toUtf8() + "\" encountered (line " +
                               QByteArray::number(xml.lineNumber()) + ", col " +
                               QByteArray::number(xml.columnNumber()) + ").",
                           DebugDestination::Default);
      xml.skipCurrentElement();
    }
  }
  gates_ = gates;
}

bool GatingSettings::operator==(const GatingSettings& other) const {
  return gates_ == other.gates_ && diff_mode_ == other.diff_mode_ &&
         port_order_ == other.port_order_ && sameValue(rise_time_.value, other.rise_time_.value) &&
         rise_time_.unit == other.rise_time_.unit && sameValue(delay_.value, other.delay_.value) &&
         delay_.unit == other.delay_.unit;
}

QString saveGatingSettingsFile(const QString& file_name, const GatingSettings& settings) {
  return xmlSaveDocumentToFile(
      file_name, [&settings](QXmlStreamWriter& xml) { settings.writeGatingSettingsXml(xml); },
      kDocumentType, kComment);
}

QString loadGatingSettingsFile(const QString& file_name, GatingSettings& settings) {
  // Read into a copy, so that a file that fails halfway changes nothing.
  GatingSettings read = settings;
  const QString error = xmlLoadDocumentFromFile(
      file_name, [&read](QXmlStreamReader& xml) { read.readGatingSettingsXml(xml); }, kDocumentType,
      kRootElement, QCoreApplication::translate("Gating", "Gating settings"));
  if (error.isEmpty())
    settings = read;
  return error;
}

}  // namespace Core
