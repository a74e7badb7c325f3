#pragma once
// The bytes one connection holds for sending, shared by the sending thread
// and the socket worker's thread. A sender that would take the total past
// the bound waits until the worker has written enough (or the connection is
// gone), so a script printing without end while its peer does not read
// holds a bounded amount of memory instead of all there is.

#include <QtGlobal>

#include <condition_variable>
#include <mutex>

class SendQueueBound {
 public:
  static constexpr qint64 kDefaultLimit = qint64(64) << 20;

  // Tests set a small bound; at least one parcel always passes.
  void setLimit(qint64 bytes);
  qint64 limit() const;

  // Sender side: waits while the connection is open and the bytes held plus
  // `bytes` exceed the bound (an empty queue takes any parcel), then counts
  // them as in flight to the worker. False when the connection was lost
  // while waiting: the parcel is not to be sent.
  bool acquire(qint64 bytes);

  // Worker side: a parcel counted by acquire() has reached the worker.
  void arrived(qint64 bytes);
  // Worker side: what the worker and its socket still hold for sending.
  void setHeld(qint64 bytes);
  // Worker side: a connection started (waits are bounded) or ended (every
  // waiter is released and nobody waits until the next one starts).
  void setOpen(bool open);

  qint64 pending() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  qint64 limit_ = kDefaultLimit;
  qint64 in_flight_ = 0;
  qint64 held_ = 0;
  bool open_ = false;
  // Bumped by every end of a connection, so a waiter knows its connection is gone.
  quint64 closings_ = 0;
};
