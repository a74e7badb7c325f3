#pragma once
// A socket controller without a worker, for tests of what travels over the local channel. Only
// a header: the tests that use it link the channel library themselves.

#include "common/comm/local_socket_worker.h"

#include <QByteArray>

#include <vector>

namespace orim_test {

// Records what is handed to it for sending and injects what the worker would deliver, all in
// the test thread.
class RecordingController : public LocalSocketController {
 public:
  RecordingController() {
    connect(this, &LocalSocketController::workerSendParcel, this,
            [this](const QByteArray& data, bool with_size) {
              sent.push_back(with_size ? data.mid(8) : data);
            });
  }
  void deliver(const QByteArray& payload) { emit parcelReceived(payload); }
  std::vector<QByteArray> sent;  // payloads without the size field
};

}  // namespace orim_test
