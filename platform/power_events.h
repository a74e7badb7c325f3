#pragma once
// System suspend and resume notices.
//
// The login manager announces sleep on the system bus with the signal
// PrepareForSleep(bool): true before the system suspends, false after it has
// resumed. The watcher hands each notice to its handler; without a system bus
// it stays silent. onPrepareForSleep is public so that tests can drive it.

#include <QObject>

#include <functional>

class PowerEventWatcher : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<void(bool suspending)>;

  explicit PowerEventWatcher(Handler handler, QObject* parent = nullptr);

  // True when the watcher listens to the login manager.
  bool isConnected() const { return connected_; }

 public slots:
  void onPrepareForSleep(bool suspending);

 private:
  Handler handler_;
  bool connected_ = false;
};
