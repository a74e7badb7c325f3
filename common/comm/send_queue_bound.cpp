/*
 * Limits the sum of two counts, the bytes in flight to the worker and those the worker reports
 * held. acquire() blocks on it; the worker's calls and setLimit() wake all waiters to test it
 * again under the lock.
 */
#include "common/comm/send_queue_bound.h"

#include <algorithm>

void SendQueueBound::setLimit(qint64 bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  limit_ = std::max<qint64>(bytes, 1);
  changed_.notify_all();
}

qint64 SendQueueBound::limit() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return limit_;
}

bool SendQueueBound::acquire(qint64 bytes) {
  std::unique_lock<std::mutex> lock(mutex_);
  // A changed count shows the end even if a new connection opened before this waiter woke.
  const quint64 closings = closings_;
  changed_.wait(lock, [&] {
    const qint64 total = in_flight_ + held_;
    // With limit 100 and 80 pending, 30 more bytes wait until at most 70 are pending.
    return !open_ || closings_ != closings || total == 0 || total + bytes <= limit_;
  });
  if (closings_ != closings)
    return false;
  in_flight_ += bytes;
  return true;
}

void SendQueueBound::arrived(qint64 bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  in_flight_ = std::max<qint64>(in_flight_ - bytes, 0);
  changed_.notify_all();
}

void SendQueueBound::setHeld(qint64 bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  held_ = std::max<qint64>(bytes, 0);
  changed_.notify_all();
}

void SendQueueBound::setOpen(bool open) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (open_ && !open)
    ++closings_;
  open_ = open;
  changed_.notify_all();
}

qint64 SendQueueBound::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return in_flight_ + held_;
}
