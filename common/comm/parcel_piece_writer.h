#pragma once
// A write-only device that cuts one parcel of known length into pieces and
// hands each piece to a sink as soon as it is full, so a large data chunk
// leaves while its value is still being encoded and never sits whole in
// memory. The pieces follow one another as the parcel's bytes do; the peer
// reassembles them like any parcel.
//
//   ParcelPieceWriter writer(parcel_size, 1 << 20, [&](const QByteArray& piece) {
//     return controller->sendParcel(piece, true);
//   });
//   writer.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
//   ... write the header and the value through a QDataStream on &writer ...
//   bool whole = writer.finish();
//
// The parcel comes out exactly `total` bytes long whatever is written, so
// the framing of the connection holds even when an encoder miscounts: bytes
// beyond the length are dropped, and finish() pads a short parcel with
// zeros (the receiver's reader then refuses the value).

#include <QByteArray>
#include <QIODevice>

#include <functional>

class ParcelPieceWriter : public QIODevice {
  Q_OBJECT
 public:
  // False: the piece could not be sent (the connection is gone); every
  // later write fails.
  using Sink = std::function<bool(const QByteArray& piece)>;

  ParcelPieceWriter(qint64 total, int piece_size, Sink sink);
  ~ParcelPieceWriter() override;

  bool isSequential() const override { return true; }

  // Pads the parcel to its length and hands the last piece over. True when
  // the sink took every piece and exactly `total` bytes were written.
  bool finish();

  // Bytes written so far, those beyond the length included.
  qint64 offered() const { return offered_; }
  // Whether any piece reached the sink (part of the parcel may be on its way).
  bool handedAny() const { return handed_any_; }
  bool sinkFailed() const { return failed_; }

 protected:
  qint64 readData(char* data, qint64 max_size) override;
  qint64 writeData(const char* data, qint64 size) override;

 private:
  // Appends up to `size` bytes of the parcel, handing full pieces over.
  bool place(const char* data, qint64 size);
  bool handOver();

  const qint64 total_;
  const int piece_size_;
  Sink sink_;
  QByteArray piece_;
  int piece_target_ = 0;
  qint64 placed_ = 0;
  qint64 offered_ = 0;
  bool failed_ = false;
  bool handed_any_ = false;
};
