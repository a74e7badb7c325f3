/*
 * Converts materials and their frequency-dependent parameters to and from XML. A load runs from
 * loadMaterialFile through unserializeDocument, which checks the document type, to unserialize,
 * which fills the material and hands the epsilon and mu elements to the parameter reader. A
 * material may refer to another file, in which case unserialize calls loadMaterialFile again with
 * a higher nesting level. Failures are raised on the XML reader and come back as a text, which the
 * referring document raises in turn. Both wrapper classes change the object they are given, and
 * each element reader that succeeds leaves the XML reader on the end tag of its element.
 */
#include "core/material_ext/material_ext.h"

#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support/units.h"
#include "libraries/support/xml_document.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Compared exactly, case included, with the document type of a file. Changing it makes files
// written with this name unreadable.
const char kDocumentType[] = "PelzoMaterial";

// Gives the free functions here the same translation context as the class.
QString tr(const char* text) {
  return QCoreApplication::translate("MaterialExt", text);
}

QString number(double value) {
  return numberToRoundTripString(value);
}

// An absent attribute and text that is not a number both give 0 without an error, so callers
// cannot tell them from a written 0.
double doubleAttribute(const QXmlStreamReader& xml, const char* name) {
  return xml.attributes().value(QLatin1String(name)).toDouble();
}

QString textAttribute(const QXmlStreamReader& xml, const char* name) {
  return xml.attributes().value(QLatin1String(name)).toString();
}

// PelzoMaterial keeps its texts as std::string, and toStdString encodes them as UTF-8.
std::string utf8Attribute(const QXmlStreamReader& xml, const char* name) {
  return textAttribute(xml, name).toStdString();
}

// The value stays in the unit the file names, without conversion. Hz is the fallback for the unit.
FrequencyValue frequencyAttributes(const QXmlStreamReader& xml, const char* value_name,
                                   const char* unit_name) {
  FrequencyValue frequency;
  frequency.value = doubleAttribute(xml, value_name);
  frequency.unit = static_cast<FrequencyUnit>(
      EnumBase<Frequency>::fromStorableName(textAttribute(xml, unit_name), FrequencyHz));
  return frequency;
}

// Counterpart of frequencyAttributes, so both must be given the same pair of attribute names.
void writeFrequencyAttributes(QXmlStreamWriter& xml, const char* value_name, const char* unit_name,
                              const FrequencyValue& frequency) {
  xml.writeAttribute(QLatin1String(value_name), number(frequency.value));
  xml.writeAttribute(QLatin1String(unit_name),
                     EnumBase<Frequency>::getStorableName(frequency.unit));
}

// The colour text when it names a colour, else the type's default colour.
std::string colorOrDefault(const QString& text, qint32 type) {
  // A valid text is returned as written and not normalised. The type matters only for the
  // fallback, so callers must settle it first.
  if (colorFromRgbaString(text).isValid())
    return text.toStdString();
  switch (type) {
    case PelzoMaterial::Pec:
      return "#CCCCCC";
    case PelzoMaterial::Metal:
      return "#FFFF00";
    default:
      return "#A7D7DB";
  }
}

// "pec" 0, "metal" 1, anything else 2 (dielectric).
qint32 parseMaterialType(const QString& text) {
  // The comparison is case-sensitive, so "PEC" would give a dielectric.
  if (text == QLatin1String("pec"))
    return PelzoMaterial::Pec;
  if (text == QLatin1String("metal"))
    return PelzoMaterial::Metal;
  return PelzoMaterial::Dielectric;
}

// The integer before the first "." ("1.7" gives 1); 0 when there is none.
int majorVersion(const QString& text) {
  return text.section(QLatin1Char('.'), 0, 0).toInt();
}

}  // namespace

// ---- Parameter values -----------------------------------------------------------------------

void MaterialParameterValueExt::serialize(QXmlStreamWriter& xml,
                                          const QString& element_name) const {
  // QXmlStreamWriter attaches attributes to the tag opened last, so in every branch the attributes
  // of this element must be written before any child element.
  xml.writeStartElement(element_name);
  xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
  xml.writeAttribute(QStringLiteral("type"), materialValueKindName(value_.kind));
  switch (value_.kind) {
    case PelzoMaterialParameterValue::Constant:
      xml.writeAttribute(QStringLiteral("value"), number(value_.value));
      xml.writeAttribute(QStringLiteral("tanDelta"), number(value_.tanDelta));
      break;
    case PelzoMaterialParameterValue::Debye:
      xml.writeAttribute(QStringLiteral("infValue"), number(value_.infValue));
      for (const PelzoMaterialDebyeEntry& pole : value_.debyeEntries) {
        // The next two attributes belong to this pole element. The writer closes it by itself when
        // the next pole or the end tag follows.
        xml.writeEmptyElement(QStringLiteral("debyeEntry"));
        xml.writeAttribute(QStringLiteral("staticValue"), number(pole.staticValue));
        xml.writeAttribute(QStringLiteral("relaxationTime"), number(pole.relaxationTime));
      }
      break;
    case PelzoMaterialParameterValue::Tabulated: {
      xml.writeAttribute(QStringLiteral("interpolation"),
                         EnumBase<Interpolation>::getStorableName(value_.interpolation));
      // The table has one unit for all rows, taken from the first point, or Hz when there are no
      // points. The other points are converted: 1 GHz followed by 500 MHz is written as 1 and 0.5
      // under GHz.
      const FrequencyUnit unit = value_.tabulatedEntries.empty()
                                     ? FrequencyHz
                                     : value_.tabulatedEntries.front().frequency.unit;
      xml.writeAttribute(QStringLiteral("freqUnit"), EnumBase<Frequency>::getStorableName(unit));
      QString text;
      for (const PelzoMaterialTabulatedEntry& point : value_.tabulatedEntries) {
        // One point per line as frequency, real part and imaginary part. The reader relies on
        // exactly these commas and line breaks.
        text += number(point.frequency.valueIn(unit)) + QLatin1Char(',') + number(point.realPart) +
                QLatin1Char(',') + number(point.imaginaryPart) + QLatin1Char('\n');
      }
      xml.writeTextElement(QStringLiteral("inlineData"), text);
      break;
    }
    case PelzoMaterialParameterValue::Djordjevich: {
      const bool analytical = value_.djordjevichType == PelzoMaterialParameterValue::Analytical;
      xml.writeAttribute(
          QStringLiteral("djordjevichType"),
          analytical ? QStringLiteral("analytical") : QStringLiteral("singleFrequency"));
      // The band limits belong to both forms. Of the remaining parameters, only those of the
      // active form are written, so values held for the other form do not survive a save and load.
      writeFrequencyAttributes(xml, "djordjevichLowerFreq", "djordjevichLowerFreqUnit",
                               value_.djordjevichLowerFreq);
      writeFrequencyAttributes(xml, "djordjevichUpperFreq", "djordjevichUpperFreqUnit",
                               value_.djordjevichUpperFreq);
      if (analytical) {
        xml.writeAttribute(QStringLiteral("djordjevichValueInf"),
                           number(value_.djordjevichValueInf));
        xml.writeAttribute(QStringLiteral("djordjevichValueStatic"),
                           number(value_.djordjevichValueStatic));
      } else {
        writeFrequencyAttributes(xml, "djordjevichFreq", "djordjevichFreqUnit",
                                 value_.djordjevichFreq);
        xml.writeAttribute(QStringLiteral("djordjevichDk"), number(value_.djordjevichDk));
        xml.writeAttribute(QStringLiteral("djordjevichDf"), number(value_.djordjevichDf));
      }
      break;
    }
    // Other kinds leave an element with just its version and type.
    default:
      break;
  }
  xml.writeEndElement();
}

// Expects the reader on the start tag. Fields that the kind does not use keep the values they had.
// Attributes are read before the reader moves on, because afterwards they are no longer the
// current ones.
void MaterialParameterValueExt::unserialize(QXmlStreamReader& xml) {
  const QString prefix = QString::fromUtf8(PELZO_FUNCTION_PREFIX);
  value_.kind = parseMaterialValueKind(textAttribute(xml, "type"));
  switch (value_.kind) {
    case PelzoMaterialParameterValue::Constant:
      value_.value = doubleAttribute(xml, "value");
      value_.tanDelta = doubleAttribute(xml, "tanDelta");
      // Moves to the end tag past any children, so that the caller's loop continues with the next
      // sibling.
      xml.skipCurrentElement();
      break;
    case PelzoMaterialParameterValue::Debye: {
      value_.infValue = doubleAttribute(xml, "infValue");
      std::vector<PelzoMaterialDebyeEntry> poles;
      // The loop ends on the end tag of the parameter element, so this branch needs no skip of its
      // own after it.
      while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("debyeEntry")) {
          poles.push_back(
              {doubleAttribute(xml, "staticValue"), doubleAttribute(xml, "relaxationTime")});
        } else {
          logUnknownXmlElement(prefix, xml);
        }
        xml.skipCurrentElement();
      }
      // A Debye value always has at least one pole after reading; without any in the file it gets
      // a default one.
      if (poles.empty())
        poles.push_back(PelzoMaterialDebyeEntry());
      // poleCount must match the list, and it is taken before the move empties `poles`.
      value_.poleCount = qint32(poles.size());
      value_.debyeEntries = std::move(poles);
      break;
    }
    case PelzoMaterialParameterValue::Tabulated: {
      // Unit and interpolation are attributes of the outer element, so they must be read before
      // the loop advances to inlineData.
      const FrequencyUnit unit = static_cast<FrequencyUnit>(
          EnumBase<Frequency>::fromStorableName(textAttribute(xml, "freqUnit"), FrequencyHz));
      const qint32 interpolation =
          EnumBase<Interpolation>::fromStorableName(textAttribute(xml, "interpolation"), 0);
      std::vector<PelzoMaterialTabulatedEntry> points;
      // Splitting at either character makes an empty piece between the two of a "\r\n" pair, which
      // SkipEmptyParts drops. The static keeps the pattern compiled once.
      static const QRegularExpression kLineBreaks(QStringLiteral("[\n\r]"));
      while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("inlineData")) {
          logUnknownXmlElement(prefix, xml);
          xml.skipCurrentElement();
          continue;
        }
        // readElementText itself stops on the end tag of inlineData, so this branch must not skip
        // the element again.
        const QStringList lines = xml.readElementText(QXmlStreamReader::SkipChildElements)
                                      .split(kLineBreaks, Qt::SkipEmptyParts);
        for (const QString& line : lines) {
          const QStringList fields = line.trimmed().split(QLatin1Char(','));
          // A missing field counts as 0: the line "2,3.9" gives frequency 2, real part 3.9 and
          // imaginary part 0. Fields after the third are ignored.
          auto field = [&fields](int i) { return i < fields.size() ? fields[i].toDouble() : 0.0; };
          PelzoMaterialTabulatedEntry point;
          point.frequency = FrequencyValue{field(0), unit};
          point.realPart = field(1);
          point.imaginaryPart = field(2);
          // Rows from several inlineData elements end up in one list, in document order.
          points.push_back(point);
        }
      }
      value_.tabulatedEntries = std::move(points);
      value_.interpolation = interpolation;
      break;
    }
    case PelzoMaterialParameterValue::Djordjevich:
      value_.djordjevichLowerFreq =
          frequencyAttributes(xml, "djordjevichLowerFreq", "djordjevichLowerFreqUnit");
      value_.djordjevichUpperFreq =
          frequencyAttributes(xml, "djordjevichUpperFreq", "djordjevichUpperFreqUnit");
      // Mirrors the writer: any text other than "analytical", or none, selects the
      // single-frequency form.
      if (textAttribute(xml, "djordjevichType") == QLatin1String("analytical")) {
        value_.djordjevichType = PelzoMaterialParameterValue::Analytical;
        value_.djordjevichValueInf = doubleAttribute(xml, "djordjevichValueInf");
        value_.djordjevichValueStatic = doubleAttribute(xml, "djordjevichValueStatic");
      } else {
        value_.djordjevichType = PelzoMaterialParameterValue::SingleFrequency;
        value_.djordjevichFreq = frequencyAttributes(xml, "djordjevichFreq", "djordjevichFreqUnit");
        value_.djordjevichDk = doubleAttribute(xml, "djordjevichDk");
        value_.djordjevichDf = doubleAttribute(xml, "djordjevichDf");
      }
      xml.skipCurrentElement();
      break;
    default:
      // Even an unhandled kind must consume its element, or the caller would go on inside it.
      xml.skipCurrentElement();
      break;
  }
}

// ---- Materials ------------------------------------------------------------------------------

void MaterialExt::serialize(QXmlStreamWriter& xml, const MaterialWriteOptions& options) const {
  // Writes one of three forms: a library reference with the name, a file reference with the path,
  // or the full material. The references carry no properties, so those have to come from the
  // library or the file.
  xml.writeStartElement(QStringLiteral("material"));
  xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
  // Called in all three forms, and in the full form before the epsilon and mu children, since
  // attributes cannot follow a child element. The caller's keys must not repeat a name written
  // here, because duplicate attributes make XML ill-formed.
  auto writeExtraAttributes = [&] {
    for (auto it = options.extraAttributes.cbegin(); it != options.extraAttributes.cend(); ++it)
      xml.writeAttribute(it.key(), it.value());
  };
  if (options.mode == MaterialWriteOptions::LibraryReference) {
    xml.writeAttribute(QStringLiteral("name"), QString::fromStdString(material_.name));
    xml.writeAttribute(QStringLiteral("fromLibrary"), QStringLiteral("1"));
    writeExtraAttributes();
    xml.writeEndElement();
    return;
  }
  if (options.mode == MaterialWriteOptions::FileReference) {
    // The path is written as given. When read back, a relative one is resolved against the base
    // folder passed to unserialize.
    xml.writeAttribute(QStringLiteral("fromFile"), options.filePath);
    writeExtraAttributes();
    xml.writeEndElement();
    return;
  }
  xml.writeAttribute(QStringLiteral("type"), materialTypeName(material_.type));
  xml.writeAttribute(QStringLiteral("name"), QString::fromStdString(material_.name));
  xml.writeAttribute(QStringLiteral("color"), QString::fromStdString(material_.color));
  writeExtraAttributes();
  // A metal gets sigma and mu, a dielectric gets epsilon as well, and a PEC gets none of them.
  if (material_.type == PelzoMaterial::Metal || material_.type == PelzoMaterial::Dielectric) {
    xml.writeAttribute(QStringLiteral("sigma"), number(material_.sigma));
    if (material_.type == PelzoMaterial::Dielectric)
      MaterialParameterValueExt(material_.epsilon).serialize(xml, QStringLiteral("epsilon"));
    MaterialParameterValueExt(material_.mu).serialize(xml, QStringLiteral("mu"));
  }
  xml.writeEndElement();
}

// The checks run in a fixed order: nesting depth, old format, file reference, library reference,
// and then the full form. A file reference therefore wins over fromLibrary when both are present.
void MaterialExt::unserialize(QXmlStreamReader& xml, const QString& base_folder,
                              int nesting_level) {
  PELZO_SOFT_ASSERT(xml.name() == QStringLiteral("material"));
  // Each file reference adds one level, so a file that refers to itself, directly or through
  // others, ends here and does not recurse without bound. A level equal to the maximum still
  // loads.
  if (nesting_level > kMaterialMaxNestingLevel) {
    xml.raiseError(tr("Error loading material: %1").arg(tr("Nesting level too deep.")));
    return;
  }
  // An element without a version also gives 0 and takes the old format, which knows neither file
  // nor library references.
  if (majorVersion(textAttribute(xml, "version")) == 0) {
    unserializeVersion0(xml);
    return;
  }
  QString file = textAttribute(xml, "fromFile");
  if (!file.isEmpty()) {
    // Opening the file the document names is the point of the reference, so an absolute path
    // or one with ".." is followed as written; the file read stays bounded and regular.
    if (QFileInfo(file).isRelative())
      file = base_folder + QLatin1Char('/') + file;
    // The nested load uses the folder of the referenced file for references inside it, not
    // `base_folder`. Its error text is raised on this reader, so a failure deep in a chain also
    // stops the outer documents.
    const QString error = loadMaterialFile(material_, file, nesting_level + 1);
    if (!error.isEmpty()) {
      xml.raiseError(tr("Error loading external material file: %1").arg(error));
      return;
    }
    xml.skipCurrentElement();
    return;
  }
  // Takes over just the name and sets the flag; the remaining properties keep their earlier
  // values. The attribute is read as an integer, so "true" converts to 0 and does not count as a
  // reference.
  if (textAttribute(xml, "fromLibrary").toInt() != 0) {
    material_.name = utf8Attribute(xml, "name");
    material_.fromLibrary = true;
    xml.skipCurrentElement();
    return;
  }
  material_.type = parseMaterialType(textAttribute(xml, "type"));
  material_.name = utf8Attribute(xml, "name");
  // Must come after the type, which decides the default colour.
  material_.color = colorOrDefault(textAttribute(xml, "color"), material_.type);
  if (material_.type == PelzoMaterial::Metal || material_.type == PelzoMaterial::Dielectric)
    material_.sigma = doubleAttribute(xml, "sigma");
  const QString prefix = QString::fromUtf8(PELZO_FUNCTION_PREFIX);
  while (xml.readNextStartElement()) {
    const bool is_epsilon = xml.name() == QLatin1String("epsilon");
    if (is_epsilon || xml.name() == QLatin1String("mu")) {
      // Works on a copy that starts from the current parameter, so fields the new kind does not
      // read carry over. When an element occurs twice, the values read last win.
      PelzoMaterialParameterValue value = is_epsilon ? material_.epsilon : material_.mu;
      MaterialParameterValueExt(value).unserialize(xml);
      (is_epsilon ? material_.epsilon : material_.mu) = std::move(value);
    } else {
      logUnknownXmlElement(prefix, xml);
      xml.skipCurrentElement();
    }
  }
  // Runs last, when all attributes and child elements have been taken in.
  material_.fixInvalidValues();
}

// Reads the old format, where every property is an attribute of the material element itself and
// any children are skipped.
void MaterialExt::unserializeVersion0(QXmlStreamReader& xml) {
  const QString type = textAttribute(xml, "type");
  // A fresh value used to reset a parameter first, so nothing from an earlier kind remains in
  // fields the old format does not set.
  PelzoMaterialParameterValue defaults;
  if (type == QLatin1String("pec")) {
    material_.type = PelzoMaterial::Pec;
  } else if (type == QLatin1String("metal")) {
    material_.type = PelzoMaterial::Metal;
  } else {
    material_.type = PelzoMaterial::Dielectric;
  }
  material_.name = utf8Attribute(xml, "name");
  material_.color = colorOrDefault(textAttribute(xml, "color"), material_.type);
  // This type name fell through to Dielectric above; the flag keeps the one-pole Debye form apart
  // from the constant one.
  const bool debye = type == QLatin1String("dielectricDebye1");
  if (material_.type != PelzoMaterial::Pec)
    material_.sigma = doubleAttribute(xml, "sigma");
  const bool reads_mu = material_.type == PelzoMaterial::Metal || debye;
  // Without a mu attribute, a metal or Debye material keeps the permeability it already has. A
  // constant dielectric does not read the attribute and is set to 1 further down.
  if (reads_mu && xml.attributes().hasAttribute(QStringLiteral("mu"))) {
    material_.mu = defaults;
    material_.mu.kind = PelzoMaterialParameterValue::Constant;
    material_.mu.value = doubleAttribute(xml, "mu");
    material_.mu.tanDelta = 0.0;
  }
  if (material_.type == PelzoMaterial::Dielectric) {
    material_.epsilon = defaults;
    if (debye) {
      material_.epsilon.kind = PelzoMaterialParameterValue::Debye;
      material_.epsilon.infValue = doubleAttribute(xml, "epsilonInf");
      // Keeps the count equal to the single entry assigned next.
      material_.epsilon.poleCount = 1;
      material_.epsilon.debyeEntries = {
          {doubleAttribute(xml, "epsilonStatic"), doubleAttribute(xml, "relaxationTime")}};
    } else {
      material_.epsilon.kind = PelzoMaterialParameterValue::Constant;
      material_.epsilon.value = doubleAttribute(xml, "epsilon");
      material_.epsilon.tanDelta = doubleAttribute(xml, "tanDelta");
      // The constant form never had a permeability of its own.
      material_.mu = defaults;
      material_.mu.kind = PelzoMaterialParameterValue::Constant;
      material_.mu.value = 1.0;
      material_.mu.tanDelta = 0.0;
    }
  }
  xml.skipCurrentElement();
  material_.fixInvalidValues();
}

// Reads a whole document: first the document type, then the root element. `base_folder` and
// `nesting_level` are passed on for file references.
void MaterialExt::unserializeDocument(QXmlStreamReader& xml, const QString& base_folder,
                                      int nesting_level) {
  QString found;
  while (!xml.atEnd()) {
    // The document type precedes the root element in XML, so the search can stop at the first
    // start tag. In that case `found` stays empty and the check below refuses the file.
    if (xml.readNext() == QXmlStreamReader::DTD) {
      found = xml.dtdName().toString();
      break;
    }
    if (xml.tokenType() == QXmlStreamReader::StartElement)
      break;
  }
  if (found != QLatin1String(kDocumentType)) {
    logWarning(QStringLiteral("While loading material file: DTD mismatch, expecting \"%1\", "
                              "found \"%2\".")
                   .arg(QLatin1String(kDocumentType), found));
    // Raising the error on the reader also leads into the block at the end, so a mismatch logs two
    // warnings: one with both type names and one with the position.
    xml.raiseError(tr("The specified file is not a valid material file."));
  } else if (!xml.hasError() && xml.readNextStartElement() &&
             xml.name() == QLatin1String("material")) {
    unserialize(xml, base_folder, nesting_level);
  }
  // Collects every failure in one place: broken XML, the type mismatch above, and errors raised by
  // unserialize, including those from nested files.
  if (xml.hasError()) {
    logWarning(QStringLiteral("Cannot load material file: %1 (line %2, col %3).")
                   .arg(xml.errorString())
                   .arg(xml.lineNumber())
                   .arg(xml.columnNumber()));
  }
}

// Resolves relative references inside the file against its own absolute folder, not the working
// directory. The returned text is empty on success, which unserialize relies on when it follows a
// reference. The size limit applies to each file of a chain separately, as every one is opened
// through this function.
QString loadMaterialFile(PelzoMaterial& material, const QString& path, int nesting_level) {
  const QString folder = QFileInfo(path).absolutePath();
  return xmlReadFile(
      path,
      [&](QXmlStreamReader& xml) {
        MaterialExt(material).unserializeDocument(xml, folder, nesting_level);
      },
      kMaterialFileMaxMebibytes, tr("Cannot load material file: "));
}
