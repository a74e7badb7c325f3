/*
 * Converts settings values to and from XML attributes, keeping no state of its own. The writers
 * add to the element the stream writer has open, so they must run after its start tag and before
 * any text or child element. Values with a unit send their number through the plain number
 * functions and take the second attribute's name from one shared helper, which keeps both
 * directions in step.
 */
#include "core/material_characterization/material_characterization_xml_p.h"

#include "libraries/support/text_helpers.h"

#include <QXmlStreamAttributes>
#include <QXmlStreamWriter>

namespace Core {
namespace MaterialXml {

namespace {

QString unitName(const QString& name) {
  return name + QStringLiteral("Unit");
}

// Tag picks the enum whose storable names are searched; the result is a plain int, so callers cast
// it back to their own unit type.
template <class Tag>
int readUnit(const QXmlStreamAttributes& attributes, const QString& name, int default_unit) {
  return EnumBase<Tag>::fromStorableName(attributes.value(unitName(name)).toString(), default_unit);
}

}  // namespace

void writeBool(QXmlStreamWriter& xml, const QString& name, bool value) {
  xml.writeAttribute(name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void writeNumber(QXmlStreamWriter& xml, const QString& name, double value) {
  xml.writeAttribute(name, numberToRoundTripString(value));
}

void writeLength(QXmlStreamWriter& xml, const QString& name, const LengthValue& value) {
  writeNumber(xml, name, value.value);
  xml.writeAttribute(unitName(name), EnumBase<Length>::getStorableName(value.unit));
}

void writeTime(QXmlStreamWriter& xml, const QString& name, const TimeValue& value) {
  writeNumber(xml, name, value.value);
  xml.writeAttribute(unitName(name), EnumBase<Time>::getStorableName(value.unit));
}

// The number is not converted to hertz: 20 GHz is stored as 20 beside the name of its unit.
void writeFrequency(QXmlStreamWriter& xml, const QString& name, const FrequencyValue& value) {
  writeNumber(xml, name, value.value);
  xml.writeAttribute(unitName(name), EnumBase<Frequency>::getStorableName(value.unit));
}

bool readBool(const QXmlStreamAttributes& attributes, const QString& name) {
  // Text that is not an integer converts to 0, so "2" reads true but "true" and "1.0" read false.
  return attributes.value(name).toInt() != 0;
}

double readNumber(const QXmlStreamAttributes& attributes, const QString& name) {
  // The conversion uses the C locale whatever the system's: "2.5" reads 2.5, "2,5" reads 0.
  return attributes.value(name).toDouble();
}

LengthValue readLength(const QXmlStreamAttributes& attributes, const QString& name,
                       LengthUnit default_unit) {
  return {readNumber(attributes, name),
          static_cast<LengthUnit>(readUnit<Length>(attributes, name, default_unit))};
}

TimeValue readTime(const QXmlStreamAttributes& attributes, const QString& name,
                   TimeUnit default_unit) {
  return {readNumber(attributes, name),
          static_cast<TimeUnit>(readUnit<Time>(attributes, name, default_unit))};
}

FrequencyValue readFrequency(const QXmlStreamAttributes& attributes, const QString& name,
                             FrequencyUnit default_unit) {
  // Changing the default unit changes what an unrecognized unit means, since the number is not
  // rescaled.
  return {readNumber(attributes, name),
          static_cast<FrequencyUnit>(readUnit<Frequency>(attributes, name, default_unit))};
}

}  // namespace MaterialXml
}  // namespace Core
