/*
 * Checks the binary form of parameter matrices and mapping lists from both sides. Matrices are
 * encoded, measured against hand-computed sizes and read back; one mapping is compared byte by
 * byte; and damaged copies of a good record must be refused without changing the target. The
 * damage is done at computed byte offsets, so a change of layout also means adjusting those
 * offsets.
 */
#include "core/records/parameter_matrix_stream.h"
#include "testing/stream_test_support.h"

namespace {

PelzoParameterMatrix twoPortThreePoints() {
  PelzoParameterMatrix matrix;
  matrix.setNumPorts(2);
  matrix.setFreq({1e9, 2e9, 3e9}, 0);
  // 2 * 2 elements at 3 points make 12 values per component. They differ from one another, so a
  // shifted or swapped value shows up in the comparison.
  std::vector<double> re(12), im(12);
  for (int i = 0; i < 12; ++i) {
    re[i] = 0.1 * i;
    im[i] = -0.05 * i;
  }
  matrix.setReIm(re, im);
  return matrix;
}

PelzoParameterMatrix::PortDefinitionMappings fourMappings() {
  PelzoParameterMatrix::PortDefinitionMappings mappings(4);
  // Rows and columns run through (0,0), (0,1), (1,0), (1,1), and the mode columns alternate, so
  // that all three mode codes occur in the list.
  for (int i = 0; i < 4; ++i) {
    mappings[i].row = i / 2;
    mappings[i].col = i % 2;
    mappings[i].row_type = CdsDifferential;
    mappings[i].col_type = i % 2 == 0 ? CdsCommon : CdsSingle;
    mappings[i].mode_row = 7 + i;
    mappings[i].mode_col = 3;
  }
  return mappings;
}

QByteArray encodeMatrix(const PelzoParameterMatrix& matrix) {
  return writeToBytes([&](SafeDataStream& s) { writeParameterMatrix(s, matrix); });
}

bool identical(const PelzoParameterMatrix& a, const PelzoParameterMatrix& b) {
  // The time fields are compared explicitly, so the result does not depend on whether operator==
  // covers them.
  return a == b && a.getTimePoints() == b.getTimePoints() && a.getTimeStep() == b.getTimeStep() &&
         a.getReferenceResponse() == b.getReferenceResponse();
}

class MatrixStream : public LogCapture {};

TEST_F(MatrixStream, RecordsRoundTripWithTheirSizes) {
  PelzoParameterMatrix mixed = twoPortThreePoints();
  mixed.setPortDefinitionType(PortDefinitionHybrid);
  mixed.setPortDefinitionMappings(fourMappings());
  // The degree sign takes two bytes in UTF-8, and the size is counted in bytes. The literal is
  // split because C is a hex digit and would otherwise become part of the \xb0 escape.
  mixed.setComment(
      "! Messung bei 23 \xc2\xb0"
      "C\n! zweite Zeile");
  PelzoParameterMatrix time;
  time.setNumPorts(1);
  time.setParameterType(ParameterTime);
  // With no frequencies, the record is valid only if the size check counts time points: 1 port at
  // 3 points needs the 3 values per component set below.
  time.setFreq({}, 0);
  time.setTimePoints({0.0, 1e-12, 2e-12});
  time.setTimeStep(1e-12);
  time.setDataVectors({0.0, 0.5, 1.0}, {0.0, 0.0, 0.0});
  time.setReferenceResponse({0.0, 0.25, 0.5});
  time.setRefImpedance(ImpedanceValue(100.0, Ohm));

  struct Case {
    const char* name;
    PelzoParameterMatrix matrix;
    qint64 size;
  };
  const Case cases[] = {
      {"default", PelzoParameterMatrix(), 100},
      {"2-port, 3 points", twoPortThreePoints(), 316},
      {"mixed mode, comment", mixed, 316 + 4 * 52 + qint64(mixed.getComment().size())},
      {"time parameters", time, 100 + 8 * (3 + 3 + 3 + 3)},
  };
  for (const Case& c : cases) {
    const QByteArray bytes = encodeMatrix(c.matrix);
    EXPECT_EQ(bytes.size(), c.size) << c.name;
    EXPECT_EQ(serializedSizeOfParameterMatrix(c.matrix), c.size) << c.name;
    // Starts from a filled matrix, so the default case also shows that reading replaces old
    // contents with empty ones.
    PelzoParameterMatrix read = twoPortThreePoints();
    SafeDataStream in(bytes);
    readParameterMatrix(in, read);
    EXPECT_TRUE(in.ok()) << c.name;
    // The reader must use up exactly what the writer produced; leftover bytes would shift whatever
    // follows an embedded matrix.
    EXPECT_TRUE(in.atEnd()) << c.name;
    EXPECT_TRUE(identical(read, c.matrix)) << c.name;
  }
}

TEST_F(MatrixStream, MappingRecordIsFiftyTwoBytes) {
  PelzoParameterMatrix::PortDefinitionMappings one(1);
  one[0].row = 1;
  one[0].col = 2;
  one[0].row_type = CdsCommon;
  one[0].col_type = CdsSingle;
  one[0].mode_row = 3;
  one[0].mode_col = 4;
  const QByteArray bytes =
      writeToBytes([&](SafeDataStream& s) { writePortDefinitionMappingList(s, one); });
  // Pins field order, widths and byte order, which a round trip alone would miss if writer and
  // reader changed together. The list is 8 bytes of count plus 52 for the entry.
  const QByteArray expected = QByteArray::fromHex(
      "0000000000000001"  // count
      "00000001"
      "00000001"  // versions
      "0000000000000001"
      "0000000000000002"
      "00000001"
      "00000001"
      "00000002"  // version, mode codes
      "0000000000000003"
      "0000000000000004");
  EXPECT_EQ(bytes, expected);
}

TEST_F(MatrixStream, BadRecordsLeaveTheMatrixUnchanged) {
  const QByteArray good = encodeMatrix(twoPortThreePoints());
  QByteArray version_two = good;
  version_two.replace(0, 4, int32Bytes(2));
  QByteArray bad_format = good;
  // Data format sits behind version, three vectors, unit, ports, reference
  // value and unit, and the parameter type.
  const int format_offset = 4 + (8 + 96) + (8 + 96) + (8 + 24) + 4 + 4 + 8 + 4 + 4;
  bad_format.replace(format_offset, 4, int32Bytes(9));
  // The port count behind version, three vectors and the unit: 12 values per
  // component do not fit 3 ports at 3 points, nor 0 ports.
  const int ports_offset = 4 + (8 + 96) + (8 + 96) + (8 + 24) + 4;
  QByteArray three_ports = good;
  three_ports.replace(ports_offset, 4, int32Bytes(3));
  QByteArray no_ports = good;
  no_ports.replace(ports_offset, 4, int32Bytes(0));
  QByteArray uneven = good;
  // The second vector one value shorter (its count and one double less).
  uneven.replace(4 + 8 + 96, 8, QByteArray::fromHex("000000000000000b"));
  // Count and data shrink together, from 12 to 11 values, so the later fields still line up and
  // the refusal comes from the unequal lengths, not from a misread stream.
  uneven.remove(4 + 8 + 96 + 8, 8);

  struct Case {
    const char* name;
    QByteArray bytes;
    QDataStream::Status status;
  };
  const Case cases[] = {
      {"version 2", version_two, QDataStream::ReadCorruptData},
      {"truncated", good.left(good.size() - 3), QDataStream::ReadPastEnd},
      {"data format 9", bad_format, QDataStream::ReadCorruptData},
      {"3 ports for 2-port data", three_ports, QDataStream::ReadCorruptData},
      {"0 ports with data", no_ports, QDataStream::ReadCorruptData},
      {"components of unequal length", uneven, QDataStream::ReadCorruptData},
  };
  // Differs from the good record in ports, unit and values, so even a partly applied read would be
  // noticed.
  PelzoParameterMatrix previous;
  previous.setNumPorts(1);
  previous.setFreq({5.0, 6.0}, 2);
  previous.setReIm({1.0, 2.0}, {3.0, 4.0});
  for (const Case& c : cases) {
    PelzoParameterMatrix read = previous;
    SafeDataStream in(c.bytes);
    readParameterMatrix(in, read);
    EXPECT_EQ(in.status(), c.status) << c.name;
    EXPECT_TRUE(identical(read, previous)) << c.name;
  }
  EXPECT_TRUE(logged(">>(): Datastream version mismatch: Found version 2, expected >=1, <=1."));
}

TEST_F(MatrixStream, MappingListCountIsBoundedByTheBytesPresent) {
  // The stream holds the 64-bit count 1 and then the int32 30. That leaves 4 bytes where one
  // mapping needs 52, so the count is refused.
  const QByteArray bytes = writeToBytes([](SafeDataStream& s) { *s.stream_ << qint64(1) << 30; });
  PelzoParameterMatrix::PortDefinitionMappings mappings = fourMappings();
  SafeDataStream in(bytes);
  readPortDefinitionMappingList(in, mappings);
  EXPECT_EQ(in.status(), QDataStream::ReadCorruptData);
  // The four old entries are gone, because the list is cleared before its count is read.
  EXPECT_TRUE(mappings.empty());
}

}  // namespace
