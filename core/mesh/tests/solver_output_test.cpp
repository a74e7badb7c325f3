// The solver output records: unpacking the three packings, ranges and display sizes, conductor
// lists, stream round trips with exact sizes, older versions and refused versions.

#include "core/mesh/solver_output.h"
#include "libraries/support/safe_data_stream.h"
#include "testing/log_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace Core::Mesh;
using C = std::complex<double>;

// Returns the bytes that encode() writes for one record. They start with the record's version
// number, which the version tests below patch in place.
QByteArray encoded(const DataStreamEncodable& record) {
  QByteArray bytes;
  SafeDataStream out(&bytes);
  record.encode(out);
  return bytes;
}

// Builds a record with every kind of list filled. The seed scales the leading numbers, so records
// made with different seeds differ and a mix-up between them shows after a round trip.
SolverOutputData filledData(double seed) {
  SolverOutputData d;
  d.frequency = 1e9 * seed;
  d.traceSpace = 1 * seed;
  d.dielectricSize = 2 * seed;
  d.conductorSize = 3 * seed;
  d.triangleValuesA = {seed, 2};
  d.nodeValues = {3, 4, 5};
  // NaN compares unequal to itself, so a record holding it can't be checked value by value after a
  // round trip. The stream test compares re-encoded bytes instead.
  d.extraValues = {std::numeric_limits<double>::quiet_NaN(), 1};
  d.points = {0, 0, 1, 0, 0, 1};
  d.edges = QVector<double>(7, seed);
  d.triangles = {0, 1, 2, 1};
  d.triangleMarks = {0};
  d.listsA[2] = {0.0};
  d.displayInts[4] = 1;
  d.complexValues = {C(0, 0)};
  d.packedFirst = {1, 2, 3};
  d.packedSecond = {4, 5, 6};
  d.excitation = {1, 2, 3, 4, 5, 6};
  d.geometry.points = {{0, 0}, {1, 0}, {0, 1}};
  d.geometry.triangles = {{0, 1, 2, 1}};
  d.initConductorLists(2);
  // Must come after the packed lists, node values and geometry are set, because it derives the
  // matrix, ranges and display sizes from them. Three packed entries give a 2 x 2 matrix.
  d.takeSolverResults(GcResults, false);
  return d;
}

}  // namespace

TEST(SolverOutput, UnpackingTheThreePackings) {
  struct Case {
    const char* name;
    int kind;
    QVector<double> first, second;
    // (row, column) -> (first, second) expected
    QVector<QVector<C>> matrix;
  };
  // A symmetric N x N matrix packs into N(N+1)/2 entries, so lists of 1, 3 and 6 give N = 1, 2 and
  // 3. In the GC case 10 and 11 are the diagonal and 12 fills both off-diagonal places; in the RL
  // case 11 is the off-diagonal one.
  const Case cases[] = {
      {"GC, diagonal first",
       GcResults,
       {10, 11, 12},
       {20, 21, 22},
       {{C(10, 20), C(12, 22)}, {C(12, 22), C(11, 21)}}},
      {"RL, both by rows for N = 2",
       RlResults,
       {10, 11, 12},
       {20, 21, 22},
       {{C(10, 20), C(11, 21)}, {C(11, 21), C(12, 22)}}},
      // L by columns: (0,0) (0,1) (1,1) (0,2) (1,2) (2,2); R by rows: (0,0) (0,1) (0,2) (1,1)
      // (1,2) (2,2).
      {"Lext, N = 3",
       LextResults,
       {0, 1, 2, 3, 4, 5},
       {10, 11, 12, 13, 14, 15},
       {{C(0, 10), C(1, 11), C(3, 12)},
        {C(1, 11), C(2, 13), C(4, 14)},
        {C(3, 12), C(4, 14), C(5, 15)}}},
      {"empty second list", GcResults, {7}, {}, {{C(7, 0)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SolverOutputData d;
    d.packedFirst = c.first;
    d.packedSecond = c.second;
    d.takeSolverResults(c.kind, true);
    EXPECT_EQ(d.matrix, c.matrix);
    // A missing second list is filled up to the length of the first, which is why the last case
    // reads its imaginary part as 0.
    EXPECT_EQ(d.packedSecond.size(), d.packedFirst.size());
  }
}

TEST(SolverOutput, RangesDisplaySizesAndConductorLists) {
  SolverOutputData d;
  // The box runs from -2 to 8 and from 3 to 4, so its area is 10, the number under both square
  // roots below.
  d.geometry.points = {{-2, 3}, {8, 3}, {8, 4}};  // 10 x 1 units
  d.nodeValues = {0.5, -1.0, 2.0, 99.0};          // the fourth has no point
  d.extraValues = {std::numeric_limits<double>::quiet_NaN(), 3.0, -4.0};
  d.takeSolverResults(GcResults, true);  // field data skipped: nothing changes
  EXPECT_EQ(d.defaultScale, 0.0);
  EXPECT_EQ(d.bounds[1], 0.0);

  d.takeSolverResults(GcResults, false);
  // Pairs of minimum and maximum: x, y, an unused-here zero pair, node values and extra values.
  // The node value 99 is left out because there are only three points, and the NaN is skipped,
  // leaving -4 to 3.
  const double expected_bounds[10] = {-2, 8, 3, 4, 0, 0, -1, 2, -4, 3};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(d.bounds[i], expected_bounds[i]) << i;
  // s1 is 0.01 and s2 about 0.0316. Five times their mean is 0.104, the value expected for both
  // the default scale and the first display size.
  const double s1 = std::sqrt(10.0 / 100000.0), s2 = std::sqrt(10.0 / 10000.0);
  EXPECT_NEAR(d.defaultScale, 0.104, 1e-3);
  EXPECT_DOUBLE_EQ(d.displaySizes[0], 5 * (s1 + s2) / 2);
  EXPECT_DOUBLE_EQ(d.displaySizes[7], s1);
  EXPECT_DOUBLE_EQ(d.displaySizes[8], s2);

  // The first conductor gets 1 and the others 0. A count of 0 still gives one entry, so the lists
  // don't end up empty.
  for (const auto& [count, expected] :
       {std::pair<int, QVector<double>>{3, {1, 0, 0}}, {1, {1}}, {0, {1}}}) {
    d.initConductorLists(count);
    EXPECT_EQ(d.conductorListA, expected);
    EXPECT_EQ(d.conductorListC, expected);
  }
}

TEST(SolverOutput, StreamRoundTripsWithExactSizes) {
  SolverOutput output;
  // Seeds 1 to 6 go to the six data records, one each, so a reader that swapped gc, rl and lext or
  // the two frequencies would be caught.
  for (int i = 0; i < 2; ++i) {
    SolverOutputFrequency f;
    f.complexRows = {{C(1, 2)}, {C(3, 4), C(5, 6)}};
    f.gc = filledData(1 + i);
    f.rl = filledData(3 + i);
    f.lext = filledData(5 + i);
    output.frequencies.append(f);
  }
  output.corrections = {{RlgcR, 1.5}, {RlgcC, -2.0}};

  const QByteArray bytes = encoded(output);
  // encodedSize() is computed apart from encode(), so the two have to agree at each level: whole
  // output, one frequency, one data record.
  EXPECT_EQ(bytes.size(), output.encodedSize());
  EXPECT_EQ(encoded(output.frequencies[0]).size(), output.frequencies[0].encodedSize());
  EXPECT_EQ(encoded(output.frequencies[0].gc).size(), output.frequencies[0].gc.encodedSize());

  SolverOutput back;
  SafeDataStream in(bytes);
  back.unserialize(in);
  ASSERT_TRUE(in.ok());
  EXPECT_EQ(encoded(back), bytes);
  EXPECT_EQ(back.corrections, output.corrections);
  // The second frequency's lext was filled with seed 6, and conductorSize is 3 * seed.
  EXPECT_EQ(back.frequencies[1].lext.conductorSize, 18.0);
  EXPECT_EQ(back.frequencies[1].rl.matrix, output.frequencies[1].rl.matrix);
}

TEST(SolverOutput, OlderVersionsAndRefusedVersions) {
  // A data record of version 2 has no sweep values: a fresh record keeps zeros.
  QByteArray v2 = encoded(filledData(1));
  // The sweep values end the record as three doubles of 8 bytes, so cutting 24 bytes leaves what
  // version 2 held.
  v2.chop(24);
  // The version is a big-endian qint32 at the start, so byte 3 is its lowest byte and setting it
  // is enough for small versions.
  v2[3] = 2;
  SolverOutputData old;
  {
    SafeDataStream in(v2);
    old.unserialize(in);
    EXPECT_TRUE(in.ok());
  }
  EXPECT_EQ(old.conductorSize, 0.0);
  EXPECT_EQ(old.frequency, 1e9);

  // A SolverOutput of version 1 has no corrections.
  SolverOutput output;
  output.corrections = {{RlgcL, 3.0}};
  QByteArray v1 = encoded(output);
  // The single correction takes 12 bytes, a qint32 key and a double; the other 8 belong to the
  // list around it.
  v1.chop(8 + 12);
  v1[3] = 1;
  SolverOutput read;
  // Filled beforehand to show that reading version 1 leaves existing corrections alone and doesn't
  // clear them.
  read.corrections = {{RlgcG, 9.0}};
  {
    SafeDataStream in(v1);
    read.unserialize(in);
    EXPECT_TRUE(in.ok());
  }
  EXPECT_EQ(read.corrections, (QHash<qint32, double>{{RlgcG, 9.0}}));

  struct Refusal {
    DataStreamEncodable* record;
    qint32 version;
    const char* text;
  };
  SolverOutputData data;
  SolverOutputFrequency frequency;
  SolverOutput whole;
  // Each version lies just outside the accepted range of its record: 4 above 3, 2 above 1 and 0
  // below 1.
  const Refusal refusals[] = {
      {&data, 4,
       "SolverOutputData::unserialize(): Datastream version mismatch: Found version 4, "
       "expected >=1, <=3."},
      {&frequency, 2,
       "SolverOutputFrequency::unserialize(): Datastream version mismatch: Found "
       "version 2, expected >=1, <=1."},
      {&whole, 0,
       "SolverOutput::unserialize(): Datastream version mismatch: Found version 0, "
       "expected >=1, <=2."},
  };
  for (const Refusal& r : refusals) {
    QByteArray bytes;
    {
      SafeDataStream out(&bytes);
      // Nothing follows the version, so the reader has to refuse it before it asks for more data.
      // Reading on would run past the end and not give the ReadCorruptData status expected below.
      out << r.version;
    }
    // Has to exist before unserialize() runs, or the message would not be captured.
    orim_test::LogCapture log;
    SafeDataStream in(bytes);
    r.record->unserialize(in);
    EXPECT_EQ(in.status(), QDataStream::ReadCorruptData) << r.text;
    EXPECT_TRUE(log.contains(r.text)) << log.text();
  }
}
