#pragma once
// The bytes of received parcels that one connection has handed to its
// owner's thread and the owner has not handled yet, shared by the socket
// worker's thread and the owner's. A worker whose owner falls behind (a
// flood of solver output into a busy window) stops reading from the socket
// at the bound instead of queueing all there is; the kernel's buffer then
// fills and the peer's sender waits, so nothing is lost and memory stays
// bounded on both sides.

#include <QtGlobal>

#include <mutex>

class ReceiveQueueBound {
 public:
  // The workbench's bound. The solver's end has none: its owner thread runs
  // the scripts, and a paused solver would stall a workbench that sends.
  static constexpr qint64 kWorkbenchLimit = qint64(64) << 20;

  // 0 (the default) for no bound; tests set a small one. A worker whose owner
  // holds nothing reads anyway, so a parcel larger than the bound arrives.
  void setLimit(qint64 bytes);

  // Worker side: parcels of `bytes` were handed to the owner.
  void posted(qint64 bytes);
  // Worker side: true when the owner holds the bound or more; the worker
  // then reads no more until handled() tells it to go on.
  bool pauseIfFull();
  // Owner side: a parcel was handled. True when this ends a pause: the
  // worker is to be told to read again.
  bool handled(qint64 bytes);

  qint64 pending() const;

 private:
  mutable std::mutex mutex_;
  qint64 limit_ = 0;
  qint64 held_ = 0;
  bool paused_ = false;
};
