/*
 * Feeds a writer of a fixed total length with writes of various sizes and checks the pieces it
 * hands to its sink. The table test compares piece sizes, joined bytes and the result of finish,
 * while the last test has the sink refuse a piece and checks that the failure sticks.
 */
#include "common/comm/parcel_piece_writer.h"

#include <gtest/gtest.h>

#include <QList>

namespace {

QByteArray counting(int n) {
  QByteArray bytes(n, Qt::Uninitialized);
  // Values repeat only after 251 bytes, so in these short runs a lost, doubled or swapped byte
  // shows.
  for (int i = 0; i < n; ++i) bytes[i] = char(i % 251);
  return bytes;
}

struct Pieces {
  QList<QByteArray> pieces;
  bool whole = false;
  QByteArray joined() const {
    QByteArray all;
    for (const QByteArray& piece : pieces) all += piece;
    return all;
  }
};

// Writes `writes` (lengths, bytes taken in order from one counting block)
// into a writer of `total` bytes and pieces of `piece`.
Pieces write(qint64 total, int piece, const QList<int>& writes) {
  Pieces run;
  ParcelPieceWriter writer(total, piece, [&run](const QByteArray& p) {
    run.pieces << p;
    return true;
  });
  EXPECT_TRUE(writer.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
  int sum = 0;
  for (int n : writes) sum += n;
  const QByteArray source = counting(sum);
  int at = 0;
  for (int n : writes) {
    // A write reports its full length even when bytes are dropped: with a total of 6, the second
    // write of {4, 5} returns 5 though only 2 fit.
    EXPECT_EQ(writer.write(source.constData() + at, n), n);
    at += n;
  }
  // The pieces are complete only after finish: with 8 bytes in pieces of 3 and 5 written, it pads
  // the open piece and adds a last one of 2.
  run.whole = writer.finish();
  return run;
}

TEST(ParcelPieceWriter, PiecesJoinToTheParcelOfItsExactLength) {
  struct Case {
    const char* name;
    qint64 total;
    int piece;
    QList<int> writes;
    bool whole;
    QList<int> piece_sizes;
  };
  const Case cases[] = {
      {"one write, pieces and a short rest", 10, 4, {10}, true, {4, 4, 2}},
      {"many small writes across piece ends", 9, 3, {1, 1, 5, 2}, true, {3, 3, 3}},
      {"a piece larger than the parcel", 5, 64, {2, 3}, true, {5}},
      {"a short value is padded with zeros", 8, 3, {5}, false, {3, 3, 2}},
      {"bytes past the length are dropped", 6, 4, {4, 5}, false, {4, 2}},
      {"an empty parcel hands nothing", 0, 4, {}, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Pieces run = write(c.total, c.piece, c.writes);
    EXPECT_EQ(run.whole, c.whole);
    QList<int> sizes;
    for (const QByteArray& piece : run.pieces) sizes << piece.size();
    EXPECT_EQ(sizes, c.piece_sizes);
    int written = 0;
    for (int n : c.writes) written += n;
    // With 9 written for a total of 6, this keeps 6 and pads none; with 5 for 8, it keeps 5 and
    // adds 3 zeros.
    const QByteArray expected = counting(written).left(int(c.total)) +
                                QByteArray(int(std::max<qint64>(c.total - written, 0)), '\0');
    EXPECT_EQ(run.joined(), expected);
  }
}

TEST(ParcelPieceWriter, AfterTheSinkRefusesNothingMoreIsHandedOver) {
  int calls = 0;
  ParcelPieceWriter writer(12, 4, [&calls](const QByteArray&) { return ++calls < 2; });
  ASSERT_TRUE(writer.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
  EXPECT_EQ(writer.write(counting(6)), 6);   // first piece taken
  // Two bytes are still held from the first write, so two of these four complete the second piece.
  EXPECT_EQ(writer.write(counting(4)), -1);  // second refused
  EXPECT_EQ(writer.write(counting(2)), -1);
  EXPECT_FALSE(writer.finish());
  EXPECT_TRUE(writer.sinkFailed());
  EXPECT_EQ(calls, 2);
}

}  // namespace
