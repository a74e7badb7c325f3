/*
 * Moves the EUL FEXT settings and results in and out of storage, compares them, and formats or
 * converts a few numbers for the outside solver. In binary form both records write a version and
 * then their fields in a fixed order, and reading mirrors that order exactly. The settings also
 * have an XML form, in which fields are found by attribute name, so order does not matter there.
 * Loading a settings file runs the XML reader on a copy and hands the copy over only when no error
 * came back. A new field has to be added to the writers, the readers, the equality and the size
 * together.
 */
#include "core/material_characterization/eul_fext.h"

#include "core/material_characterization/material_characterization_records_p.h"
#include "core/material_characterization/material_characterization_xml_p.h"
#include "libraries/support/errors.h"
#include "libraries/support/safe_data_stream.h"
#include "libraries/support/xml_document.h"

#include <QCoreApplication>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <array>
#include <cmath>

namespace Core {

namespace {

// Saving and loading both pass this text and the root element name, so the two directions stay
// matched. Files already saved carry the present text, which matters if either is changed.
const char kDocumentType[] = "PelzoEulFextSettings";
const char kComment[] = "PELZO EUL FEXT settings file";
const char kRootElement[] = "eulFextSettings";

// The translation is looked up at each call, so it follows the translator installed at that
// moment, which a constant set at program start could not do.
QString fileTitle() {
  return QCoreApplication::translate("EulFext", "EUL FEXT settings");
}

// The eleven lengths between the THRU port order and the conductivity, in stream order.
template <class Settings>
auto streamLengths(Settings& s) {
  // The element type follows the constness of `s`: encode and the equality get pointers to const,
  // the stream reader gets writable ones. The pointers refer into `s` and are valid only as long
  // as it lives. The count must match the list: too many entries do not compile, while too few
  // leave null pointers at the end that the loops would dereference. Reordering entries changes
  // the binary format.
  return std::array<decltype(&s.thruDutLength_), 11>{
      &s.thruDutLength_,     &s.thruTraceLongWidth_, &s.thruTraceShortWidth_, &s.thruTraceSpacing_,
      &s.eulTraceLongWidth_, &s.eulTraceShortWidth_, &s.eulTraceSpacing_,     &s.eulPpSpacing_,
      &s.prepregHeight_,     &s.coreHeight_,         &s.traceThickness_};
}

}  // namespace

QString calculationSourceName(CalculationSource source) {
  switch (source) {
    case CalculationSource::Dut:
      return QStringLiteral("dut");
    case CalculationSource::DutAndFixtures:
      return QStringLiteral("dutAndFixtures");
  }
  // Reached only by a value outside the enumeration. Written to XML it becomes an empty attribute,
  // which parseCalculationSource reads back as `Dut`.
  return QString();
}

CalculationSource parseCalculationSource(const QString& text) {
  return text == QLatin1String("dutAndFixtures") ? CalculationSource::DutAndFixtures
                                                 : CalculationSource::Dut;
}

// ---- EulFextSettings ---------------------------------------------------------------------

SafeDataStream& EulFextSettings::encode(SafeDataStream& stream) const {
  // The version goes first so that a reader can refuse another layout before it touches a field.
  // `encodedSize` returns a constant for this record, so a field added here needs `kEncodedSize`
  // changed as well.
  stream << kVersion << thruIsDifferential_ << thruCalcSource_ << thruPortOrder_;
  for (const LengthValue* length : streamLengths(*this)) stream << *length;
  stream << copperConductivity_ << eulIsDifferential_ << eulCalcSource_ << eulPortOrder_
         << eulLength_ << eulRiseTime_ << eulWindowWidth_;
  return stream;
}

SafeDataStream& EulFextSettings::unserialize(SafeDataStream& stream) {
  static const char* const kFunction = "Core::EulFextSettings::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  // `kVersion` is passed for both limits, so raising it alone would make records stored with the
  // former version unreadable.
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  // The enumerations are read through integers of the width of `CalculationSource`, and held back
  // until the state of the stream is known.
  qint32 thru_source = 0;
  qint32 thru_order = 0;
  qint32 eul_source = 0;
  qint32 eul_order = 0;
  stream >> thruIsDifferential_ >> thru_source >> thru_order;
  for (LengthValue* length : streamLengths(*this)) stream >> *length;
  stream >> copperConductivity_ >> eulIsDifferential_ >> eul_source >> eul_order >> eulLength_ >>
      eulRiseTime_ >> eulWindowWidth_;
  // A stream that ends early can already have changed the booleans and quantities above, so a
  // caller must check the stream before using the record.
  if (stream.ok()) {
    thruCalcSource_ = static_cast<CalculationSource>(thru_source);
    thruPortOrder_ = static_cast<PortOrder>(thru_order);
    eulCalcSource_ = static_cast<CalculationSource>(eul_source);
    eulPortOrder_ = static_cast<PortOrder>(eul_order);
  }
  return stream;
}

void EulFextSettings::serialize(QXmlStreamWriter& xml) const {
  using namespace MaterialXml;
  xml.writeStartElement(QString::fromLatin1(kRootElement));
  xml.writeAttribute(QStringLiteral("version"), QString::number(kVersion));
  // Each attribute name must be spelled exactly as in the XML reader below, since a name not found
  // there reads as a missing value and not as an error. Attributes can be written only while the
  // start element is still open, before any content.
  writeBool(xml, QStringLiteral("thruIsDifferential"), thruIsDifferential_);
  xml.writeAttribute(QStringLiteral("thruCalcSource"), calculationSourceName(thruCalcSource_));
  xml.writeAttribute(QStringLiteral("thruPortOrder"),
                     PortNetwork::getPortOrderName(thruPortOrder_));
  writeLength(xml, QStringLiteral("thruDutLength"), thruDutLength_);
  writeLength(xml, QStringLiteral("thruTraceLongWidth"), thruTraceLongWidth_);
  writeLength(xml, QStringLiteral("thruTraceShortWidth"), thruTraceShortWidth_);
  writeLength(xml, QStringLiteral("thruTraceSpacing"), thruTraceSpacing_);
  writeLength(xml, QStringLiteral("eulTraceLongWidth"), eulTraceLongWidth_);
  writeLength(xml, QStringLiteral("eulTraceShortWidth"), eulTraceShortWidth_);
  writeLength(xml, QStringLiteral("eulTraceSpacing"), eulTraceSpacing_);
  writeLength(xml, QStringLiteral("eulPpSpacing"), eulPpSpacing_);
  writeLength(xml, QStringLiteral("prepregHeight"), prepregHeight_);
  writeLength(xml, QStringLiteral("coreHeight"), coreHeight_);
  writeLength(xml, QStringLiteral("traceThickness"), traceThickness_);
  writeNumber(xml, QStringLiteral("copperConductivity"), copperConductivity_);
  writeBool(xml, QStringLiteral("eulIsDifferential"), eulIsDifferential_);
  xml.writeAttribute(QStringLiteral("eulCalcSource"), calculationSourceName(eulCalcSource_));
  xml.writeAttribute(QStringLiteral("eulPortOrder"), PortNetwork::getPortOrderName(eulPortOrder_));
  writeLength(xml, QStringLiteral("eulLength"), eulLength_);
  writeTime(xml, QStringLiteral("eulRiseTime"), eulRiseTime_);
  writeTime(xml, QStringLiteral("eulWindowWidth"), eulWindowWidth_);
  xml.writeEndElement();
}

void EulFextSettings::unserialize(QXmlStreamReader& xml) {
  using namespace MaterialXml;
  PELZO_SOFT_ASSERT(xml.name() == QLatin1String(kRootElement));
  const QXmlStreamAttributes a = xml.attributes();
  // The earlier name of the de-embedded source is still read.
  const auto source = [&a](const QString& name) {
    // The earlier name is accepted here only, not in parseCalculationSource. Since the writer
    // knows just the present names, loading and saving an old file replaces "twoLineStructure"
    // with "dutAndFixtures".
    const QString text = a.value(name).toString();
    return text == QLatin1String("twoLineStructure") ? CalculationSource::DutAndFixtures
                                                     : parseCalculationSource(text);
  };
  const auto order = [&a](const QString& name) {
    // The second argument is the order taken when the text is missing.
    return static_cast<PortOrder>(
        PortNetwork::parsePortOrderName(a.value(name).toString(), PortNetwork::PortOrderOddEven));
  };
  thruIsDifferential_ = readBool(a, QStringLiteral("thruIsDifferential"));
  thruCalcSource_ = source(QStringLiteral("thruCalcSource"));
  thruPortOrder_ = order(QStringLiteral("thruPortOrder"));
  // The last argument is the unit assumed when the file gives none: inches for the two line
  // lengths, mils for trace geometry and stack-up. The member defaults do not survive a missing
  // attribute: without "thruDutLength" the field becomes 0 in, not the 10 in of a new object.
  thruDutLength_ = readLength(a, QStringLiteral("thruDutLength"), LengthIn);
  thruTraceLongWidth_ = readLength(a, QStringLiteral("thruTraceLongWidth"), LengthMil);
  thruTraceShortWidth_ = readLength(a, QStringLiteral("thruTraceShortWidth"), LengthMil);
  thruTraceSpacing_ = readLength(a, QStringLiteral("thruTraceSpacing"), LengthMil);
  eulTraceLongWidth_ = readLength(a, QStringLiteral("eulTraceLongWidth"), LengthMil);
  eulTraceShortWidth_ = readLength(a, QStringLiteral("eulTraceShortWidth"), LengthMil);
  eulTraceSpacing_ = readLength(a, QStringLiteral("eulTraceSpacing"), LengthMil);
  eulPpSpacing_ = readLength(a, QStringLiteral("eulPpSpacing"), LengthMil);
  prepregHeight_ = readLength(a, QStringLiteral("prepregHeight"), LengthMil);
  coreHeight_ = readLength(a, QStringLiteral("coreHeight"), LengthMil);
  traceThickness_ = readLength(a, QStringLiteral("traceThickness"), LengthMil);
  copperConductivity_ = readNumber(a, QStringLiteral("copperConductivity"));
  eulIsDifferential_ = readBool(a, QStringLiteral("eulIsDifferential"));
  eulCalcSource_ = source(QStringLiteral("eulCalcSource"));
  eulPortOrder_ = order(QStringLiteral("eulPortOrder"));
  eulLength_ = readLength(a, QStringLiteral("eulLength"), LengthIn);
  eulRiseTime_ = readTime(a, QStringLiteral("eulRiseTime"), TimePs);
  eulWindowWidth_ = readTime(a, QStringLiteral("eulWindowWidth"), TimeNs);
  // The check runs after all fields are assigned, so a refused number such as "nan" leaves this
  // object already overwritten; loadEulFextSettingsFile shields its caller from that with a copy.
  // A new numeric attribute must be added to this list, or a non-finite value in it goes
  // unreported. Zero and negative numbers pass.
  refuseXmlNumbersNotValid(
      xml, a,
      {"thruDutLength", "thruTraceLongWidth", "thruTraceShortWidth", "thruTraceSpacing",
       "eulTraceLongWidth", "eulTraceShortWidth", "eulTraceSpacing", "eulPpSpacing",
       "prepregHeight", "coreHeight", "traceThickness", "copperConductivity", "eulLength",
       "eulRiseTime", "eulWindowWidth"},
      XmlNumbers::FiniteOnly);
  // Moves the reader past the end of the element, as its caller expects, whatever children the
  // element may hold.
  xml.skipCurrentElement();
}

QString EulFextSettings::saveToXmlFile(const QString& file_name) const {
  return xmlSaveDocumentToFile(
      file_name, [this](QXmlStreamWriter& xml) { serialize(xml); }, kDocumentType, kComment);
}

bool EulFextSettings::operator==(const EulFextSettings& o) const {
  using MaterialRecords::sameQuantity;
  // Both arrays have the same order, so index i is the same field on each side. The loop covers
  // eleven lengths; the EUL length and the two times are compared by name below.
  const auto mine = streamLengths(*this);
  const auto theirs = streamLengths(o);
  for (size_t i = 0; i < mine.size(); ++i)
    if (!sameQuantity(*mine[i], *theirs[i]))
      return false;
  // The conductivity is compared exactly, without a tolerance, so a NaN there makes a record
  // unequal even to itself.
  return thruIsDifferential_ == o.thruIsDifferential_ && thruCalcSource_ == o.thruCalcSource_ &&
         thruPortOrder_ == o.thruPortOrder_ && copperConductivity_ == o.copperConductivity_ &&
         eulIsDifferential_ == o.eulIsDifferential_ && eulCalcSource_ == o.eulCalcSource_ &&
         eulPortOrder_ == o.eulPortOrder_ && sameQuantity(eulLength_, o.eulLength_) &&
         sameQuantity(eulRiseTime_, o.eulRiseTime_) &&
         sameQuantity(eulWindowWidth_, o.eulWindowWidth_);
}

QString loadEulFextSettingsFile(EulFextSettings& settings, const QString& file_name) {
  // Read into a copy, so that a file that fails halfway changes nothing.
  EulFextSettings read = settings;
  const QString error = xmlLoadDocumentFromFile(
      file_name, [&read](QXmlStreamReader& xml) { read.unserialize(xml); }, kDocumentType,
      kRootElement, fileTitle());
  if (error.isEmpty())
    settings = read;
  return error;
}

// ---- EulFextResult -----------------------------------------------------------------------

SafeDataStream& EulFextResult::encode(SafeDataStream& stream) const {
  stream << kVersion << dkPrepregVector_ << dkCoreVector_ << dfVector_ << dkPrepregAt1GHz_
         << dkCoreAt1GHz_ << dfAt1GHz_;
  // The level sits between the 1 GHz values and the curves, and takes 8 bytes less when absent.
  // The reader must call the matching helper at this same place, or everything after it would be
  // misread.
  MaterialRecords::writeOptionalNumber(stream, roughnessLevel_);
  stream << fextTimeNs_ << measuredFextMv_ << simulatedFextMv_ << smoothTabData_ << roughTabData_;
  return stream;
}

SafeDataStream& EulFextResult::unserialize(SafeDataStream& stream) {
  static const char* const kFunction = "Core::EulFextResult::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  // There is no final status check: if the stream fails partway, earlier parts are already
  // replaced, and the caller has to look at the returned stream.
  stream >> dkPrepregVector_ >> dkCoreVector_ >> dfVector_ >> dkPrepregAt1GHz_ >> dkCoreAt1GHz_ >>
      dfAt1GHz_;
  MaterialRecords::readOptionalNumber(stream, roughnessLevel_);
  stream >> fextTimeNs_ >> measuredFextMv_ >> simulatedFextMv_ >> smoothTabData_ >> roughTabData_;
  return stream;
}

qint64 EulFextResult::encodedSize() const {
  const size_t elements = dkPrepregVector_.size() + dkCoreVector_.size() + dfVector_.size() +
                          fextTimeNs_.size() + measuredFextMv_.size() + simulatedFextMv_.size();
  // The fixed part counts a roughness level as present, so its 8 bytes come off when it is absent.
  // With two values in each Dk and Df vector, no FEXT points, no level and empty tables, the size
  // is 101 + 8 * 6 - 8 = 141. This must stay in step with encode.
  return 101 + 8 * static_cast<qint64>(elements) - (roughnessLevel_ ? 0 : 8) +
         smoothTabData_.size() + roughTabData_.size();
}

bool EulFextResult::operator==(const EulFextResult& o) const {
  // All numbers are compared exactly. An absent roughness level equals another absent one but
  // differs from a level of 0, although `roughnessLevelOrZero` gives 0 for both.
  return dkPrepregVector_ == o.dkPrepregVector_ && dkCoreVector_ == o.dkCoreVector_ &&
         dfVector_ == o.dfVector_ && dkPrepregAt1GHz_ == o.dkPrepregAt1GHz_ &&
         dkCoreAt1GHz_ == o.dkCoreAt1GHz_ && dfAt1GHz_ == o.dfAt1GHz_ &&
         roughnessLevel_ == o.roughnessLevel_ && fextTimeNs_ == o.fextTimeNs_ &&
         measuredFextMv_ == o.measuredFextMv_ && simulatedFextMv_ == o.simulatedFextMv_ &&
         smoothTabData_ == o.smoothTabData_ && roughTabData_ == o.roughTabData_;
}

// ---- Deck numbers and the roughness level --------------------------------------------------

QString formatImlcDeckNumber(double value) {
  // The general format turns to an exponent from 1e6 upward and below 1e-4, and pads the exponent
  // to two digits: 1000000 gives "1e+06", which the next step makes "1e+6". Exponents such as
  // "e+12" or "e+100" have no leading zero and stay as they are.
  QString text = QString::number(value, 'g', 6);
  text.replace(QLatin1String("e+0"), QLatin1String("e+"), Qt::CaseInsensitive);
  text.replace(QLatin1String("e0"), QLatin1String("e+"), Qt::CaseInsensitive);
  text.replace(QLatin1String("e-0"), QLatin1String("e-"), Qt::CaseInsensitive);
  return text;
}

// A straight line from level to count: level 1 gives 3.222 + 46.778 = 50, and level -14.5 gives
// -46.719 + 46.778 = 0.059. Levels below about -14.52 would give a negative count.
double roughnessLevelToSphereCount(double level) {
  return level * 3.222 + 46.778;
}

double sphereCountToRoughnessLevel(double count) {
  // Multiplying by 100 before rounding and dividing after it keeps two decimals. A round trip is
  // therefore exact only to that precision: level 1.234 gives a count of 50.753948, which comes
  // back as 1.23.
  return std::round((count - 46.778) / 3.222 * 100.0) / 100.0;
}

}  // namespace Core
