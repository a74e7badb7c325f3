// The material element and material files: the current and legacy forms, references to the
// library and to other files, and the bounds on what a file may make the reader do.

#include "core/material_ext/material_ext.h"
#include "testing/log_capture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <sys/stat.h>

namespace {

// The document type is what `loadMaterialFile` checks first, so each file meant to load starts
// with this. `readElement` goes straight to the element and needs no header.
const char kHeader[] = "<?xml version=\"1.0\"?>\n<!DOCTYPE PelzoMaterial>\n";

// The ASSERT leaves only this helper, not the calling test. An existing file is truncated, and the
// text is on disk on return because the QFile closes as it goes out of scope.
void writeFile(const QString& path, const QByteArray& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

// Reads the first element of an XML text as a material.
PelzoMaterial readElement(const QByteArray& text, PelzoMaterial material = PelzoMaterial(),
                          QString* error = nullptr) {
  // `material` is the starting state: whatever the element does not mention comes back as it was
  // passed in. `unserialize` expects the reader to stand on the element already, hence the step to
  // the first start element.
  QXmlStreamReader xml(text);
  xml.readNextStartElement();
  MaterialExt(material).unserialize(xml, QDir::tempPath(), 0);
  if (error != nullptr)
    *error = xml.hasError() ? xml.errorString() : QString();
  return material;
}

// Takes a copy because `MaterialExt` holds a non-const reference. No document start is written, so
// the text is the bare element that `readElement` accepts.
QByteArray writeElement(PelzoMaterial material, const MaterialWriteOptions& options = {}) {
  QByteArray text;
  QXmlStreamWriter xml(&text);
  MaterialExt(material).serialize(xml, options);
  return text;
}

// Sets only the fields that belong to the kind. The reader leaves the others untouched, so both
// sides of a round trip keep the same defaults there and can compare equal.
PelzoMaterialParameterValue kindValue(int kind) {
  PelzoMaterialParameterValue value;
  value.kind = kind;
  switch (kind) {
    case PelzoMaterialParameterValue::Constant:
      value.value = 4.25;
      value.tanDelta = 0.0123;
      break;
    case PelzoMaterialParameterValue::Debye:
      value.infValue = 2.5;
      value.poleCount = 2;
      value.debyeEntries = {{4.0, 1.5e-10}, {3.0, 2e-12}};
      break;
    case PelzoMaterialParameterValue::Tabulated:
      // The units differ on purpose. The table is written in the first point's unit, so 2.5 GHz
      // comes back as 2500 MHz, and the round trip holds only if equality compares frequencies
      // across units.
      value.tabulatedEntries = {{{1.0, FrequencyMHz}, 3.9, 0.01}, {{2.5, FrequencyGHz}, 3.7, 0.03}};
      break;
    default:
      value.djordjevichLowerFreq = {1.0, FrequencyKHz};
      value.djordjevichUpperFreq = {50.0, FrequencyGHz};
      value.djordjevichFreq = {3.0, FrequencyGHz};
      value.djordjevichDk = 3.6;
      value.djordjevichDf = 0.007;
      break;
  }
  return value;
}

TEST(MaterialElement, EveryKindRoundTrips) {
  // Passes 0 to 3 give epsilon each kind in turn; pass 4 repeats kind 3 with the analytical fields
  // set. Mu runs one kind ahead, 1, 2, 3, 0, 1, so the two elements never share a kind and a
  // mix-up between them shows.
  for (int kind = 0; kind < 5; ++kind) {
    SCOPED_TRACE(kind);
    PelzoMaterial material;
    material.name = "M\xc3\xbc";
    material.color = "#102030";
    material.sigma = 0.5;
    material.epsilon = kindValue(std::min(kind, 3));
    if (kind == 4) {
      material.epsilon.djordjevichType = PelzoMaterialParameterValue::Analytical;
      material.epsilon.djordjevichValueInf = 3.1;
      material.epsilon.djordjevichValueStatic = 3.8;
    }
    material.mu = kindValue((kind + 1) % 4);
    const PelzoMaterial back = readElement(writeElement(material));
    EXPECT_TRUE(back == material) << writeElement(material).toStdString();
    // Checked separately, so the non-ASCII name is covered whether or not `operator==` looks at
    // names.
    EXPECT_EQ(back.name, material.name);
  }
  for (const qint32 type : {PelzoMaterial::Pec, PelzoMaterial::Metal}) {
    PelzoMaterial material;
    material.type = type;
    material.name = "copper";
    material.color = "#FFFF00";
    // Only the metal carries a sigma and a changed mu. The Pec pass keeps zero sigma and a default
    // mu, so it demands nothing about whether those are stored for that type.
    material.sigma = type == PelzoMaterial::Metal ? 5.8e7 : 0.0;
    material.mu.value = 1.2;
    if (type == PelzoMaterial::Pec)
      material.mu = PelzoMaterialParameterValue();
    EXPECT_TRUE(readElement(writeElement(material)) == material);
  }
}

TEST(MaterialElement, ReferencesAndForms) {
  // A library reference changes the name and the flag only.
  PelzoMaterial before;
  before.type = PelzoMaterial::Metal;
  before.color = "#00FF00";
  before.sigma = 3.0;
  PelzoMaterial named = before;
  named.name = "library copper";
  MaterialWriteOptions library;
  library.mode = MaterialWriteOptions::LibraryReference;
  library.extraAttributes.insert(QStringLiteral("geomType"), QStringLiteral("conductor"));
  const QByteArray reference = writeElement(named, library);
  EXPECT_TRUE(reference.contains("geomType=\"conductor\""));
  // Starting from `before`, whose fields are set explicitly, shows that reading a reference does
  // not reset type, color or sigma.
  const PelzoMaterial read = readElement(reference, before);
  EXPECT_EQ(read.name, "library copper");
  EXPECT_TRUE(read.fromLibrary);
  EXPECT_EQ(read.type, before.type);
  EXPECT_EQ(read.color, before.color);
  EXPECT_EQ(read.sigma, before.sigma);

  // "1.7" is the current form; "0.9" and no version the legacy one.
  EXPECT_EQ(readElement("<material version=\"1.7\" type=\"metal\" sigma=\"2\"/>").sigma, 2.0);
  // For this legacy type the mu of 7 is not taken over and stays 1.0, while the Debye element
  // below does deliver its 1.5. The unreadable color ends as #A7D7DB instead of being stored as
  // text.
  const PelzoMaterial legacy = readElement(
      "<material version=\"0.9\" type=\"dielectricConstant\" epsilon=\"4.4\" tanDelta=\"0.02\" "
      "mu=\"7\" color=\"nonsense\"/>");
  EXPECT_EQ(legacy.epsilon.kind, PelzoMaterialParameterValue::Constant);
  EXPECT_EQ(legacy.epsilon.value, 4.4);
  EXPECT_EQ(legacy.epsilon.tanDelta, 0.02);
  EXPECT_EQ(legacy.mu.value, 1.0);
  EXPECT_EQ(legacy.color, "#A7D7DB");
  const PelzoMaterial debye = readElement(
      "<material type=\"dielectricDebye1\" epsilonStatic=\"5\" relaxationTime=\"1e-9\" "
      "epsilonInf=\"3\" mu=\"1.5\" sigma=\"0.1\"/>");
  EXPECT_EQ(debye.epsilon.kind, PelzoMaterialParameterValue::Debye);
  EXPECT_EQ(debye.epsilon.infValue, 3.0);
  // ASSERT rather than EXPECT, because the next lines index the first entry.
  ASSERT_EQ(debye.epsilon.debyeEntries.size(), 1u);
  EXPECT_EQ(debye.epsilon.debyeEntries[0].staticValue, 5.0);
  EXPECT_EQ(debye.epsilon.debyeEntries[0].relaxationTime, 1e-9);
  EXPECT_EQ(debye.mu.value, 1.5);
  EXPECT_EQ(debye.sigma, 0.1);

  // Inline data: one point per non-empty line, whatever the blanks and line ends.
  const PelzoMaterial tabulated = readElement(
      "<material version=\"1\" type=\"dielectric\"><epsilon type=\"tabulated\" freqUnit=\"GHz\">"
      "<inlineData>\n\n  1,4,0.04 \r\n\r 2, 3.5 ,0.07\n3\n</inlineData></epsilon></material>");
  // The blank lines add no points, and the lone carriage return separates lines too, which leaves
  // three. The line "3" has no further columns, so its real part reads as 0.
  ASSERT_EQ(tabulated.epsilon.tabulatedEntries.size(), 3u);
  EXPECT_EQ(tabulated.epsilon.tabulatedEntries[1].frequency.value, 2.0);
  EXPECT_EQ(tabulated.epsilon.tabulatedEntries[1].frequency.unit, FrequencyGHz);
  EXPECT_EQ(tabulated.epsilon.tabulatedEntries[1].realPart, 3.5);
  EXPECT_EQ(tabulated.epsilon.tabulatedEntries[2].realPart, 0.0);

  // A table in MHz and GHz is written in the first point's unit.
  PelzoMaterial mixed;
  mixed.epsilon = kindValue(PelzoMaterialParameterValue::Tabulated);
  const QByteArray written = writeElement(mixed);
  EXPECT_TRUE(written.contains("freqUnit=\"MHz\"")) << written.toStdString();
  EXPECT_TRUE(written.contains("2500,3.7,0.03")) << written.toStdString();
}

TEST(MaterialElement, UnknownChildIsNamedWithItsPlace) {
  orim_test::LogCapture log;
  readElement("<material version=\"1\" type=\"dielectric\">\n  <weird/></material>");
  EXPECT_TRUE(
      log.contains("MaterialExt::unserialize(): While reading XML: Unknown element "
                   "\"weird\" encountered (line 2, col 10)."))
      << log.text();
}

// Each test gets its own directory, removed with the fixture, and a fresh material. Within one
// test `material_` carries over from load to load.
class MaterialFile : public testing::Test {
 protected:
  QString path(const QString& name) const { return dir_.filePath(name); }
  // A chain of `count` files, each naming the next; the last holds the material.
  QString chain(int count) {
    // `chain(3)` writes f0 naming f1, f1 naming f2, and f2 with the metal. The names are relative,
    // so each is looked up in the folder of the file that holds it.
    for (int i = 0; i < count; ++i) {
      const QByteArray element =
          i + 1 < count
              ? "<material version=\"1\" fromFile=\"f" + QByteArray::number(i + 1) + ".xml\"/>"
              : "<material version=\"1\" type=\"metal\" name=\"deep\" sigma=\"4\"/>";
      writeFile(path(QStringLiteral("f%1.xml").arg(i)), kHeader + element);
    }
    return path(QStringLiteral("f0.xml"));
  }
  QTemporaryDir dir_;
  PelzoMaterial material_;
};

TEST_F(MaterialFile, NestingIsBoundedAtTenLevels) {
  // With f0 at level 0, eleven files end at f10 on level 10, the deepest allowed. A twelfth puts
  // f11 on level 11, where its element is refused.
  EXPECT_EQ(loadMaterialFile(material_, chain(11), 0), QString());
  EXPECT_EQ(material_.name, "deep");
  const QString error = loadMaterialFile(material_, chain(12), 0);
  EXPECT_TRUE(error.contains("Error loading material: Nesting level too deep."))
      << error.toStdString();
  // Every reference on the way back adds its prefix once: f10 reporting f11, up to f0 reporting
  // f1, makes 11.
  EXPECT_EQ(error.count(QStringLiteral("Error loading external material file: ")), 11);
}

TEST_F(MaterialFile, RefusesWhatIsNoMaterialFile) {
  struct Case {
    const char* name;
    QByteArray text;
    const char* error;
  };
  const Case cases[] = {
      {"no document type", "<?xml version=\"1.0\"?>\n<material version=\"1\"/>",
       "Cannot load material file: The specified file is not a valid material file."},
      {"another document type", "<!DOCTYPE PelzoGatingSettings>\n<material version=\"1\"/>",
       "Cannot load material file: The specified file is not a valid material file."},
      {"another root", QByteArray(kHeader) + "<other/>", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(path("m.xml"), c.text);
    EXPECT_EQ(loadMaterialFile(material_, path("m.xml"), 0), QString::fromUtf8(c.error));
  }
  EXPECT_EQ(loadMaterialFile(material_, path("missing.xml"), 0),
            QStringLiteral("The specified file doesn't exist."));

  // A FIFO that a reference names fails at once instead of blocking the reader.
  ASSERT_EQ(mkfifo(path("pipe.xml").toLocal8Bit().constData(), 0600), 0);
  writeFile(path("outer.xml"),
            QByteArray(kHeader) + "<material version=\"1\" fromFile=\"pipe.xml\"/>");
  const QString error = loadMaterialFile(material_, path("outer.xml"), 0);
  // The prefixes nest from the outer file inward. Only the start is compared, since the rest of
  // the message depends on the path and the system.
  EXPECT_TRUE(
      error.startsWith("Cannot load material file: Error loading external material file: "
                       "Cannot open file: "))
      << error.toStdString();
}

TEST_F(MaterialFile, SizeBoundIs200MiB) {
  const QByteArray text =
      QByteArray(kHeader) + "<material version=\"1\" type=\"pec\" name=\"big\"/>";
  writeFile(path("big.xml"), text);
  QFile file(path("big.xml"));
  // 200 * 1024 * 1024 = 209715200, so this size is exactly on the bound and must load; one byte
  // more must not. The zeros are not valid XML, so success also needs the reader to stop at the
  // end of the root element.
  ASSERT_TRUE(file.resize(209715200));  // sparse: zeros after the document
  EXPECT_EQ(loadMaterialFile(material_, path("big.xml"), 0), QString());
  EXPECT_EQ(material_.name, "big");
  ASSERT_TRUE(file.resize(209715201));
  EXPECT_EQ(loadMaterialFile(material_, path("big.xml"), 0),
            QStringLiteral("The specified file exceeds the maximum allowed size of 200 MiB."));
}

}  // namespace
