#include "common/comm/receive_queue_bound.h"

#include <algorithm>

void ReceiveQueueBound::setLimit(qint64 bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  limit_ = std::max<qint64>(bytes, 0);
}

void ReceiveQueueBound::posted(qint64 bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  held_ += bytes;
}

bool ReceiveQueueBound::pauseIfFull() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Decided under the lock handled() takes, so a parcel handled just now
  // cannot miss the pause and leave the worker waiting for ever.
  paused_ = limit_ > 0 && held_ > 0 && held_ >= limit_;
  return paused_;
}

bool ReceiveQueueBound::handled(qint64 bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  held_ = std::max<qint64>(held_ - bytes, 0);
  if (!paused_ || (limit_ > 0 && held_ >= limit_))
    return false;
  paused_ = false;
  return true;
}

qint64 ReceiveQueueBound::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return held_;
}
