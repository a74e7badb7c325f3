#pragma once
// The attribute forms both material settings elements share: booleans as 1 or 0, numbers in
// their round-trip text, a length or time as its number under the name and its unit's storable
// name under the name followed by "Unit". The readers never fail: a missing or malformed number
// reads 0 (refuseXmlNumbersNotValid then refuses the malformed ones), a boolean is true only for a
// nonzero integer, and an unknown unit (compared exactly, case-sensitively) gives the caller's
// default unit with the number kept as written.

#include "libraries/support/units.h"

#include <QString>

class QXmlStreamAttributes;
class QXmlStreamWriter;

namespace Core {
namespace MaterialXml {

void writeBool(QXmlStreamWriter& xml, const QString& name, bool value);
void writeNumber(QXmlStreamWriter& xml, const QString& name, double value);
void writeLength(QXmlStreamWriter& xml, const QString& name, const LengthValue& value);
void writeTime(QXmlStreamWriter& xml, const QString& name, const TimeValue& value);
void writeFrequency(QXmlStreamWriter& xml, const QString& name, const FrequencyValue& value);

bool readBool(const QXmlStreamAttributes& attributes, const QString& name);
double readNumber(const QXmlStreamAttributes& attributes, const QString& name);
LengthValue readLength(const QXmlStreamAttributes& attributes, const QString& name,
                       LengthUnit default_unit);
TimeValue readTime(const QXmlStreamAttributes& attributes, const QString& name,
                   TimeUnit default_unit);
FrequencyValue readFrequency(const QXmlStreamAttributes& attributes, const QString& name,
                             FrequencyUnit default_unit);

}  // namespace MaterialXml
}  // namespace Core
