#pragma once
// A socket controller without a worker, for tests of what travels over the local channel. Only
// a header: the tests that use it link the channel library themselves.

#include "common/comm/local_socket_worker.h"

#include <QByteArray>
#include <QtEndian>

#include <vector>

namespace orim_test {

// Records what is handed to it for sending and injects what the worker would deliver, all in
// the test thread.
class RecordingController : public LocalSocketController {
 public:
  RecordingController() {
    connect(this, &LocalSocketController::workerSendParcel, this,
            [this](const QByteArray& data, bool with_size) {
              if (!with_size) {
                sent.push_back(data);
                return;
              }
              // A parcel that carries its size may come in pieces (a value sent while
              // it is encoded); it counts once its last byte is here.
              pending_ += data;
              while (pending_.size() >= 8) {
                const qint64 size = qFromBigEndian<qint64>(pending_.constData());
                if (pending_.size() - 8 < size)
                  break;
                sent.push_back(pending_.mid(8, int(size)));
                pending_.remove(0, int(8 + size));
              }
            });
  }
  void deliver(const QByteArray& payload) { emit parcelReceived(payload); }
  std::vector<QByteArray> sent;  // payloads without the size field

 private:
  QByteArray pending_;
};

}  // namespace orim_test
