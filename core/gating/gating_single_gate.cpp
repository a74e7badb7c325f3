/*
 * Turns one gate into its two stored forms and back: a versioned binary record and a single XML
 * element. The binary form depends on a fixed field order, so encode, unserialize and encodedSize
 * have to change together. The XML form goes by attribute name instead, and a missing attribute
 * takes a fallback that need not match the member's default. The settings record runs these once
 * per gate and relies on each read consuming exactly its own gate.
 */
#include "core/gating/gating_single_gate.h"

#include "libraries/support/errors.h"
#include "libraries/support/safe_data_stream.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support/xml_document.h"

#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <vector>

namespace Core {

namespace {

QString flagText(bool value) {
  return value ? QStringLiteral("1") : QStringLiteral("0");
}

// Any non-zero integer is true; a missing or non-numeric text is false.
bool readFlag(const QXmlStreamAttributes& attributes, const QString& name) {
  return attributes.value(name).toInt() != 0;
}

}  // namespace

SafeDataStream& GatingSingleGate::encode(SafeDataStream& stream) const {
  *stream.stream_ << kVersion << static_cast<qint32>(window_function_) << start_ << stop_
                  << inside_;
  stream.writeCount(affected_components_.size());
  for (const PortIndexPair& pair : affected_components_) stream << pair;
  *stream.stream_ << all_affected_;
  return stream;
}

SafeDataStream& GatingSingleGate::unserialize(SafeDataStream& stream) {
  static const char* const kFunction = "Core::GatingSingleGate::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  qint32 window = window_function_;
  stream >> window >> start_ >> stop_ >> inside_;
  // The old pairs go before the new ones are read, so a record that breaks off in the list leaves
  // the gate without pairs. The local vector keeps a partly read list out of the member.
  affected_components_.clear();
  std::vector<PortIndexPair> pairs;
  stream >> pairs;
  if (stream.ok())
    affected_components_ = QVector<PortIndexPair>(pairs.begin(), pairs.end());
  stream >> all_affected_;
  if (stream.ok())
    window_function_ = static_cast<GatingWindowFunction>(window);
  return stream;
}

qint64 GatingSingleGate::encodedSize() const {
  // Two pairs give 34 + 2 * 8 = 50 bytes, with the pair count taken as an int64.
  return kFixedEncodedSize + 8 * static_cast<qint64>(affected_components_.size());
}

void GatingSingleGate::writeGatingSingleGateXml(QXmlStreamWriter& xml) const {
  QStringList pairs;
  for (const PortIndexPair& pair : affected_components_)
    pairs << QStringLiteral("%1,%2").arg(pair.row).arg(pair.column);
  xml.writeEmptyElement(QStringLiteral("gate"));
  xml.writeAttribute(QStringLiteral("version"), QString::number(kVersion));
  xml.writeAttribute(QStringLiteral("windowFunc"),
                     getGatingWindowFunctionStorableNames().value(window_function_));
  xml.writeAttribute(QStringLiteral("startNs"), numberToRoundTripString(start_));
  xml.writeAttribute(QStringLiteral("stopNs"), numberToRoundTripString(stop_));
  xml.writeAttribute(QStringLiteral("inside"), flagText(inside_));
  xml.writeAttribute(QStringLiteral("affectedComponents"), pairs.join(QLatin1Char(';')));
  xml.writeAttribute(QStringLiteral("allAffected"), flagText(all_affected_));
}

void GatingSingleGate::readGatingSingleGateXml(QXmlStreamReader& xml) {
  PELZO_SOFT_ASSERT(xml.name() == QStringLiteral("gate"));
  const QXmlStreamAttributes attributes = xml.attributes();
  window_function_ = static_cast<GatingWindowFunction>(gatingWindowFunctionFromStorableName(
      attributes.value(QStringLiteral("windowFunc")).toString(), GatingWindowHanning));
  start_ = attributes.value(QStringLiteral("startNs")).toDouble();
  stop_ = attributes.value(QStringLiteral("stopNs")).toDouble();
  refuseXmlNumbersNotValid(xml, attributes, {"startNs", "stopNs"}, XmlNumbers::Any);
  inside_ = readFlag(attributes, QStringLiteral("inside"));
  QVector<PortIndexPair> pairs;
  const QStringList parts = attributes.value(QStringLiteral("affectedComponents"))
                                .toString()
                                .split(QLatin1Char(';'), Qt::SkipEmptyParts);
  // Empty parts are already dropped, so "1,2;;3,4;" gives two pairs. A part without a second
  // number gets column 0: "5" becomes (5, 0).
  for (const QString& part : parts) {
    const QStringList fields = part.split(QLatin1Char(','));
    pairs.append(PortIndexPair(fields.value(0).toInt(), fields.value(1).toInt()));
  }
  affected_components_ = pairs;
  all_affected_ = readFlag(attributes, QStringLiteral("allAffected"));
  // Moves past the gate's end tag, so that the caller's loop finds the next sibling and not a
  // child of this gate.
  xml.skipCurrentElement();
}

bool GatingSingleGate::operator==(const GatingSingleGate& other) const {
  // The limits compare exactly, which is why the XML form writes them with round-trip digits.
  return window_function_ == other.window_function_ && start_ == other.start_ &&
         stop_ == other.stop_ && inside_ == other.inside_ &&
         affected_components_ == other.affected_components_ && all_affected_ == other.all_affected_;
}

}  // namespace Core
