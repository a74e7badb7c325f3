/*
 * Bytes written fill one buffer through place(), which calls handOver() at each full piece; a
 * refusal by the sink sets failed_ and ends the work. offered_ counts what callers wrote, placed_
 * what entered the parcel, so finish() pads by the second and judges by the first.
 */
#include "common/comm/parcel_piece_writer.h"

#include <algorithm>
#include <utility>

ParcelPieceWriter::ParcelPieceWriter(qint64 total, int piece_size, Sink sink)
    : total_(std::max<qint64>(total, 0)),
      piece_size_(std::max(piece_size, 1)),
      sink_(std::move(sink)) {}

ParcelPieceWriter::~ParcelPieceWriter() = default;

qint64 ParcelPieceWriter::readData(char*, qint64) {
  return -1;
}

qint64 ParcelPieceWriter::writeData(const char* data, qint64 size) {
  if (failed_)
    return -1;
  offered_ += size;
  if (!place(data, std::min(size, total_ - placed_)))
    return -1;
  // Bytes dropped past total_ count as written too: a smaller result would look like a write error
  // to the stream.
  return size;
}

bool ParcelPieceWriter::place(const char* data, qint64 size) {
  while (size > 0) {
    // A total of 10 with pieces of 4 gives the targets 4, 4 and 2.
    if (piece_.isEmpty()) {
      // Sized exactly: what waits to be sent is counted by its size.
      piece_target_ = static_cast<int>(std::min<qint64>(piece_size_, total_ - placed_));
      piece_.reserve(piece_target_);
    }
    const int n = static_cast<int>(std::min<qint64>(size, piece_target_ - piece_.size()));
    if (data != nullptr) {
      piece_.append(data, n);
      data += n;
    } else {
      piece_.append(n, '\0');
    }
    size -= n;
    placed_ += n;
    if (piece_.size() == piece_target_ && !handOver())
      return false;
  }
  return true;
}

bool ParcelPieceWriter::handOver() {
  QByteArray piece;
  piece.swap(piece_);
  handed_any_ = true;
  if (!sink_(piece)) {
    failed_ = true;
    return false;
  }
  return true;
}

bool ParcelPieceWriter::finish() {
  if (!failed_ && placed_ < total_)
    place(nullptr, total_ - placed_);
  return !failed_ && offered_ == total_;
}
