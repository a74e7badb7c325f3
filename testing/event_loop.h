#pragma once
// Event-loop helpers for tests: one QCoreApplication for the test process, bounded waits,
// unique local server names.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QThread>

#include <functional>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

inline QCoreApplication* testApp() {
  static int argc = 1;
  static char name[] = "orim_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = QCoreApplication::instance() != nullptr
                                     ? QCoreApplication::instance()
                                     : new QCoreApplication(argc, argv);
  return app;
}

// Runs the event loop until done() holds or timeout_ms pass; returns done().
// The limits are generous: a loaded machine (the whole suite in parallel,
// sanitizers) can delay a worker thread or a child process by seconds, and a
// passing wait returns as soon as its condition holds.
inline bool waitUntil(const std::function<bool()>& done, int timeout_ms = 30000) {
  testApp();
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeout_ms)
      return done();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

// Lets queued work settle for a short while: at least ms, and at least a few full rounds of
// the event loop, since on a loaded machine one round of layout work can take longer than ms
// and a nested layout needs several rounds to reach its final geometry.
inline void spinFor(int ms) {
  int rounds = 0;
  waitUntil(
      [&rounds] {
        ++rounds;
        return false;
      },
      ms);
  for (; rounds < 10; ++rounds) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
}

inline QString uniqueServerName() {
  static int counter = 0;
  return QStringLiteral("orim-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++counter);
}
