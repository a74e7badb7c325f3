// The COM parameter table: defaults, lookup, CSV export and import, binary form.

#include "core/cat/cat_com_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support/safe_data_stream.h"
#include "testing/log_capture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Core;

namespace {

// Exercises the COM parameter table through its text interface: values are set and read by name,
// written to CSV, read back and encoded to bytes. The encoded form doubles as the equality test,
// since two tables with the same bytes hold the same content. Two kinds of bad input are kept
// apart: unknown names and unreadable values are reported while the rest of a file is applied, but
// a file that cannot be parsed changes nothing.
QByteArray encoded(const CatComSettings& settings) {
  QByteArray bytes;
  SafeDataStream stream(&bytes);
  settings.encode(stream);
  return bytes;
}

// Each test gets its own temporary folder, which is removed with the fixture.
class CatComSettingsFileTest : public ::testing::Test {
 protected:
  // The counter gives each call a new file name, so a test can write several files. The file is
  // closed when the function returns, so its contents are on disk before the caller loads the
  // path.
  QString write(const QByteArray& contents) {
    const QString path = dir_.filePath(QString("f%1.csv").arg(count_++));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    return path;
  }
  QTemporaryDir dir_;
  int count_ = 0;
};

}  // namespace

TEST(CatComSettingsTest, DefaultTable) {
  const CatComSettings settings;
  ASSERT_EQ(settings.parameters().size(), 56);
  EXPECT_EQ(settings.getParameterValue<double>("F_B"), 12.890625);
  // Lookup ignores letter case, so "F_B" and "f_b" reach the same parameter.
  EXPECT_EQ(settings.getParameterValue<double>("f_b"), 12.890625);
  EXPECT_EQ(settings.getParameterValueString("Port Order"), "[1 3 2 4]");
  EXPECT_EQ(settings.getParameterValueString("g_dc"), "[-12:6:0]");
  EXPECT_EQ(settings.getParameterValueString("eta_0"), "5.2e-08");
  EXPECT_EQ(settings.getParameterValueString("package_tl_gamma0_a1_a2"), "[0 0.001734 0.0001455]");
  EXPECT_EQ(settings.getParameterValue<qint32>("M"), 32);
  EXPECT_TRUE(settings.isParameterValueType("N_b"));
  EXPECT_FALSE(settings.isParameterValueType("L"));
  EXPECT_EQ(settings.parameters().last().name(), "z_bp (RX)");
  EXPECT_EQ(catComParameterGroupNames(6), "Table 92-12 parameters");
  EXPECT_EQ(catComParameterGroupNames(7), "");
  // A getter of another kind is a programming error.
  EXPECT_THROW(settings.getParameterValue<double>("L"), ELogicError);
}

TEST(CatComSettingsTest, UnknownNamesGiveNeutralResults) {
  orim_test::LogCapture log;
  CatComSettings settings;
  EXPECT_EQ(settings.getParameterValue<double>("nope"), 0.0);
  EXPECT_TRUE(settings.getParameterValue<QVector<double>>("nope").isEmpty());
  EXPECT_EQ(settings.getParameterValue<CatComSweep>("nope"), CatComSweep());
  EXPECT_EQ(settings.getParameterValueString("nope"), "");
  EXPECT_FALSE(settings.isParameterValueType("nope"));
  settings.setParameterValueString("nope", "1");
  EXPECT_TRUE(log.contains("ASSERTION FAILED: parameter_hash_.count(name.toLower()) > 0"));
  // The refused write must leave the table exactly at its defaults, without adding an entry for
  // the unknown name.
  EXPECT_EQ(encoded(settings), encoded(CatComSettings()));
}

TEST(CatComSettingsTest, CopiesAreIndependent) {
  auto original = std::make_unique<CatComSettings>();
  original->setParameterValueString("f_b", "26.5625");
  CatComSettings copy(*original);
  // The other letter case still reaches the copy's own entry. If the lookup table were copied as
  // references into the original, this write would change the original instead.
  copy.setParameterValueString("F_b", "1");
  EXPECT_EQ(original->getParameterValue<double>("f_b"), 26.5625);
  // Destroying the original before reading the copy shows that the copy keeps nothing that belongs
  // to it.
  original.reset();
  EXPECT_EQ(copy.getParameterValue<double>("f_b"), 1.0);
  CatComSettings assigned;
  assigned = copy;
  copy.setParameterValueString("f_b", "2");
  EXPECT_EQ(assigned.getParameterValue<double>("f_b"), 1.0);
}

TEST_F(CatComSettingsFileTest, ExportAndImport) {
  // The folder "sub" does not exist yet, so saving has to create it.
  const QString path = dir_.filePath("sub/com_settings.csv");
  ASSERT_EQ(CatComSettings().saveParametersToCsv(path), "");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = file.readAll().split('\n');
  // The 63 lines are 56 parameters and 7 group headings; splitting at the last line feed adds the
  // empty 64th piece.
  ASSERT_EQ(lines.size(), 64);  // 63 lines, each ended by a line feed
  EXPECT_EQ(lines[0], "\"[Table 93A-1 parameters]\",\"\",\"\",\"\"");
  EXPECT_EQ(lines[1], "\"f_b\",\"12.890625\",\"GBd\",\"\"");
  EXPECT_EQ(lines[63], "");

  CatComSettings imported;
  // Two values are moved off their defaults first, so equality at the end proves that the import
  // wrote them back.
  imported.setParameterValueString("f_b", "1");
  imported.setParameterValueString("Port Order", "[1 2 3 4]");
  ASSERT_EQ(imported.loadParametersFromCsv(path), "");
  EXPECT_EQ(encoded(imported), encoded(CatComSettings()));
}

TEST_F(CatComSettingsFileTest, ImportRules) {
  CatComSettings settings;
  // File numbers come back as their shortest text, so 2.0 reaches an integer as 2, while the
  // same text typed in reads as no integer at all.
  ASSERT_EQ(settings.loadParametersFromCsv(write("L,2.0\n\"f_b\",26.5625\nM,1E1\n")), "");
  EXPECT_EQ(settings.getParameterValue<qint32>("L"), 2);
  // The exponent form takes the same path: 1E1 becomes the text 10 before the integer is read.
  EXPECT_EQ(settings.getParameterValue<qint32>("M"), 10);
  EXPECT_EQ(settings.getParameterValue<double>("f_b"), 26.5625);
  settings.setParameterValueString("L", "2.0");
  EXPECT_EQ(settings.getParameterValue<qint32>("L"), 0);

  // A lone name: the sweep keeps its value (no match), the real becomes 0.
  CatComSettings lone;
  ASSERT_EQ(lone.loadParametersFromCsv(write("c(1)\nR_0\n")), "");
  EXPECT_EQ(lone.getParameterValueString("c(1)"), "[-0.38:0.19:0]");
  EXPECT_EQ(lone.getParameterValue<double>("R_0"), 0.0);

  // Values that did not read are said, by name and text, from a file and from a typed text;
  // those that read are not.
  QStringList notes;
  CatComSettings told;
  ASSERT_EQ(told.loadParametersFromCsv(
                write("IDEAL_TX_TERM,true\nINC_PACKAGE,0\n\"c(-1)\",\"-0.12:0.06:0\"\n"), &notes),
            "");
  // Three lines are loaded but only two notes come back, because the 0 for INC_PACKAGE reads as a
  // logical value.
  ASSERT_EQ(notes.size(), 2) << notes.join('|').toStdString();
  EXPECT_TRUE(notes[0].startsWith("The COM setting \"IDEAL_TX_TERM\" takes a logical value"));
  EXPECT_TRUE(notes[1].startsWith("The COM setting \"c(-1)\" takes a sweep"));
  // Without its brackets the text is no sweep, so the default stays.
  EXPECT_EQ(told.getParameterValueString("c(-1)"), "[-0.18:0.06:0]");
  EXPECT_TRUE(told.setParameterValueString("ideal_rx_term", "yes").contains("\"yes\""));
  // An empty return means that the text was read; otherwise the setter returns the same kind of
  // note as the import.
  EXPECT_EQ(told.setParameterValueString("IDEAL_RX_TERM", "1"), "");

  orim_test::LogCapture log;
  CatComSettings blank;
  // Names are not trimmed, so " f_b" with its leading blank is unknown. Unknown names go to the
  // log and the load still succeeds.
  ASSERT_EQ(blank.loadParametersFromCsv(write(" f_b,1\n,2\n")), "");
  EXPECT_EQ(encoded(blank), encoded(CatComSettings()));
  EXPECT_TRUE(log.contains("While loading COM settings CSV: No such parameter \" f_b\"."));
  EXPECT_TRUE(log.contains("While loading COM settings CSV: No such parameter \"\"."));
}

TEST_F(CatComSettingsFileTest, ImportErrors) {
  struct Case {
    const char* name;
    QByteArray contents;  // empty name: no file at all
    QString reason;
  };
  // The rows and columns in the messages count from 1, and a column is a field, not a character:
  // the stray quote is the sixth character of its line but lies in column 2.
  const Case cases[] = {
      {"unterminated quote", "f_b,1\nM,\"32\n", "CSV parse error at row 2, column 2"},
      {"stray quote", "f_b,1\"2\n", "CSV parse error at row 1, column 2"},
      {"empty", "", "No data present."},
      {"missing", QByteArray(), "Cannot open file"},
  };
  for (const Case& c : cases) {
    CatComSettings settings;
    // The case called "missing" gets a path that was never written; the others get a real file.
    const QString path =
        QString(c.name) == "missing" ? dir_.filePath("none.csv") : write(c.contents);
    const QString error = settings.loadParametersFromCsv(path);
    EXPECT_TRUE(
        error.startsWith(QString("Cannot parse file \"%1\": ").arg(QDir::toNativeSeparators(path))))
        << c.name << ": " << error.toStdString();
    EXPECT_TRUE(error.contains(c.reason)) << c.name << ": " << error.toStdString();
    // The unterminated quote comes after a valid line that would set f_b to 1. The table is still
    // at its defaults, so nothing may be applied until the whole file has parsed.
    EXPECT_EQ(encoded(settings), encoded(CatComSettings())) << c.name;
  }
}

TEST(CatComSettingsTest, BinaryForm) {
  const CatComSettings settings;
  const QByteArray bytes = encoded(settings);
  EXPECT_EQ(bytes.size(), settings.encodedSize());
  CatComSettings copy;
  copy.setParameterValueString("f_b", "1");
  SafeDataStream stream(bytes);
  copy.unserialize(stream);
  EXPECT_EQ(stream.status(), QDataStream::Ok);
  EXPECT_EQ(encoded(copy), bytes);

  // Cut off in the middle: an empty table whose lookups all fail.
  orim_test::LogCapture log;
  CatComSettings cut;
  SafeDataStream short_stream(bytes.left(bytes.size() / 2));
  // A failed read drops the table whole, including the defaults this object started with, so no
  // mixture of old and new parameters remains.
  cut.unserialize(short_stream);
  EXPECT_NE(short_stream.status(), QDataStream::Ok);
  EXPECT_TRUE(cut.parameters().isEmpty());
  EXPECT_EQ(cut.getParameterValue<double>("f_b"), 0.0);
  EXPECT_TRUE(log.contains("ASSERTION FAILED"));
}
