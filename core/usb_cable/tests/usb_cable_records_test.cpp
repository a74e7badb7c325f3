/*
 * Pins the byte layout of the settings and result records and how they behave when a stream is
 * damaged. A result is a 4-byte version followed by 61 tables, each starting with its entry count,
 * so an empty table is just a zero count. The tests use this to build streams by hand and to find
 * the offset of a table from the sizes of partly filled results. Failed reads are judged by the
 * stream status, by what the record still holds, and by the captured log.
 */
#include "core/usb_cable/usb_cable_result.h"
#include "core/usb_cable/usb_cable_settings.h"
#include "testing/stream_test_support.h"
#include "testing/usb_cable/usb_cable_results.h"

#include <QBuffer>

#include <gtest/gtest.h>

using Core::UsbCableResult;
using Core::UsbCableSettings;

namespace {

QByteArray encodeResult(const UsbCableResult& result, bool native_counts = false) {
  return writeToBytes([&](SafeDataStream& s) {
    if (native_counts) {
      // Native counts take 4 bytes where the default form takes 8, so an empty result shrinks from
      // 492 to 248 bytes.
      s.setNativeFormsEnabled(true);
      s.pushNativeCountForm(true);
    }
    result.encode(s);
  });
}

QByteArray int64Bytes(qint64 value) {
  // Writes the bare 8 bytes to the underlying stream, the same form as a table's entry count.
  return writeToBytes([value](SafeDataStream& s) { *s.stream_ << value; });
}

}  // namespace

using UsbCableRecordsTest = LogCapture;

TEST_F(UsbCableRecordsTest, SettingsStreamForm) {
  UsbCableSettings settings;
  EXPECT_EQ(encodeResult(UsbCableResult()).size(), 492);
  const QByteArray bytes = writeToBytes([&](SafeDataStream& s) { settings.encode(s); });
  // Two big-endian 32-bit integers: version 1, then compliance type 0, the default.
  EXPECT_EQ(bytes, QByteArray::fromHex("0000000100000000"));
  EXPECT_EQ(settings.encodedSize(), bytes.size());

  // 7 is no known compliance type. It must still survive the round trip, since neither the setter
  // nor the reader limits the range.
  settings.setComplianceType(7);
  UsbCableSettings read;
  SafeDataStream in(writeToBytes([&](SafeDataStream& s) { settings.encode(s); }));
  read.unserialize(in);
  EXPECT_TRUE(in.ok());
  EXPECT_EQ(read.getComplianceType(), 7);
}

TEST_F(UsbCableRecordsTest, DefaultResultSizesAndRoundTrip) {
  const QByteArray bytes = encodeResult(UsbCableResult());
  EXPECT_EQ(bytes.size(), 4 + 61 * 8);
  EXPECT_EQ(encodeResult(UsbCableResult(), true).size(), 4 + 61 * 4);
  // Reading starts from a filled record, so the equality below holds only if an empty table in the
  // stream clears what the record held before.
  UsbCableResult read = orim_test::filledUsbCableResult();
  SafeDataStream in(bytes);
  read.unserialize(in);
  EXPECT_TRUE(in.ok());
  EXPECT_EQ(read, UsbCableResult());
}

TEST_F(UsbCableRecordsTest, VersionMismatchLeavesRecordsUnchanged) {
  // The 500 zero bytes are more than the 488 that 61 empty tables need, so the stream is not too
  // short. Only version 2 can cause the refusal, and a reader that went on after it would empty
  // the tables.
  const QByteArray bytes = int32Bytes(2) + QByteArray(500, '\0');
  UsbCableResult result = orim_test::filledUsbCableResult();
  SafeDataStream in(bytes);
  result.unserialize(in);
  EXPECT_EQ(in.status(), QDataStream::ReadCorruptData);
  EXPECT_EQ(result, orim_test::filledUsbCableResult());
  EXPECT_TRUE(
      logged("Core::UsbCableResult::unserialize(): Datastream version mismatch: Found "
             "version 2, expected >=1, <=1."));

  UsbCableSettings settings;
  settings.setComplianceType(2);
  // The stream offers type 1, but the record must keep its 2, as the version is refused before the
  // type is taken over.
  SafeDataStream in2(int32Bytes(2) + int32Bytes(1));
  settings.unserialize(in2);
  EXPECT_EQ(in2.status(), QDataStream::ReadCorruptData);
  EXPECT_EQ(settings.getComplianceType(), 2);
}

TEST_F(UsbCableRecordsTest, StreamCutInsideATableEmptiesItAndKeepsTheLaterOnes) {
  // Tables 1 to 29 and a part of table 30 (usb2_il_sdd21_db_) of a filled result.
  const UsbCableResult written = orim_test::filledUsbCableResult();
  QByteArray bytes = encodeResult(written);
  // Where table 30 ends: the size of a result holding tables 1 to 30 only, less the 31 empty
  // blocks after them.
  UsbCableResult head;
  // These setters fill tables 1 to 30 except the reserved tenth. Both keys are copied, so the
  // first 30 tables encode to the same number of bytes as in the full result.
  for (int key : {0, 1}) {
    head.setIl(key, written.getIlFreq(key), written.getIlDb(key));
    head.setIlLimit(key, written.getIlLimitFreq(key), written.getIlLimitDb(key));
    head.setIlFit(key, written.getIlFitFreq(key), written.getIlFitDb(key));
    head.setIlFitAtNyquist(key, written.getIlFitAtNyquist(key));
    head.setIlFitAt2G5(key, written.getIlFitAt2G5(key));
    head.setIlFitAt10G(key, written.getIlFitAt10G(key));
    head.setImrLimit(key, written.getImrLimitIl(key), written.getImrLimitDb(key));
    head.setImrValue(key, written.getImrValue(key));
    head.setImrPassValue(key, written.getImrPassValue(key));
    head.setIrlLimit(key, written.getIrlLimitIl(key), written.getIrlLimitDb(key));
    head.setIrlValue(key, written.getIrlValue(key));
    head.setIrlPassValue(key, written.getIrlPassValue(key));
    head.setConversionLimit(key, written.getConversionLimitFreq(key),
                            written.getConversionLimitDb(key));
    head.setConversion(key, written.getConversionFreq(key), written.getConversionDb(key),
                       written.getConversion12Freq(key), written.getConversion12Db(key));
    head.setConversionWorst(key, written.getConversionWorst(key));
    head.setUsb2IlLimit(key, written.getUsb2IlLimitFreq(key), written.getUsb2IlLimitDb(key));
    head.setUsb2Il(key, written.getUsb2IlFreq(key), written.getUsb2IlSdd12Db(key),
                   written.getUsb2IlSdd21Db(key));
  }
  // The 31 empty tables after table 30 take 8 bytes each, 248 in all. Cutting 5 bytes before the
  // end of table 30 then lands inside its last number.
  const int end_of_30 = encodeResult(head).size() - 31 * 8;
  bytes.truncate(end_of_30 - 5);

  // These two values belong to tables behind the cut. They are set before the read to show that a
  // table which is never reached keeps its old content.
  UsbCableResult before;
  before.setIfext(9, QPointF(1, 2));
  before.setDdFextLimit(11, {1.0}, {2.0});
  UsbCableResult read = before;
  SafeDataStream in(bytes);
  log_.clear();
  read.unserialize(in);
  EXPECT_NE(in.status(), QDataStream::Ok);
  EXPECT_EQ(read.getUsb2IlFreq(1), written.getUsb2IlFreq(1));
  EXPECT_EQ(read.getUsb2IlSdd12Db(0), written.getUsb2IlSdd12Db(0));
  // Only the last bytes of the table are missing, yet both keys are gone: a table that fails part
  // way is emptied as a whole.
  EXPECT_EQ(read.getUsb2IlSdd21Db(0), QVector<double>());
  EXPECT_EQ(read.getUsb2IlSdd21Db(1), QVector<double>());
  EXPECT_EQ(read.getIfext(9), QPointF(1, 2));
  EXPECT_EQ(read.getDdFextLimitDb(11), QVector<double>{2.0});
  EXPECT_EQ(read.getUsb2IlAt50M(0), QPointF());
  // Tables 31 to 61 each refuse once.
  const std::string text = log_.text();
  size_t refusals = 0;
  for (size_t at = text.find("Datastream status is not OK."); at != std::string::npos;
       at = text.find("Datastream status is not OK.", at + 1))
    ++refusals;
  // 61 tables less the 30 that were started leaves 31. The log was cleared just before the read,
  // so no earlier message is counted.
  EXPECT_EQ(refusals, 31u);
}

TEST_F(UsbCableRecordsTest, RepeatedKeyKeepsTheSecondAndReservedIsEmpty) {
  // A result stream whose first table holds key 3 twice.
  QByteArray bytes = int32Bytes(1) + int64Bytes(2);
  for (double value : {1.0, 2.0})
    bytes += writeToBytes([&](SafeDataStream& s) { s << qint32(3) << QVector<double>{value}; });
  // The other 60 tables must be present as zero counts, or the read would run out of data and fail
  // for another reason.
  for (int i = 1; i < 61; ++i) bytes += int64Bytes(0);
  UsbCableResult read;
  SafeDataStream in(bytes);
  read.unserialize(in);
  EXPECT_TRUE(in.ok());
  EXPECT_EQ(read.getIlFreq(3), QVector<double>{2.0});

  // The tenth table (reserved) is an empty block however full the result is.
  const QByteArray filled = encodeResult(orim_test::filledUsbCableResult(1));
  UsbCableResult nine_tables;
  const UsbCableResult f = orim_test::filledUsbCableResult(1);
  for (int key : {0, 1}) {
    nine_tables.setIl(key, f.getIlFreq(key), f.getIlDb(key));
    nine_tables.setIlLimit(key, f.getIlLimitFreq(key), f.getIlLimitDb(key));
    nine_tables.setIlFit(key, f.getIlFitFreq(key), f.getIlFitDb(key));
    nine_tables.setIlFitAtNyquist(key, f.getIlFitAtNyquist(key));
    nine_tables.setIlFitAt2G5(key, f.getIlFitAt2G5(key));
    nine_tables.setIlFitAt10G(key, f.getIlFitAt10G(key));
  }
  // Nine tables are filled, so 61 - 9 = 52 empty blocks of 8 bytes follow them. The first of these
  // is where the reserved table starts, and the full result has the same offset because its first
  // nine tables are equal.
  const int reserved_at = encodeResult(nine_tables).size() - 52 * 8;
  EXPECT_EQ(filled.mid(reserved_at, 8), int64Bytes(0));
}

TEST_F(UsbCableRecordsTest, ImpossibleCountsAreRefusedWithoutAnException) {
  // One count is the largest 32-bit value, far more than the 40 bytes behind it can hold; the
  // other is negative. Both must end in a corrupt-data status and an unchanged record, not in a
  // failed allocation.
  for (qint64 count : {qint64(2147483647), qint64(-1)}) {
    const QByteArray bytes = int32Bytes(1) + int64Bytes(count) + QByteArray(40, '\x01');
    UsbCableResult read;
    SafeDataStream in(bytes);
    EXPECT_NO_THROW(read.unserialize(in));
    EXPECT_EQ(in.status(), QDataStream::ReadCorruptData) << count;
    EXPECT_EQ(read, UsbCableResult());
  }
}

TEST_F(UsbCableRecordsTest, FilledResultRoundTripsThroughPlainDataStreams) {
  const UsbCableResult written = orim_test::filledUsbCableResult();
  QByteArray bytes;
  {
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Writer and reader must set the same stream version, since Qt's own types may be encoded
    // differently from one version to another.
    out.setVersion(QDataStream::Qt_4_6);
    out << written;
  }
  UsbCableResult read;
  QDataStream in(bytes);
  in.setVersion(QDataStream::Qt_4_6);
  in >> read;
  EXPECT_EQ(in.status(), QDataStream::Ok);
  // Reaching the end shows that the reader takes exactly as many bytes as the writer put out.
  EXPECT_TRUE(in.atEnd());
  EXPECT_EQ(read, written);
  EXPECT_EQ(read.getDdFextN15Db(1), written.getDdFextN15Db(1));
  // This check and the last one make sure that the values compared were really filled, so that two
  // empty tables do not count as a match.
  EXPECT_FALSE(read.getDdFextN15Db(1).isEmpty());
  EXPECT_EQ(read.getIddxt(0), written.getIddxt(0));
  EXPECT_NE(read.getIddxt(0), QPointF());
}
