/*
 * Checks the text and file helpers against real files and against Qt's own conversions. The save
 * tests make a save fail by a bad path, an exception of the producer, a size limit or a full file
 * system, then look at what the folder holds. The number tests compare the fast conversion with a
 * slow reference built from QString::number. The remaining tests cover colour texts with optional
 * alpha and splitting at separators.
 */
#include "libraries/support/text_helpers.h"
#include "testing/file_size_limit.h"
#include "testing/small_file_system.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

QByteArray fileBytes(const QString& name) {
  QFile file(name);
  // A file that cannot be opened gives a marker text, so that a missing file is not mistaken for
  // an empty one.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(TextHelpers, SaveDataToFile) {
  QTemporaryDir dir;
  const QString name = dir.filePath("new/sub/out.bin");
  // The explicit size 7 carries the zero byte through; the two missing folders of the path are
  // created on the way.
  EXPECT_EQ(saveDataToFile(name, "abc\0def", 7), QString());
  EXPECT_EQ(fileBytes(name), QByteArray("abc\0def", 7));
  EXPECT_EQ(saveDataToFile(name, "xy\0z", -1), QString());  // replaced, up to the zero byte
  EXPECT_EQ(fileBytes(name), QByteArray("xy"));
  // A folder cannot be opened as a file.
  const QString error = saveDataToFile(dir.path(), "a", 1);
  // The reason after the prefix comes from the system and can vary, so only its presence is
  // checked.
  EXPECT_TRUE(error.startsWith("Cannot save to file: ")) << error.toStdString();
  EXPECT_GT(error.size(), QString("Cannot save to file: ").size());
}

// Bytes made while they are saved: the pieces in order; an exception of the maker cancels the
// save and keeps the previous file.
TEST(TextHelpers, SaveProducedDataToFile) {
  QTemporaryDir dir;
  const QString name = dir.filePath("made.bin");
  QByteArray expected;
  EXPECT_EQ(saveProducedDataToFile(name,
                                   [&](const SaveWriter& write) {
                                     for (int i = 0; i < 40; ++i) {
                                       // The first piece is empty and the last has 3,900,000
                                       // bytes, 78,000,000 in all. The running total first passes
                                       // the 8 MiB at which saveProducedDataToFile starts
                                       // writeback with the piece for i = 13 (9,100,000 bytes), so
                                       // that step runs several times in one save.
                                       const QByteArray piece(i * 100000, char('a' + i % 26));
                                       expected += piece;
                                       write(piece.constData(), piece.size());
                                     }
                                   }),
            QString());
  EXPECT_TRUE(fileBytes(name) == expected);
  // The three bytes go to the temporary file only. The catch block of the save cancels it and
  // throws the same exception on, so the caller sees std::runtime_error and not an error text.
  EXPECT_THROW(saveProducedDataToFile(name,
                                      [&](const SaveWriter& write) {
                                        write("xyz", 3);
                                        throw std::runtime_error("stop");
                                      }),
               std::runtime_error);
  EXPECT_TRUE(fileBytes(name) == expected);
  // The file list shows that neither the finished nor the cancelled save left its temporary file
  // behind.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"made.bin"}));
}

// A disk that fills up during the save: under the write buffer's size (the
// whole text goes out at once on the final flush), past it and far past it.
// The save reports the failure and the previous file stays whole, with no
// temporary file left beside it.
TEST(TextHelpers, AFullDiskKeepsThePreviousFile) {
  QTemporaryDir dir;
  const QString name = dir.filePath("out.txt");
  const QByteArray previous(3000, 'p');
  ASSERT_EQ(saveDataToFile(name, previous.constData(), previous.size()), QString());
  for (const int size : {5000, 20000, 300000}) {
    SCOPED_TRACE(size);
    const QByteArray bytes(size, 'n');
    // The limit of 4096 bytes lies between the 3000 bytes of the previous file and the smallest
    // new size, so each of the three saves must hit it. The outcome comes back as a number and is
    // checked outside the limited call.
    const int code = orim_test::runWithFileSizeLimit(4096, [&] {
      const QString error = saveDataToFile(name, bytes.constData(), bytes.size());
      // The prefix has 21 characters, so a longer text means that a reason follows it.
      return error.startsWith("Cannot save to file: ") && error.size() > 21 ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(fileBytes(name), previous);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"out.txt"}));
  }
}

// The same on a file system that is full: the previous file and nothing else stays.
TEST(TextHelpers, AFullFileSystemKeepsThePreviousFile) {
  // Each return value names the step that failed: 2 for the preparation, 3 for the error text, 4
  // for the contents of the old file and 5 for the list of files.
  const int code = orim_test::runOnSmallFileSystem(64 * 1024, [](const QString& folder) {
    const QString name = folder + "/out.txt";
    const QByteArray previous(3000, 'p');
    if (!saveDataToFile(name, previous.constData(), previous.size()).isEmpty() ||
        !orim_test::fillFileSystem(folder, 4096))
      return 2;
    const QByteArray bytes(20000, 'n');
    const QString error = saveDataToFile(name, bytes.constData(), bytes.size());
    if (!error.startsWith("Cannot save to file: ") || error.size() <= 21)
      return 3;
    if (fileBytes(name) != previous)
      return 4;
    return QDir(folder).entryList(QDir::Files) == QStringList({"filler", "out.txt"}) ? 0 : 5;
  });
  if (code == orim_test::kNoSmallFileSystem)
    GTEST_SKIP() << "no tmpfs can be mounted here";
  EXPECT_EQ(code, 0);
}

TEST(TextHelpers, RoundTripNumberText) {
  struct Case {
    // 0.1 reads back from 15 digits, 1/3 needs 16 and 0.1 + 0.2 needs 17, so the table reaches
    // every length the conversion can choose.
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.1, "0.1"},
      {1.0 / 3.0, "0.3333333333333333"},
      {1e-5, "1e-05"},
      {50, "50"},
      {-2.5e300, "-2.5e+300"},
      {0.1 + 0.2, "0.30000000000000004"},
      {std::numeric_limits<double>::infinity(), "inf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(numberToRoundTripString(c.value), QString(c.text));
  }
  // NaN equals nothing, itself included, so it is compared as text and not by reading it back.
  EXPECT_EQ(numberToRoundTripString(std::nan("")), "nan");
  // This comparison takes 0.0 and -0.0 as equal; the sign in the text is compared in the next
  // test, whose list holds both.
  for (double x : {M_PI, 1.0 / 7.0, 123456.789e-200, -0.0})
    EXPECT_EQ(numberToRoundTripString(x).toDouble(), x);
}

// The fast text is Qt's 'g' text of 15, 16 or 17 digits, whichever reads back
// first, for every double: random magnitudes, random bit patterns, exact
// decimal ties (which Qt rounds away from zero), values of few bits and the
// edges.
TEST(TextHelpers, RoundTripNumberTextEqualsQtsDefinition) {
  // The reference result. For NaN no text ever compares equal, so the loop runs out and the text
  // of the 17-digit round stays.
  const auto qt = [](double value) {
    QString text;
    for (int digits = 15; digits <= 17; ++digits) {
      text = QString::number(value, 'g', digits);
      bool ok = false;
      if (text.toDouble(&ok) == value && ok)
        break;
    }
    return text;
  };
  // The fixed seed gives the same values on every run, so a reported mismatch can be reproduced.
  std::mt19937_64 rng(17);
  // The exponents reach past both ends of the double range: near -320 the products are subnormal
  // or zero, and above about 308 the power overflows to infinity.
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0), exponent(-320.0, 310.0);
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                0.1,
                                1e15,
                                1e16,
                                1e17,
                                1e21,
                                1e-5,
                                1e-4,
                                5e-324,
                                1.7976931348623157e308,
                                2.5,
                                -7e-7,
                                -102294929197497.625,
                                801656380903059.25,
                                123456789012345678.0};
  for (int i = 0; i < 100000; ++i) values.push_back(mantissa(rng) * std::pow(10.0, exponent(rng)));
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t bits = rng();
    double value;
    // Copying the bits gives any double with its exact pattern, NaN and infinities among them.
    std::memcpy(&value, &bits, sizeof value);
    values.push_back(value);
  }
  // Values of few bits have short exact decimals: ties and near-ties.
  for (int i = 0; i < 40000; ++i)
    values.push_back(
        std::ldexp(static_cast<double>(rng() >> (11 + rng() % 53)), -static_cast<int>(rng() % 70)));
  int mismatches = 0;
  for (double value : values) {
    // The leading "x" shows that the number is appended to what the array already holds; mid(1)
    // takes it off again for the comparison.
    QByteArray bytes("x");
    appendRoundTripNumber(bytes, value);
    // Every mismatch is counted, but only the first five are printed, so a broken conversion does
    // not flood the output. Comparing texts also works for NaN and tells -0 from 0.
    if (bytes.mid(1) != qt(value).toLatin1() && ++mismatches <= 5)
      ADD_FAILURE() << "value " << qt(value).toStdString() << " gave "
                    << bytes.mid(1).toStdString();
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(TextHelpers, ColourHexTexts) {
  EXPECT_EQ(colorToHexString(QColor(255, 0, 0)), "#ff0000");
  // Alpha is written only when it is not 255, as two hex digits padded with a zero: 10 becomes
  // "0a".
  EXPECT_EQ(colorToHexString(QColor(255, 0, 0, 10)), "#ff00000a");
  EXPECT_EQ(colorToHexString(QColor(1, 2, 3, 255)), "#010203");
  const QColor translucent = colorFromRgbaString("#ff00000a");
  EXPECT_EQ(translucent.rgb(), QColor(Qt::red).rgb());
  EXPECT_EQ(translucent.alpha(), 10);
  EXPECT_EQ(colorFromRgbaString("#ff0000"), QColor(255, 0, 0));
  // "zz" is no hex number, so the alpha becomes 0 while the first seven characters still give red.
  EXPECT_EQ(colorFromRgbaString("#ff0000zz").alpha(), 0);
  EXPECT_EQ(colorFromRgbaString("red"), QColor(Qt::red));
  // This text also has nine characters and so takes the branch with alpha: "no colo" is no colour,
  // and setting an alpha does not make it valid.
  EXPECT_FALSE(colorFromRgbaString("no colour").isValid());
  const QColor round = colorFromRgbaString(colorToHexString(QColor(12, 34, 56, 78)));
  EXPECT_EQ(round, QColor(12, 34, 56, 78));
}

TEST(TextHelpers, SplitByAnyOfKeepsEveryEmptyPart) {
  using Parts = QList<QByteArray>;
  struct Case {
    const char* name;
    QByteArray data;
    QByteArray separators;
    Parts parts;
  };
  const Case cases[] = {
      {"adjacent and trailing", "a,,b,", ",", Parts{"a", "", "b", ""}},
      {"empty input", "", ",", Parts{""}},
      {"no separator", "abc", ",", Parts{"abc"}},
      {"any of several", "1;2\t3 4", ";\t", Parts{"1", "2", "3 4"}},
      {"only separators", ";;", ";", Parts{"", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // n separator bytes always give n + 1 parts: the three commas of "a,,b," give four, and empty
    // input gives one empty part. The separators are a set of single bytes, not a sequence.
    EXPECT_EQ(splitByAnyOf(c.data, c.separators), c.parts);
  }
}

}  // namespace
