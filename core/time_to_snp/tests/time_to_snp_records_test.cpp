// The waveform CSV reader, the binary forms of the two records and their meta-types.
#include "core/cat/cat_csv_table.h"
#include "core/startup/core_meta_types.h"
#include "core/time_to_snp/time_to_snp.h"
#include "core/time_to_snp/time_to_snp_csv.h"
#include "core/time_to_snp/time_to_snp_meta_types.h"
#include "core/time_to_snp/time_to_snp_result.h"
#include "core/time_to_snp/time_to_snp_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support/safe_data_stream.h"
#include "testing/log_capture.h"
#include "testing/report_capture.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using Core::TimeToSnpResult;
using Core::TimeToSnpSettings;

// Compares element by element, counting two NaNs as equal. Plain == on the vectors would fail
// wherever a blank cell was stored as NaN, since NaN never equals itself.
bool sameValues(const QVector<double>& a, const QVector<double>& b) {
  // The loop indexes b by a's length, so unequal sizes have to leave here first.
  if (a.size() != b.size())
    return false;
  for (int i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i]))))
      return false;
  return true;
}

// Values and units are compared as stored, without conversion: 1 ns and 1000 ps count as
// different. That is what the tests need to show that a record was left untouched or came back
// exactly from a stream.
bool sameSettings(const TimeToSnpSettings& a, const TimeToSnpSettings& b) {
  return sameValues(a.getTime(), b.getTime()) && sameValues(a.getTdr(), b.getTdr()) &&
         sameValues(a.getTdt(), b.getTdt()) && a.getRiseTime().value == b.getRiseTime().value &&
         a.getRiseTime().unit == b.getRiseTime().unit &&
         a.getStopFrequency().value == b.getStopFrequency().value &&
         a.getStopFrequency().unit == b.getStopFrequency().unit &&
         a.getStopTime().value == b.getStopTime().value &&
         a.getStopTime().unit == b.getStopTime().unit;
}

// Settings whose fields all differ from those of a default-constructed record (12.5 ns against 30
// ps for the rise time, one-element vectors against empty ones). A reader that resets or
// overwrites a field before it fails is therefore caught by comparing with a second marked().
TimeToSnpSettings marked() {
  TimeToSnpSettings settings;
  settings.setTime({7.0});
  settings.setTdr({8.0});
  settings.setTdt({9.0});
  settings.setRiseTime({12.5, TimeNs});
  settings.setStopFrequency({3.0, FrequencyKHz});
  settings.setStopTime({4.0, TimeMs});
  return settings;
}

class TimeToSnpCsvTest : public ::testing::Test {
 protected:
  // Returns the path of a new file. The counter gives each call its own name, so a test can write
  // several files. The QFile closes when it goes out of scope, which puts the contents on disk
  // before the reader opens the path. The check is an EXPECT because ASSERT macros cannot be used
  // in a function that returns a value.
  QString write(const QByteArray& contents) {
    const QString name = dir_.filePath(QStringLiteral("wave%1.csv").arg(++count_));
    QFile file(name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    return name;
  }

  // googletest builds a new fixture for each test, so the directory and the counter start afresh
  // together and the files are removed with the fixture.
  QTemporaryDir dir_;
  int count_ = 0;
};

TEST_F(TimeToSnpCsvTest, ReadsTheThreeColumnsAndRefusesBadFiles) {
  const double nan = std::nan("");
  // An empty `error` means the file must load; the three vectors are then the expected columns.
  // For a refused file they stay empty and are not looked at.
  struct Case {
    const char* name;
    QByteArray contents;
    QString error;
    QVector<double> time, tdr, tdt;
  };
  const Case cases[] = {
      {"header line",
       "Time (s),TDR (V),TDT (V)\n0,0,0\n1e-11,0.25,0\n",
       "Line 1, column 1 of CSV contains invalid value.",
       {},
       {},
       {}},
      {"semicolons and commas",
       "0;0;0\n1e-11;0.25;0\n2e-11,0.25,0\n",
       "",
       {0, 1e-11, 2e-11},
       {0, 0.25, 0.25},
       {0, 0, 0}},
      {"empty field and short line",
       "0,0,0\n1e-11,,0.1\n2e-11\n",
       "",
       {0, 1e-11, 2e-11},
       {0, nan, nan},
       {0, 0.1, nan}},
      {"CRLF and extra fields",
       "0,0,0,9\r\n1e-11,0.25,0.5,9\r\n",
       "",
       {0, 1e-11},
       {0, 0.25},
       {0, 0.5}},
      {"bad value after two blank lines",
       "\n\n0,x,0\n1e-11,0,0\n",
       "Line 3, column 2 of CSV contains invalid value.",
       {},
       {},
       {}},
      {"one line", "0,0,0\n", "No data found in CSV", {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Marked anew for each case, so that nothing loaded by the case before can hide a change or a
    // missing one.
    TimeToSnpSettings settings = marked();
    const QString error = Core::timeToSnpLoadInputCsv(settings, write(c.contents));
    EXPECT_EQ(error, c.error);
    if (!c.error.isEmpty()) {
      EXPECT_TRUE(sameSettings(settings, marked()));
      continue;
    }
    EXPECT_TRUE(sameValues(settings.getTime(), c.time));
    EXPECT_TRUE(sameValues(settings.getTdr(), c.tdr));
    EXPECT_TRUE(sameValues(settings.getTdt(), c.tdt));
    // The rise time is the setting the file does not determine. Stop frequency and stop time are
    // derived from the samples, so they are not expected to keep their marked values here.
    EXPECT_EQ(settings.getRiseTime().value, 12.5);  // kept
    EXPECT_EQ(settings.getRiseTime().unit, TimeNs);
  }
}

// With 2001 samples 10 ps apart, the stop frequency is the Nyquist frequency, 0.5 / 1e-11 s = 5e10
// Hz, given as 50000 MHz. The stop time is the last sample's, 2000 * 10 ps = 20 ns.
TEST_F(TimeToSnpCsvTest, StopFrequencyAndTimeFollowTheSamples) {
  QByteArray contents;
  // Seventeen significant digits are enough to bring a double back exactly, so the text form adds
  // no error to the time axis.
  for (int j = 0; j <= 2000; ++j) contents += QByteArray::number(j * 1e-11, 'g', 17) + ",0,0\n";
  TimeToSnpSettings settings;
  ASSERT_EQ(Core::timeToSnpLoadInputCsv(settings, write(contents)), "");
  EXPECT_EQ(settings.getTime().size(), 2001);
  EXPECT_NEAR(settings.getStopFrequency().value, 50000.0, 1e-6);
  EXPECT_EQ(settings.getStopFrequency().unit, FrequencyMHz);
  EXPECT_NEAR(settings.getStopTime().value, 20.0, 1e-12);
  EXPECT_EQ(settings.getStopTime().unit, TimeNs);
}

// What the reader keeps as NaN (a missing column, a blank cell) or reads as a number too large
// for the transform reaches the conversion, which refuses it instead of giving NaN S-parameters.
TEST_F(TimeToSnpCsvTest, NonFiniteSamplesOfAFileAreRefusedByTheConversion) {
  const auto file = [](const std::function<QByteArray(int)>& line) {
    QByteArray contents;
    for (int j = 0; j < 801; ++j) contents += line(j) + "\n";
    return contents;
  };
  const auto time = [](int j) { return QByteArray::number(j * 1e-11, 'g', 17); };
  // A step from 0 to 0.25 V within one sample, the level the conversion expects of the incident
  // step, so that the only reason for a refusal is the sample a case replaces.
  const auto level = [](int j) { return QByteArray(j >= 1 ? "0.25" : "0"); };
  // Builds row j, with both voltages replaced in row `at` alone. Rows count from 0 and the
  // messages from 1, so a blank cell at row 4 is reported as sample 5, and row 800 is the last
  // sample, 801.
  const auto sample = [&](int j, int at, const QByteArray& tdr, const QByteArray& tdt) {
    return time(j) + "," + (j == at ? tdr : level(j)) + "," + (j == at ? tdt : level(j));
  };
  struct Case {
    const char* name;
    QByteArray contents;
    std::string cause;
  };
  const Case cases[] = {
      {"no TDT column", file([&](int j) { return time(j) + "," + level(j); }),
       "The TDT waveform holds no numbers: its column is missing or empty."},
      {"blank TDR cell", file([&](int j) { return sample(j, 4, "", "0.25"); }),
       "TDR sample 5 is not a finite number."},
      {"NaN TDT", file([&](int j) { return sample(j, 9, "0.25", "NaN"); }),
       "TDT sample 10 is not a finite number."},
      {"Inf TDR", file([&](int j) { return sample(j, 800, "Inf", "0.25"); }),
       "TDR sample 801 is not a finite number."},
      {"1e308 TDT", file([&](int j) { return sample(j, 400, "0.25", "1e308"); }),
       "The TDT waveform is too large to convert: its spectrum overflows."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TimeToSnpSettings settings;
    // Loading has to succeed for all of these files, including the texts "NaN", "Inf" and "1e308";
    // the refusal under test comes from the conversion.
    ASSERT_EQ(Core::timeToSnpLoadInputCsv(settings, write(c.contents)), "");
    ASSERT_EQ(settings.getTime().size(), 801);
    TimeToSnpResult result;
    orim_test::ReportCapture reports;
    EXPECT_THROW(Core::timeToSnpCalculate(settings, &result), ERuntimeError);
    EXPECT_FALSE(result.getFreqDomainPn());
    ASSERT_EQ(reports.reports().size(), 1u);
    // Only the cause is searched for, as the report may carry other text around it.
    EXPECT_NE(reports.reports()[0].find(c.cause), std::string::npos) << reports.reports()[0];
  }
}

// A line is read in place, field by field; one beyond a sane length is refused by its number.
TEST_F(TimeToSnpCsvTest, AnOverlongLineIsRefusedByItsNumber) {
  // The first three fields take 12 characters and each further one adds 5, so the loop ends at 12
  // + 5 * 209713 = 1048577, one character over the limit. The blank second line in the file below
  // is counted too, which puts this line at number 4.
  QByteArray wide = "2e-11,0.25,0";
  while (wide.size() <= Core::kCatCsvMaxLineLength) wide += ",0.25";
  TimeToSnpSettings settings = marked();
  EXPECT_EQ(Core::timeToSnpLoadInputCsv(settings, write("0,0,0\n\n1e-11,0.25,0\n" + wide + "\n")),
            "Line 4 of CSV is too long (more than 1048576 characters).");
  EXPECT_TRUE(sameSettings(settings, marked()));
  // At the limit the line is read; its fields past the third are ignored.
  wide.truncate(Core::kCatCsvMaxLineLength);
  // The cut at the limit can fall inside a field (here it leaves ",0.2"). Dropping back to the
  // last comma leaves whole fields only, 1048572 characters.
  wide.truncate(wide.lastIndexOf(','));
  ASSERT_EQ(Core::timeToSnpLoadInputCsv(settings, write("0,0,0\n1e-11,0.25,0\n" + wide)), "");
  EXPECT_TRUE(sameValues(settings.getTdr(), {0, 0.25, 0.25}));
}

// The expected text comes from a failed open of the same path, so the test does not depend on the
// platform's wording. It must not be empty, because an empty string is how the loader reports
// success.
TEST_F(TimeToSnpCsvTest, UnopenableFileReturnsItsErrorText) {
  TimeToSnpSettings settings = marked();
  const QString missing = dir_.filePath(QStringLiteral("missing.csv"));
  QFile file(missing);
  file.open(QIODevice::ReadOnly);
  EXPECT_EQ(Core::timeToSnpLoadInputCsv(settings, missing), file.errorString());
  EXPECT_FALSE(file.errorString().isEmpty());
  EXPECT_TRUE(sameSettings(settings, marked()));
}

// Takes the common base, so the same helper gives the bytes of the settings and of the result.
QByteArray encoded(const DataStreamEncodable& record) {
  QByteArray bytes;
  SafeDataStream stream(&bytes);
  record.encode(stream);
  return bytes;
}

// The record takes 64 bytes plus 8 for each sample. Three times, three TDR values and the one TDT
// value left from marked() make 7 samples, hence 120 bytes.
TEST(TimeToSnpRecords, SettingsStreamAndSize) {
  TimeToSnpSettings settings = marked();
  settings.setTime({0, 1e-11, 2e-11});
  settings.setTdr({0, 0.25, std::nan("")});
  const QByteArray bytes = encoded(settings);
  EXPECT_EQ(settings.encodedSize(), 64 + 8 * 7);
  EXPECT_EQ(bytes.size(), settings.encodedSize());
  EXPECT_EQ(TimeToSnpSettings().encodedSize(), 64);
  EXPECT_EQ(encoded(TimeToSnpSettings()).size(), 64);

  TimeToSnpSettings read;
  SafeDataStream stream(bytes);
  // Besides equal contents, the stream must end up exactly at its end: bytes left over would be
  // read as the start of whatever follows the record.
  read.unserialize(stream);
  EXPECT_TRUE(stream.ok());
  EXPECT_TRUE(stream.atEnd());
  EXPECT_TRUE(sameSettings(read, settings));

  // Defaults: 30 ps rise time, 0 GHz, 0 ns.
  const TimeToSnpSettings defaults;
  EXPECT_EQ(defaults.getRiseTime().value, 30.0);
  EXPECT_EQ(defaults.getRiseTime().unit, TimePs);
  EXPECT_EQ(defaults.getStopFrequency().unit, FrequencyGHz);
  EXPECT_EQ(defaults.getStopTime().unit, TimeNs);
}

TEST(TimeToSnpRecords, BadStreamsLeaveTheRecordsUnchanged) {
  QByteArray version2 = encoded(TimeToSnpSettings());
  // The stream begins with the version as a four-byte big-endian integer, so byte 3 is its lowest
  // byte and this turns version 1 into 2.
  version2[3] = 2;
  {
    orim_test::LogCapture log;
    TimeToSnpSettings settings = marked();
    SafeDataStream stream(version2);
    settings.unserialize(stream);
    EXPECT_EQ(stream.status(), QDataStream::ReadCorruptData);
    EXPECT_TRUE(
        log.contains("Core::TimeToSnpSettings::unserialize(): Datastream version "
                     "mismatch: Found version 2, expected >=1, <=1."))
        << log.text();
    EXPECT_TRUE(sameSettings(settings, marked()));
  }
  {
    // A count of more elements than bytes, and a cut record.
    QByteArray huge = encoded(TimeToSnpSettings());
    // Byte 4 is the highest byte of the count that follows the version, which becomes 0x7f000000,
    // over two thousand million elements.
    huge[4] = 0x7f;
    // The second input keeps 40 of the 88 bytes of a marked record (64 + 8 * 3).
    for (const QByteArray& bytes : {huge, encoded(marked()).left(40)}) {
      orim_test::LogCapture log;
      TimeToSnpSettings settings = marked();
      SafeDataStream stream(bytes);
      settings.unserialize(stream);
      EXPECT_FALSE(stream.ok());
      EXPECT_TRUE(sameSettings(settings, marked()));
    }
  }
  {
    orim_test::LogCapture log;
    PortNetworkPtr network(new Core::PortNetwork());
    TimeToSnpResult result;
    // The result starts with a network, so a failed read that cleared or replaced it would show in
    // the pointer comparison below.
    result.setFreqDomainPn(network);
    QByteArray bytes = encoded(TimeToSnpResult());
    bytes[3] = 2;
    SafeDataStream stream(bytes);
    result.unserialize(stream);
    EXPECT_EQ(stream.status(), QDataStream::ReadCorruptData);
    EXPECT_TRUE(
        log.contains("Core::TimeToSnpResult::unserialize(): Datastream version "
                     "mismatch: Found version 2, expected >=1, <=1."));
    EXPECT_EQ(result.getFreqDomainPn(), network);
  }
}

TEST(TimeToSnpRecords, ResultStreamsItsNetwork) {
  registerCoreMetaTypes();  // the registry that re-creates port networks
  const TimeToSnpResult empty;
  // Four bytes of version 1, then a single zero byte where there is no network.
  EXPECT_EQ(encoded(empty), QByteArray::fromHex("0000000100"));
  EXPECT_EQ(empty.encodedSize(), 5);

  PortNetworkPtr network(new Core::PortNetwork());
  PelzoParameterMatrix matrix;
  matrix.setNumPorts(1);
  matrix.setFreq({1e9, 2e9}, FrequencyHz);
  matrix.setReIm({0.5, 0.25}, {0.0, -0.125});
  network->setName(QStringLiteral("frequency"));
  network->setMatrix(matrix, true);
  TimeToSnpResult result;
  result.setFreqDomainPn(network);
  const TimeToSnpResult copy(result);
  EXPECT_EQ(copy.getFreqDomainPn(), network);  // copies share the network

  const QByteArray bytes = encoded(result);
  EXPECT_EQ(bytes.size(), result.encodedSize());
  TimeToSnpResult read;
  SafeDataStream stream(bytes);
  read.unserialize(stream);
  ASSERT_TRUE(stream.ok());
  // Stops the test before the null pointer would be dereferenced. The network read is a new
  // object, so it is compared by name and matrix and not by pointer.
  ASSERT_TRUE(read.getFreqDomainPn());
  EXPECT_EQ(read.getFreqDomainPn()->getName(), "frequency");
  EXPECT_EQ(read.getFreqDomainPn()->getMatrix(), matrix);
}

TEST(TimeToSnpRecords, MetaTypesRegisterOnceAndStream) {
  // The return value is not checked, because another test in the same process may have registered
  // the types already. After this call they are registered in any case, so the next one must
  // return false.
  registerTimeToSnpMetaTypes();
  EXPECT_FALSE(registerTimeToSnpMetaTypes());
  const int id = QMetaType::type("TimeToSnpSettings");
  // The short and the qualified name must lead to one type id, so that either spelling finds the
  // same stream operators.
  EXPECT_EQ(id, QMetaType::type("Core::TimeToSnpSettings"));
  EXPECT_NE(QMetaType::type("TimeToSnpResult"), QMetaType::UnknownType);

  const TimeToSnpSettings settings = marked();
  QByteArray bytes;
  {
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // QMetaType::save goes through the registered stream operators and returns false if the type
    // has none. Its bytes must match those of encode() called directly.
    ASSERT_TRUE(QMetaType::save(out, id, &settings));
  }
  EXPECT_EQ(bytes, encoded(settings));
  TimeToSnpSettings read;
  QDataStream in(bytes);
  ASSERT_TRUE(QMetaType::load(in, id, &read));
  EXPECT_TRUE(sameSettings(read, settings));
}

}  // namespace
