// The XML elements of both settings records and their settings files.
#include "core/material_characterization/eul_fext.h"
#include "core/material_characterization/material_characterization.h"
#include "core/material_characterization/material_characterization_common.h"
#include "testing/log_capture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using Core::CalculationSource;
using Core::EulFextSettings;
using Core::MaterialCharacterizationMode;
using Core::MaterialCharacterizationSettings;

// Reads `element` (one start tag with attributes) into `record` and checks the reader ends
// after it.
template <class T>
T readElement(const QString& element, T record) {
  // Moves onto the start tag first, since the attributes are read from the current element.
  // `record` comes by value, so the caller chooses the state that absent attributes meet and its
  // own copy stays unchanged. Ending on the end tag matters because a surrounding parser continues
  // from there.
  QXmlStreamReader xml(element);
  EXPECT_TRUE(xml.readNextStartElement());
  record.unserialize(xml);
  EXPECT_TRUE(xml.isEndElement());
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return record;
}

// Serializes the record on its own and parses the text again, so the attributes are checked as a
// reader sees them, in the order they were written.
template <class T>
QXmlStreamAttributes writtenAttributes(const T& record) {
  QString text;
  {
    // The inner scope ends the writer before its text is parsed.
    QXmlStreamWriter xml(&text);
    record.serialize(xml);
  }
  QXmlStreamReader xml(text);
  xml.readNextStartElement();
  return xml.attributes();
}

// Compares the unit exactly and the value within 1e-12, so 254 mm does not pass for 10 in. The
// tolerance is there for computed widths such as 0.1992.
bool isLength(const LengthValue& v, double value, LengthUnit unit) {
  return std::abs(v.value - value) < 1e-12 && v.unit == unit;
}

// Covers what the EUL FEXT record takes from attributes that are absent, spelled in another case
// or unknown. Each table row holds one element and a check on the resulting record.
TEST(MaterialSettingsXml, EulFextElementFallbacks) {
  orim_test::LogCapture log;
  struct Case {
    const char* name;
    const char* element;
    std::function<bool(const EulFextSettings&)> check;
  };
  const Case cases[] = {
      {"only a version", "<eulFextSettings version=\"1\"/>",
       [](const EulFextSettings& s) {
         // Absent numbers become 0 in a fixed unit: inches for the DUT and EUL lengths, mil for
         // trace dimensions, ps for the rise time and ns for the window. The conductivity shows
         // that the reader overwrites the default: a new record writes 47000000 in
         // WritersAndReadersAgree, yet reads back as 0 when the attribute is missing.
         return !s.thruIsDifferential_ && !s.eulIsDifferential_ &&
                s.thruCalcSource_ == CalculationSource::Dut &&
                s.eulCalcSource_ == CalculationSource::Dut &&
                s.thruPortOrder_ == Core::PortNetwork::PortOrderOddEven &&
                s.eulPortOrder_ == Core::PortNetwork::PortOrderOddEven &&
                isLength(s.thruDutLength_, 0, LengthIn) && isLength(s.eulLength_, 0, LengthIn) &&
                isLength(s.thruTraceLongWidth_, 0, LengthMil) &&
                isLength(s.traceThickness_, 0, LengthMil) && s.eulRiseTime_.value == 0 &&
                s.eulRiseTime_.unit == TimePs && s.eulWindowWidth_.unit == TimeNs &&
                s.copperConductivity_ == 0.0;
       }},
      {"unit in another case",
       "<eulFextSettings thruTraceLongWidth=\"12\" thruTraceLongWidthUnit=\"MIL\"/>",
       [](const EulFextSettings& s) { return isLength(s.thruTraceLongWidth_, 12, LengthMil); }},
      {"a unit is kept, not converted",
       "<eulFextSettings thruDutLength=\"254\" thruDutLengthUnit=\"mm\"/>",
       [](const EulFextSettings& s) { return isLength(s.thruDutLength_, 254, LengthMm); }},
      {"sources",
       "<eulFextSettings thruCalcSource=\"dutAndFixtures\" "
       "eulCalcSource=\"twoLineStructure\"/>",
       [](const EulFextSettings& s) {
         // The two attributes spell the same enum value differently: "dutAndFixtures" for the thru
         // source and "twoLineStructure" for the EUL source.
         return s.thruCalcSource_ == CalculationSource::DutAndFixtures &&
                s.eulCalcSource_ == CalculationSource::DutAndFixtures;
       }},
      {"words are not booleans, unknown orders odd/even",
       "<eulFextSettings thruIsDifferential=\"true\" eulIsDifferential=\"2\" "
       "thruPortOrder=\"Sequential\" eulPortOrder=\"sequential\"/>",
       [](const EulFextSettings& s) {
         // Switches are read as numbers: "true" gives false, while "2" counts as set because it is
         // not zero. Port order words are case-sensitive, unlike the units above, so "Sequential"
         // falls back to odd/even and "sequential" is recognised.
         return !s.thruIsDifferential_ && s.eulIsDifferential_ &&
                s.thruPortOrder_ == Core::PortNetwork::PortOrderOddEven &&
                s.eulPortOrder_ == Core::PortNetwork::PortOrderSequential;
       }},
  };
  // Each case reads into a new default record, so no case depends on an earlier one. The name
  // identifies the row that fails.
  for (const Case& c : cases)
    EXPECT_TRUE(c.check(readElement(QString::fromLatin1(c.element), EulFextSettings()))) << c.name;
}

// The same kind of table for the other record, where some absent attributes keep the value already
// held and others fall back to a fixed one.
TEST(MaterialSettingsXml, MaterialCharacterizationElementFallbacks) {
  orim_test::LogCapture log;
  // The starting record for every case. An element without the attributes for these three fields
  // must leave them as set here.
  MaterialCharacterizationSettings held;
  held.fixtureAutocorrection_ = true;
  held.portOrder_ = Core::PortNetwork::PortOrderSequential;
  held.traceIsDifferential_ = false;
  struct Case {
    const char* name;
    const char* element;
    std::function<bool(const MaterialCharacterizationSettings&)> check;
  };
  const Case cases[] = {
      {"absent attributes", "<materialCharacterizationSettings version=\"1\"/>",
       [](const MaterialCharacterizationSettings& s) {
         // Autocorrection, port order and the differential switch survive from `held`. The rest
         // fall back: the conductivity to 5.8e7, where the EUL record takes 0, the mode to Dual,
         // the DUT length to 0 in and the height to 0 mil.
         return s.copperConductivity_ == 5.8e7 && s.mode_ == MaterialCharacterizationMode::Dual &&
                !s.inputStackUpEnabled_ && s.fixtureAutocorrection_ &&
                s.portOrder_ == Core::PortNetwork::PortOrderSequential && !s.traceIsDifferential_ &&
                s.truncationFreq_.unit == FrequencyGHz && isLength(s.dutLength_, 0, LengthIn) &&
                isLength(s.aboveHeight_, 0, LengthMil);
       }},
      {"mode words", "<materialCharacterizationSettings mode=\"Single\" algorithm=\"x\"/>",
       [](const MaterialCharacterizationSettings& s) {
         // Mode words are case-sensitive, so "Single" is unknown and gives Dual. An unknown
         // algorithm gives Standard.
         return s.mode_ == MaterialCharacterizationMode::Dual &&
                s.algorithm_ == Core::MaterialCharacterizationAlgorithm::Standard;
       }},
      {"present switches",
       "<materialCharacterizationSettings mode=\"single\" "
       "fixtureAutocorrection=\"0\" portOrder=\"other\" "
       "traceIsDifferential=\"1\" copperConductivity=\"4e7\"/>",
       [](const MaterialCharacterizationSettings& s) {
         // A present attribute overrides the held value. The unknown port order "other" gives
         // odd/even and not the held sequential order, so unknown text and an absent attribute
         // behave differently.
         return s.mode_ == MaterialCharacterizationMode::Single && !s.fixtureAutocorrection_ &&
                s.portOrder_ == Core::PortNetwork::PortOrderOddEven && s.traceIsDifferential_ &&
                s.copperConductivity_ == 4e7;
       }},
      {"earlier widths in mil",
       "<materialCharacterizationSettings traceWidth=\"10\" "
       "traceWidthUnit=\"mil\" etchFactor=\"1\" etchFactorUnit=\"mil\"/>",
       [](const MaterialCharacterizationSettings& s) {
         // The older form stores one width and an etch factor. The width becomes the long side and
         // the short side loses the etch factor twice: 10 - 2 * 1 = 8 mil.
         return isLength(s.traceLongWidth_, 10, LengthMil) &&
                isLength(s.traceShortWidth_, 8, LengthMil);
       }},
      {"earlier widths in the finer unit",
       "<materialCharacterizationSettings traceWidth=\"0.25\" traceWidthUnit=\"mm\" "
       "etchFactor=\"1\" etchFactorUnit=\"mil\" traceLongWidth=\"3\"/>",
       [](const MaterialCharacterizationSettings& s) {
         // With mixed units the result stays in the unit of traceWidth: 1 mil is 0.0254 mm, so the
         // short side is 0.25 - 2 * 0.0254 = 0.1992 mm. The older traceWidth also wins over the
         // traceLongWidth of 3 in the same element.
         return isLength(s.traceLongWidth_, 0.25, LengthMm) &&
                isLength(s.traceShortWidth_, 0.1992, LengthMm);
       }},
  };
  // readElement copies `held`, so changes made by one case do not reach the next.
  for (const Case& c : cases)
    EXPECT_TRUE(c.check(readElement(QString::fromLatin1(c.element), held))) << c.name;
}

// Each record is written, read into a default record and compared. The chosen fields differ in
// kind: enum words, lengths and times in less common units, and a plain number.
TEST(MaterialSettingsXml, WritersAndReadersAgree) {
  EulFextSettings eul;
  eul.thruCalcSource_ = CalculationSource::DutAndFixtures;
  eul.eulPortOrder_ = Core::PortNetwork::PortOrderSequential;
  eul.thruDutLength_ = {0.1, LengthM};
  // One third has no finite decimal form, so this value exercises how many digits the writer puts
  // out.
  eul.eulWindowWidth_ = {1.0 / 3.0, TimeUs};
  const QXmlStreamAttributes attributes = writtenAttributes(eul);
  // The count includes the version attribute, so a field added to the writer changes it. ASSERT
  // stops the test before at(0) could index an empty list.
  ASSERT_EQ(attributes.size(), 36);
  EXPECT_EQ(attributes.at(0).name(), QLatin1String("version"));
  EXPECT_EQ(attributes.value("thruCalcSource"), QLatin1String("dutAndFixtures"));
  // The test never sets this field, so the text is the record's own default, written without an
  // exponent.
  EXPECT_EQ(attributes.value("copperConductivity"), QLatin1String("47000000"));
  EXPECT_EQ(readElement(
                [&] {
                  QString text;
                  QXmlStreamWriter xml(&text);
                  eul.serialize(xml);
                  return text;
                }(),
                EulFextSettings()),
            eul);

  MaterialCharacterizationSettings mc;
  mc.mode_ = MaterialCharacterizationMode::Single;
  mc.algorithm_ = Core::MaterialCharacterizationAlgorithm::TwoTermDjordjevic;
  mc.inputStackUpEnabled_ = false;
  mc.traceShortWidth_ = {0.2, LengthMm};
  mc.copperConductivity_ = 4.7e7;
  // As above, the count covers every attribute, version included, and moves when the writer gains
  // or loses a field.
  EXPECT_EQ(writtenAttributes(mc).size(), 25);
  QString text;
  {
    QXmlStreamWriter xml(&text);
    mc.serialize(xml);
  }
  // Some switches keep the target's value when their attribute is absent, so the writer has to put
  // them out even when they are off.
  EXPECT_EQ(readElement(text, MaterialCharacterizationSettings()), mc);
}

// Gives each test its own temporary folder, which QTemporaryDir removes when the fixture is
// destroyed. Files of the same name in different tests therefore never meet.
class MaterialSettingsFiles : public ::testing::Test {
 protected:
  // Replaces a file of the same name, which lets loops reuse one name. The QFile closes when the
  // function returns, so the bytes are flushed before a loader opens the returned path.
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  QTemporaryDir dir_;
  orim_test::LogCapture log_;
};

// Both records go through a real file and back. Save and load return an error text, and an empty
// one means success.
TEST_F(MaterialSettingsFiles, SaveAndLoad) {
  EulFextSettings eul;
  eul.eulLength_ = {2.5, LengthIn};
  const QString eul_file = dir_.filePath("eul.xml");
  ASSERT_EQ(eul.saveToXmlFile(eul_file), QString());
  QFile saved(eul_file);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  // Fixes the exact order of document type, comment and root element. The loaders depend on the
  // document type, as the Refusals test shows.
  EXPECT_TRUE(saved.readAll().contains(
      "<!DOCTYPE PelzoEulFextSettings>\n<!--PELZO EUL FEXT settings file-->\n<eulFextSettings"));
  EulFextSettings eul_back;
  // The target starts with another value and another unit, so equality below proves that the load
  // replaced both.
  eul_back.eulLength_ = {9.0, LengthMm};
  ASSERT_EQ(Core::loadEulFextSettingsFile(eul_back, eul_file), QString());
  EXPECT_EQ(eul_back, eul);

  MaterialCharacterizationSettings mc;
  mc.dutLength_ = {5.0, LengthIn};
  const QString mc_file = dir_.filePath("mc.xml");
  ASSERT_EQ(mc.saveToXmlFile(mc_file), QString());
  MaterialCharacterizationSettings mc_back;
  ASSERT_EQ(Core::loadMaterialCharacterizationSettingsFile(mc_back, mc_file), QString());
  EXPECT_EQ(mc_back, mc);

  // Saving into a folder that does not exist must fail with a message and must not create the
  // folder on the way.
  const QString missing_folder = dir_.filePath("no/such/folder/mc.xml");
  EXPECT_TRUE(mc.saveToXmlFile(missing_folder).startsWith("Cannot save to file: "));
  EXPECT_TRUE(eul.saveToXmlFile(missing_folder).startsWith("Cannot save to file: "));
  EXPECT_FALSE(QDir(dir_.filePath("no")).exists());
}

// A number attribute that holds no finite number is no setting: the load fails naming it and
// keeps the record as it was, instead of reading the text as 0.
TEST_F(MaterialSettingsFiles, NumbersThatAreNotFiniteAreRefused) {
  // Two kinds of refusal are told apart: text that does not parse as a number, and text that
  // parses but gives an infinity or NaN. "1e999" belongs to the second kind because it overflows a
  // double, while "Infinity" belongs to the first because only the short form "inf" is recognised.
  const QString not_a_number = QStringLiteral("which is not a number.");
  const QString not_finite = QStringLiteral("which is not a finite number.");
  const struct {
    const char* attribute;
    const char* text;
    // A reference to one of the two strings above, which must therefore outlive the table.
    const QString& problem;
  } cases[] = {
      {"traceThickness", "3,5", not_a_number},      {"traceThickness", "Infinity", not_a_number},
      {"coreHeight", "+nan", not_a_number},         {"eulLength", "x", not_a_number},
      {"copperConductivity", "0x10", not_a_number}, {"eulRiseTime", "1e", not_a_number},
      {"eulWindowWidth", "3abc", not_a_number},     {"thruDutLength", "", not_a_number},
      {"prepregHeight", "inf", not_finite},         {"eulRiseTime", "nan", not_finite},
      {"copperConductivity", "-inf", not_finite},   {"eulPpSpacing", "1e999", not_finite},
  };
  for (const auto& c : cases) {
    const QString expected =
        QString("Cannot load file: \"%1\" holds \"%2\", %3").arg(c.attribute, c.text, c.problem);
    // A valid attribute stands before the faulty one, so the load has something acceptable in hand
    // when it meets the fault.
    const QByteArray eul_body = QByteArray(
                                    "<?xml version=\"1.0\"?>\n<!DOCTYPE PelzoEulFextSettings>\n"
                                    "<eulFextSettings eulIsDifferential=\"0\" ") +
                                c.attribute + "=\"" + c.text + "\"/>\n";
    EulFextSettings eul;
    // Values that differ from the defaults reveal a failed load that resets the record as well as
    // one that fills it partly.
    eul.traceThickness_ = {1.5, LengthMil};
    eul.eulLength_ = {7.0, LengthMm};
    const EulFextSettings eul_before = eul;
    EXPECT_EQ(Core::loadEulFextSettingsFile(eul, write("eul.xml", eul_body)).toStdString(),
              expected.toStdString());
    EXPECT_EQ(eul, eul_before) << c.attribute << " " << c.text;

    // The same number texts under the attributes of the other settings file.
    const char* mc_attribute = std::strcmp(c.attribute, "traceThickness") == 0 ||
                                       std::strcmp(c.attribute, "copperConductivity") == 0
                                   ? c.attribute
                                   : "traceWidth";
    // The valid dutLength of 4 must not reach the record either, because a refused file changes
    // nothing.
    const QByteArray mc_body =
        QByteArray(
            "<?xml version=\"1.0\"?>\n<!DOCTYPE PelzoMaterialCharacterizationSettings>\n"
            "<materialCharacterizationSettings dutLength=\"4\" ") +
        mc_attribute + "=\"" + c.text + "\"/>\n";
    MaterialCharacterizationSettings mc;
    mc.traceThickness_ = {1.5, LengthMil};
    const MaterialCharacterizationSettings mc_before = mc;
    EXPECT_EQ(
        Core::loadMaterialCharacterizationSettingsFile(mc, write("mc.xml", mc_body)).toStdString(),
        QString("Cannot load file: \"%1\" holds \"%2\", %3")
            .arg(mc_attribute, c.text, c.problem)
            .toStdString());
    EXPECT_EQ(mc, mc_before) << mc_attribute << " " << c.text;
  }
  // Numbers in every form a C-locale reader takes still load; white space around them is no
  // fault.
  const QByteArray good =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE PelzoEulFextSettings>\n"
      "<eulFextSettings traceThickness=\" 2.5e-1 \" eulLength=\"+3\" prepregHeight=\".5\"/>\n";
  EulFextSettings eul;
  ASSERT_EQ(Core::loadEulFextSettingsFile(eul, write("good.xml", good)), QString());
  // 0.25, 3 and 0.5 are exact in binary, so plain equality is enough.
  EXPECT_EQ(eul.traceThickness_.value, 0.25);
  EXPECT_EQ(eul.eulLength_.value, 3.0);
  EXPECT_EQ(eul.prepregHeight_.value, 0.5);
}

// Covers files refused as a whole: too large, absent, or carrying the wrong document type or root
// element.
TEST_F(MaterialSettingsFiles, Refusals) {
  const QByteArray eul_body =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE PelzoEulFextSettings>\n"
      "<eulFextSettings copperConductivity=\"1\"/>\n";
  // Padded with white space to exactly 10 MiB, then one byte more.
  QByteArray limit = eul_body;
  // 10 MiB is 10 * 1024 * 1024 = 10485760 bytes and the limit is inclusive. White space after the
  // root element is legal XML, so the padded file still parses.
  limit.append(QByteArray(10485760 - limit.size(), ' '));
  EulFextSettings eul;
  EXPECT_EQ(Core::loadEulFextSettingsFile(eul, write("limit.xml", limit)), QString());
  EXPECT_EQ(eul.copperConductivity_, 1.0);
  EXPECT_EQ(Core::loadEulFextSettingsFile(eul, write("over.xml", limit + " ")),
            "The specified file exceeds the maximum allowed size of 10 MiB.");
  EXPECT_EQ(Core::loadEulFextSettingsFile(eul, dir_.filePath("absent.xml")),
            "The specified file doesn't exist.");

  const QString not_valid =
      "Cannot load file: The specified file is not a valid EUL FEXT settings file.";
  // In turn: a foreign document type, no document type, and the right type around a foreign root
  // element. All three give the same message.
  const QByteArray refused[] = {
      "<?xml version=\"1.0\"?>\n<!DOCTYPE PelzoGatingSettings>\n<eulFextSettings/>\n",
      "<?xml version=\"1.0\"?>\n<eulFextSettings/>\n",
      "<?xml version=\"1.0\"?>\n<!DOCTYPE PelzoEulFextSettings>\n<gatingSettings/>\n",
  };
  for (const QByteArray& text : refused) {
    EulFextSettings kept;
    // A value other than the default shows that the refused load neither fills nor resets the
    // record.
    kept.eulLength_ = {7.0, LengthMm};
    const EulFextSettings before = kept;
    EXPECT_EQ(Core::loadEulFextSettingsFile(kept, write("refused.xml", text)), not_valid)
        << text.toStdString();
    EXPECT_EQ(kept, before);
  }

  // The root element is right but the document type belongs to the other record, so the type alone
  // is enough to refuse the file.
  MaterialCharacterizationSettings mc;
  EXPECT_EQ(Core::loadMaterialCharacterizationSettingsFile(
                mc, write("mc.xml",
                          "<?xml version=\"1.0\"?>\n<!DOCTYPE PelzoEulFextSettings>\n"
                          "<materialCharacterizationSettings/>\n")),
            "Cannot load file: The specified file is not a valid Material Characterization "
            "settings file.");
  EXPECT_EQ(mc, MaterialCharacterizationSettings());
  // The returned message stays general. The expected and the found type appear in the log.
  EXPECT_TRUE(
      log_.contains("While loading Material Characterization settings file: DTD "
                    "mismatch, expecting \"PelzoMaterialCharacterizationSettings\", found "
                    "\"PelzoEulFextSettings\"."));
}

}  // namespace
