// The COM result record: defaults, binary form and CSV text.

#include "core/cat/cat_com_result.h"
#include "libraries/support/safe_data_stream.h"
#include "testing/log_capture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Core;

namespace {

// Pins the stored form of a COM result by encoding records to bytes, decoding them into other
// records and comparing, and by damaging chosen bytes to see the decoder refuse them. Several
// tests depend on exact byte offsets, so a change to the layout has to be matched here. The
// remaining tests cover the texts made from a result: the two-line CSV and the number forms used
// in its rows.
QByteArray encoded(const CatComResult& result) {
  QByteArray bytes;
  SafeDataStream stream(&bytes);
  result.encode(stream);
  return bytes;
}

}  // namespace

TEST(CatComResultTest, NewRecordEncodesTo256Bytes) {
  const QByteArray bytes = encoded(CatComResult());
  // The 40 fixed bytes leave 216, which is room for 27 empty lists at 8 bytes per count.
  EXPECT_EQ(bytes.size(), 256);
  EXPECT_EQ(CatComResult().encodedSize(), 256);
  CatComResult copy;
  // The target is filled with other values first, so a field that decoding leaves untouched shows
  // up below.
  copy.com_db_ = 1;
  copy.icn_ = {3.0, 1};
  copy.addRow("x", "y");
  SafeDataStream stream(bytes);
  copy.unserialize(stream);
  EXPECT_EQ(stream.status(), QDataStream::Ok);
  EXPECT_TRUE(std::isnan(copy.com_db_) && std::isnan(copy.fom_) && std::isnan(copy.snr_db_));
  EXPECT_EQ(copy.icn_.value, 0.0);
  EXPECT_EQ(copy.icn_.unit, 2);
  EXPECT_TRUE(copy.rows_.isEmpty());
}

TEST(CatComResultTest, RoundTripKeepsEveryField) {
  CatComResult result;
  result.com_db_ = 3.1;
  result.fom_ = -12.5;
  result.snr_db_ = 20;
  result.icn_ = {1.25, 1};
  result.ild_db_ = {0.1, -0.2};
  result.ild_freqs_ = {1e9, 2e9};
  result.icr_db_ = {30};
  result.icr_freqs_ = {1e9};
  result.setFittedInsertionLoss({{1, 2}, {3, 4}, {5, 6}});
  result.fitted_il_freqs_ = {1, 2, 3};
  result.bathtub_total_noise_.lists[3] = {1e-3, 2e-3};
  result.bathtub_xtalk_.lists[0] = {0.5};
  result.addRow("FOM", "1");
  // The repeated name shows that rows are an ordered list: a map would keep one "FOM" and lose the
  // other value.
  result.addRow("FOM", "2");
  result.addRow("Ω", "\"q\"");
  const QByteArray bytes = encoded(result);
  EXPECT_EQ(bytes.size(), result.encodedSize());
  CatComResult copy;
  SafeDataStream stream(bytes);
  copy.unserialize(stream);
  ASSERT_EQ(stream.status(), QDataStream::Ok);
  // Comparing the bytes of a second encoding covers the fields not checked by name, the bathtub
  // lists among them.
  EXPECT_EQ(encoded(copy), bytes);
  EXPECT_EQ(copy.rows_[1].second, "2");
  EXPECT_EQ(copy.fitted_il_[2], std::complex<double>(5, 6));

  // Three complex values: a count of 3, then six doubles, behind the 40 fixed bytes and the
  // four lists before them.
  CatComResult il;
  il.setFittedInsertionLoss({{1, 2}, {3, 4}, {5, 6}});
  const QByteArray il_bytes = encoded(il);
  // Skips 72 bytes, 40 fixed and 32 for the four empty counts, so the next read is the count of
  // the fitted loss.
  SafeDataStream reader(il_bytes.mid(40 + 4 * 8));
  qint64 count = 0;
  double values[6] = {};
  reader >> count;
  for (double& v : values) reader >> v;
  EXPECT_EQ(count, 3);
  EXPECT_EQ(values[5], 6.0);
}

TEST(CatComResultTest, RefusesOtherVersions) {
  orim_test::LogCapture log;
  QByteArray bytes = encoded(CatComResult());
  // The version is a big-endian 32-bit number at the front, so its low byte is the fourth: 1
  // becomes 2.
  bytes[3] = 2;
  CatComResult copy;
  SafeDataStream stream(bytes);
  copy.unserialize(stream);
  EXPECT_EQ(stream.status(), QDataStream::ReadCorruptData);
  EXPECT_TRUE(
      log.contains("Core::CatComResult::unserialize(): Datastream version mismatch: Found "
                   "version 2, expected >=1, <=1."));
}

TEST(CatComResultTest, CorruptCountsAllocateNothing) {
  CatComResult result;
  result.addRow("a", "b");
  QByteArray bytes = encoded(result);
  // The row count sits 8 bytes before the two texts (16 + 2 bytes) at the end.
  QByteArray big;
  {
    SafeDataStream w(&big);
    w << (qint64(1) << 40);
  }
  // Each text is an 8-byte length and one character, so the count starts 26 bytes from the end. It
  // now claims 2^40 rows, which the decoder has to refuse before it reserves memory for them.
  bytes.replace(bytes.size() - 18 - 8, 8, big);
  CatComResult copy;
  SafeDataStream stream(bytes);
  copy.unserialize(stream);
  EXPECT_EQ(stream.status(), QDataStream::ReadCorruptData);
  EXPECT_TRUE(copy.rows_.isEmpty());
}

TEST(CatComResultTest, CsvText) {
  CatComResult result;
  EXPECT_EQ(result.toCsvText(), QByteArray("\n"));
  result.addRow("COM(dB)", "3.1");
  result.addRow("FOM", "-12.5");
  EXPECT_EQ(result.toCsvText(), QByteArray("\"COM(dB)\",\"FOM\"\n\"3.1\",\"-12.5\"\n"));
}

TEST(CatComResultTest, RowNumberForms) {
  EXPECT_EQ(catComFormatNumber(1.5, 5), "1.5");
  // The second argument counts significant digits, not decimals: 12.890625 at 5 gives 12.891, and
  // 12 at 1 has to turn to the exponent form.
  EXPECT_EQ(catComFormatNumber(12.890625, 5), "12.891");
  EXPECT_EQ(catComFormatNumber(6.4453125, 5), "6.4453");
  EXPECT_EQ(catComFormatNumber(2, 1), "2");
  EXPECT_EQ(catComFormatNumber(12, 1), "1e+01");
  EXPECT_EQ(catComFormatNumber(1.234e-5, 4), "1.234e-05");
  EXPECT_EQ(catComFormatTapList({3.22265625e9, 1.2890625e10, 3.22265625e9}),
            "3.22266e+09;1.28906e+10;3.22266e+09;");
  EXPECT_EQ(catComFormatTapList({}), "");
}
