/*
 * Carries the inputs and outcome of a material extraction between memory, a binary stream and an
 * XML settings element, and turns them into the input text of an outside field solver. The binary
 * form is positional, so each encode and its unserialize must list the fields in the same order.
 * The XML form looks attributes up by name and stores enumerations as text, which the name and
 * parse functions translate. The deck function takes the trace geometry from the settings and the
 * single Dk and Df from the result, so both must be filled before it is called.
 */
#include "core/material_characterization/material_characterization.h"

#include "core/material_characterization/imlc_deck_p.h"
#include "core/material_characterization/material_characterization_common.h"
#include "core/material_characterization/material_characterization_records_p.h"
#include "core/material_characterization/material_characterization_xml_p.h"
#include "libraries/support/errors.h"
#include "libraries/support/safe_data_stream.h"
#include "libraries/support/xml_document.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace Core {

namespace {

// Compares the stored fields with plain ==, without a tolerance, for the result's operator==
// below.
bool sameRlgc(const Mesh::RlgcData& a, const Mesh::RlgcData& b) {
  return a.modified == b.modified && a.secondaryFlag == b.secondaryFlag &&
         a.portCount == b.portCount && a.freq == b.freq && a.rl == b.rl && a.gc == b.gc;
}

}  // namespace

QVector<MaterialCharacterizationAlgorithm> materialCharacterizationAlgorithms() {
  return {MaterialCharacterizationAlgorithm::Standard,
          MaterialCharacterizationAlgorithm::TwoTermDjordjevic};
}

// These texts are stored in settings files. A name changed here must change in the parse function
// too, and files holding the former name would then read as the fallback.
QString materialCharacterizationAlgorithmName(MaterialCharacterizationAlgorithm algorithm) {
  switch (algorithm) {
    case MaterialCharacterizationAlgorithm::Standard:
      return QStringLiteral("standard");
    case MaterialCharacterizationAlgorithm::TwoTermDjordjevic:
      return QStringLiteral("twoTermDjordjevic");
  }
  // Reached only by a value that matches no enumerator.
  return QString();
}

// The match is exact and case-sensitive: "Standard" with a capital gives the fallback.
MaterialCharacterizationAlgorithm parseMaterialCharacterizationAlgorithm(
    const QString& text, MaterialCharacterizationAlgorithm fallback) {
  if (text == QLatin1String("standard"))
    return MaterialCharacterizationAlgorithm::Standard;
  if (text == QLatin1String("twoTermDjordjevic"))
    return MaterialCharacterizationAlgorithm::TwoTermDjordjevic;
  return fallback;
}

QString materialCharacterizationModeName(MaterialCharacterizationMode mode) {
  switch (mode) {
    case MaterialCharacterizationMode::Single:
      return QStringLiteral("single");
    case MaterialCharacterizationMode::Dual:
      return QStringLiteral("dual");
  }
  return QString();
}

// An empty text gives Dual, so a missing "mode" attribute ends at the same value as a newly made
// record.
MaterialCharacterizationMode parseMaterialCharacterizationMode(const QString& text) {
  return text == QLatin1String("single") ? MaterialCharacterizationMode::Single
                                         : MaterialCharacterizationMode::Dual;
}

// ---- MaterialCharacterizationSettings ------------------------------------------------------

SafeDataStream& MaterialCharacterizationSettings::encode(SafeDataStream& stream) const {
  // The order and width of these fields are the format. The version and four enumerations take 20
  // bytes, the three booleans 3, the eight quantities 12 each and the conductivity 8: 20 + 3 + 96
  // + 8 = 127, the constant kEncodedSize. A field added here needs the same place in unserialize,
  // a new kEncodedSize and a new version.
  stream << kVersion << algorithm_ << mode_ << calcSource_ << fixtureAutocorrection_ << portOrder_
         << truncationFreq_ << dutLength_ << inputStackUpEnabled_ << traceIsDifferential_
         << traceShortWidth_ << traceLongWidth_ << traceThickness_ << traceSpacing_ << aboveHeight_
         << belowHeight_ << copperConductivity_;
  return stream;
}

SafeDataStream& MaterialCharacterizationSettings::unserialize(SafeDataStream& stream) {
  static const char* const kFunction = "Core::MaterialCharacterizationSettings::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  // The enumerations pass through local integers, so a record cut short cannot replace the ones
  // held.
  qint32 algorithm = 0;
  qint32 mode = 0;
  qint32 source = 0;
  qint32 order = 0;
  stream >> algorithm >> mode >> source >> fixtureAutocorrection_ >> order >> truncationFreq_ >>
      dutLength_ >> inputStackUpEnabled_ >> traceIsDifferential_ >> traceShortWidth_ >>
      traceLongWidth_ >> traceThickness_ >> traceSpacing_ >> aboveHeight_ >> belowHeight_ >>
      copperConductivity_;
  if (stream.ok()) {
    algorithm_ = static_cast<MaterialCharacterizationAlgorithm>(algorithm);
    mode_ = static_cast<MaterialCharacterizationMode>(mode);
    calcSource_ = static_cast<CalculationSource>(source);
    portOrder_ = static_cast<PortOrder>(order);
  }
  // The stream comes back the same way after success and failure, so a caller learns the outcome
  // only from its status. After a failed read the record may mix new quantities with old
  // enumerations.
  return stream;
}

// The attributes may stand in any order because the reader finds them by name, but all must follow
// the start element directly, before any content is written.
void MaterialCharacterizationSettings::serialize(QXmlStreamWriter& xml) const {
  using namespace MaterialXml;
  xml.writeStartElement(QString::fromLatin1(kMaterialCharacterizationSettingsRootElement));
  // The XML reader below does not look at this number; it recognises the earlier width form by its
  // attribute instead.
  xml.writeAttribute(QStringLiteral("version"), QString::number(kVersion));
  xml.writeAttribute(QStringLiteral("algorithm"),
                     materialCharacterizationAlgorithmName(algorithm_));
  xml.writeAttribute(QStringLiteral("mode"), materialCharacterizationModeName(mode_));
  xml.writeAttribute(QStringLiteral("calcSource"), calculationSourceName(calcSource_));
  writeBool(xml, QStringLiteral("fixtureAutocorrection"), fixtureAutocorrection_);
  xml.writeAttribute(QStringLiteral("portOrder"), PortNetwork::getPortOrderName(portOrder_));
  writeFrequency(xml, QStringLiteral("truncationFreq"), truncationFreq_);
  writeLength(xml, QStringLiteral("dutLength"), dutLength_);
  writeBool(xml, QStringLiteral("inputStackUpEnabled"), inputStackUpEnabled_);
  writeBool(xml, QStringLiteral("traceIsDifferential"), traceIsDifferential_);
  writeLength(xml, QStringLiteral("traceLongWidth"), traceLongWidth_);
  writeLength(xml, QStringLiteral("traceShortWidth"), traceShortWidth_);
  writeLength(xml, QStringLiteral("traceThickness"), traceThickness_);
  writeLength(xml, QStringLiteral("traceSpacing"), traceSpacing_);
  writeLength(xml, QStringLiteral("aboveHeight"), aboveHeight_);
  writeLength(xml, QStringLiteral("belowHeight"), belowHeight_);
  writeNumber(xml, QStringLiteral("copperConductivity"), copperConductivity_);
  xml.writeEndElement();
}

// What a missing attribute gives: "mode" `Dual`, "inputStackUpEnabled" false, the conductivity
// 5.8e7 S/m; "fixtureAutocorrection", "portOrder" and "traceIsDifferential" keep their values;
// the other fields read as the empty text (0, the field's default unit).
void MaterialCharacterizationSettings::unserialize(QXmlStreamReader& xml) {
  using namespace MaterialXml;
  // The caller must already have advanced the reader to the start of this element, since the
  // attributes are taken from the current token.
  PELZO_SOFT_ASSERT(xml.name() == QLatin1String(kMaterialCharacterizationSettingsRootElement));
  const QXmlStreamAttributes a = xml.attributes();
  const auto text = [&a](const char* name) { return a.value(QLatin1String(name)).toString(); };
  const auto has = [&a](const char* name) { return a.hasAttribute(QLatin1String(name)); };

  algorithm_ = parseMaterialCharacterizationAlgorithm(text("algorithm"),
                                                      MaterialCharacterizationAlgorithm::Standard);
  mode_ = parseMaterialCharacterizationMode(text("mode"));
  calcSource_ = parseCalculationSource(text("calcSource"));
  if (has("fixtureAutocorrection"))
    fixtureAutocorrection_ = readBool(a, QStringLiteral("fixtureAutocorrection"));
  if (has("portOrder"))
    portOrder_ = static_cast<PortOrder>(
        PortNetwork::parsePortOrderName(text("portOrder"), PortNetwork::PortOrderOddEven));
  truncationFreq_ = readFrequency(a, QStringLiteral("truncationFreq"), FrequencyGHz);
  dutLength_ = readLength(a, QStringLiteral("dutLength"), LengthIn);
  inputStackUpEnabled_ = readBool(a, QStringLiteral("inputStackUpEnabled"));
  // Without the presence check a missing attribute would read as false and turn a default
  // differential trace into a single-ended one.
  if (has("traceIsDifferential"))
    traceIsDifferential_ = readBool(a, QStringLiteral("traceIsDifferential"));
  // When "traceWidth" is present it wins, and any "traceLongWidth" or "traceShortWidth" beside it
  // is ignored.
  if (has("traceWidth")) {
    // The earlier form: a width and an etch factor, subtracted in the finer of their units.
    const LengthValue width = readLength(a, QStringLiteral("traceWidth"), LengthMil);
    const LengthValue etch = readLength(a, QStringLiteral("etchFactor"), LengthMil);
    // Taking the smaller enumerator as the finer unit relies on LengthUnit being ordered from fine
    // to coarse.
    const LengthUnit common = std::min(width.unit, etch.unit);
    traceLongWidth_ = width;
    // The etch factor counts once for each side of the trace: a width of 10 mil with an etch
    // factor of 0.5 mil gives 10 - 2 * 0.5 = 9 mil. A missing etch factor reads as 0 and leaves
    // both widths equal.
    traceShortWidth_ = {width.valueIn(common) - 2.0 * etch.valueIn(common), common};
  } else {
    traceLongWidth_ = readLength(a, QStringLiteral("traceLongWidth"), LengthMil);
    traceShortWidth_ = readLength(a, QStringLiteral("traceShortWidth"), LengthMil);
  }
  traceThickness_ = readLength(a, QStringLiteral("traceThickness"), LengthMil);
  traceSpacing_ = readLength(a, QStringLiteral("traceSpacing"), LengthMil);
  aboveHeight_ = readLength(a, QStringLiteral("aboveHeight"), LengthMil);
  belowHeight_ = readLength(a, QStringLiteral("belowHeight"), LengthMil);
  // This fallback differs from the 4.7e7 a newly made record starts with, so leaving the attribute
  // out is not the same as keeping the default.
  copperConductivity_ =
      has("copperConductivity") ? readNumber(a, QStringLiteral("copperConductivity")) : 5.8e7;
  // The check runs after the fields were assigned, so a refused number leaves the record already
  // changed and the caller must look at the reader's error. A new numeric attribute has to be
  // added to this list to be checked.
  refuseXmlNumbersNotValid(xml, a,
                           {"truncationFreq", "dutLength", "traceWidth", "etchFactor",
                            "traceLongWidth", "traceShortWidth", "traceThickness", "traceSpacing",
                            "aboveHeight", "belowHeight", "copperConductivity"},
                           XmlNumbers::FiniteOnly);
  // Moves past the end tag, ignoring any child elements, so that the caller can go on with what
  // follows.
  xml.skipCurrentElement();
}

QString MaterialCharacterizationSettings::saveToXmlFile(const QString& file_name) const {
  return xmlSaveDocumentToFile(
      file_name, [this](QXmlStreamWriter& xml) { serialize(xml); },
      kMaterialCharacterizationSettingsDocumentType, kMaterialCharacterizationSettingsComment);
}

// A new field must be added here as well, or records that differ only in it would count as equal.
// The conductivity is compared exactly, so a NaN there makes a record unequal even to itself.
bool MaterialCharacterizationSettings::operator==(const MaterialCharacterizationSettings& o) const {
  using MaterialRecords::sameQuantity;
  return algorithm_ == o.algorithm_ && mode_ == o.mode_ && calcSource_ == o.calcSource_ &&
         fixtureAutocorrection_ == o.fixtureAutocorrection_ && portOrder_ == o.portOrder_ &&
         sameQuantity(truncationFreq_, o.truncationFreq_) &&
         sameQuantity(dutLength_, o.dutLength_) && inputStackUpEnabled_ == o.inputStackUpEnabled_ &&
         traceIsDifferential_ == o.traceIsDifferential_ &&
         sameQuantity(traceLongWidth_, o.traceLongWidth_) &&
         sameQuantity(traceShortWidth_, o.traceShortWidth_) &&
         sameQuantity(traceThickness_, o.traceThickness_) &&
         sameQuantity(traceSpacing_, o.traceSpacing_) &&
         sameQuantity(aboveHeight_, o.aboveHeight_) && sameQuantity(belowHeight_, o.belowHeight_) &&
         copperConductivity_ == o.copperConductivity_;
}

// ---- MaterialCharacterizationResult --------------------------------------------------------

SafeDataStream& MaterialCharacterizationResult::encode(SafeDataStream& stream) const {
  stream << kVersion << dkVector_ << dfVector_ << dk_ << df_ << suggestedCutFreq_;
  MaterialRecords::writeOptionalNumber(stream, roughnessLevel_);
  // The flag is written in both cases, because the reader has no other way to know whether RLGC
  // data follows.
  stream << smoothRlgcData_.has_value();
  if (smoothRlgcData_)
    smoothRlgcData_->encode(stream);
  return stream;
}

SafeDataStream& MaterialCharacterizationResult::unserialize(SafeDataStream& stream) {
  static const char* const kFunction = "Core::MaterialCharacterizationResult::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  stream >> dkVector_ >> dfVector_ >> dk_ >> df_ >> suggestedCutFreq_;
  MaterialRecords::readOptionalNumber(stream, roughnessLevel_);
  // Starts as false, so that a flag which could not be read does not lead to parsing RLGC data.
  bool has_rlgc = false;
  stream >> has_rlgc;
  if (has_rlgc) {
    // Read into a fresh object, so nothing of the RLGC data held before can survive in the new
    // one.
    Mesh::RlgcData rlgc;
    rlgc.unserialize(stream);
    smoothRlgcData_ = std::move(rlgc);
  } else {
    smoothRlgcData_.reset();
  }
  return stream;
}

// Must follow encode byte for byte. The 57 already includes the 8 bytes of a present roughness
// level, which are taken off when it is absent; the 1 is the RLGC flag. Three Dk and three Df
// values without roughness or RLGC data give 57 + 48 - 8 + 1 + 0 = 98, and 106 with a roughness
// level.
qint64 MaterialCharacterizationResult::encodedSize() const {
  return 57 + 8 * static_cast<qint64>(dkVector_.size() + dfVector_.size()) -
         (roughnessLevel_ ? 0 : 8) + 1 + (smoothRlgcData_ ? smoothRlgcData_->encodedSize() : 0);
}

bool MaterialCharacterizationResult::operator==(const MaterialCharacterizationResult& o) const {
  // Presence is compared first, so the next test may dereference both sides once this one holds
  // data.
  if (smoothRlgcData_.has_value() != o.smoothRlgcData_.has_value())
    return false;
  if (smoothRlgcData_ && !sameRlgc(*smoothRlgcData_, *o.smoothRlgcData_))
    return false;
  // An absent roughness level differs from a present 0.0 here, although roughnessLevelOrZero()
  // returns 0 for both.
  return dkVector_ == o.dkVector_ && dfVector_ == o.dfVector_ && dk_ == o.dk_ && df_ == o.df_ &&
         MaterialRecords::sameQuantity(suggestedCutFreq_, o.suggestedCutFreq_) &&
         roughnessLevel_ == o.roughnessLevel_;
}

// ---- The input deck --------------------------------------------------------------------------

QString fillMaterialCharacterizationImlcDeck(const MaterialCharacterizationSettings& settings,
                                             const MaterialCharacterizationResult& result,
                                             double roughness_level) {
  ImlcDeckValues v;
  v.wl = settings.traceLongWidth_.valueIn(LengthMil);
  // Turns the two widths back into an inset per side, the reverse of the etch factor step in the
  // XML reader: 10 mil and 9 mil give (10 - 9) / 2 = 0.5 mil. Equal widths, as in default
  // settings, give 0.
  v.e = (v.wl - settings.traceShortWidth_.valueIn(LengthMil)) / 2.0;
  // A single-ended trace: the second trace so far away that the line is modelled alone.
  v.s = settings.traceIsDifferential_ ? settings.traceSpacing_.valueIn(LengthMil) : 10000.0;
  v.t = settings.traceThickness_.valueIn(LengthMil);
  v.h2 = settings.belowHeight_.valueIn(LengthMil);
  v.h1 = settings.aboveHeight_.valueIn(LengthMil);
  v.length = settings.dutLength_.valueIn(LengthMil);
  v.sigma = settings.copperConductivity_;
  // The single values are used, not the per-frequency vectors; a result that was never filled
  // would put 0 for both into the deck.
  v.dk_core = result.dk_;
  v.df = result.df_;
  // The only value that depends on the level, so the smooth and rough decks of one trace differ in
  // nothing else passed on here.
  v.sphere_count = roughnessLevelToSphereCount(roughness_level);
  v.truncation_hz = settings.truncationFreq_.valueIn(FrequencyHz);
  return fillImlcDeck(ImlcDeckTemplate::MaterialCharacterization, v);
}

}  // namespace Core
