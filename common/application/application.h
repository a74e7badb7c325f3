#pragma once
// The application object of every mode of the program.
//
//   Application<QtSingleApplication-like>                   the workbench
//   Application<SolverApplicationParent<QApplication>>      solver with GUI
//   Application<SolverApplicationParent<QCoreApplication>>  solver, text only
//
// The template gives each of them the program's identity (which the settings
// store takes its file location from), the plugin folder of a Qt kept beside
// the program, a last guard around event delivery and the power notices.
//
// Power notices follow the suspend/resume codes of the power broadcast:
//   0 query suspend    result set to 1 (granted), callback(true)
//   4 suspend          callback(true)
//   2 suspend refused  callback(false)
//   7 resumed          callback(false)
//   other codes        nothing
// The login manager's sleep signal arrives as 4 (sleep) and 7 (woken up). The
// watcher exists only while a callback is set, so the solver never touches
// the system bus.

#include "common/application/application_identity.h"
#include "platform/power_events.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <utility>

namespace ApplicationIdentity {
constexpr const char kLocalQtVariable[] = "PELZO_USING_LOCAL_QT";
constexpr const char kLocalQtPluginFolder[] = "/local_libs/qt/plugins";
}  // namespace ApplicationIdentity

namespace PowerEvent {
enum Code : int { QuerySuspend = 0, QuerySuspendFailed = 2, Suspend = 4, ResumeSuspend = 7 };
}

using PowerCallback = std::function<void(bool suspending)>;

// True when PELZO_USING_LOCAL_QT holds a non-zero number (unset, empty or a
// word count as 0).
bool usingLocalQt();

template <class Base>
class Application : public Base, public QAbstractNativeEventFilter {
 public:
  Application(int& argc, char** argv) : Base(argc, argv) {
    QCoreApplication::setOrganizationName(
        QString::fromLatin1(ApplicationIdentity::kOrganizationName));
    QCoreApplication::setApplicationName(
        QString::fromLatin1(ApplicationIdentity::kApplicationName));
    QCoreApplication::setApplicationVersion(
        QString::fromLatin1(ApplicationIdentity::kApplicationVersion));
    if (usingLocalQt()) {
      // Added even when the folder is missing (addLibraryPath would drop it).
      const QString folder = QCoreApplication::applicationDirPath() +
                             QString::fromLatin1(ApplicationIdentity::kLocalQtPluginFolder);
      QStringList paths = QCoreApplication::libraryPaths();
      if (!paths.contains(folder)) {
        paths.prepend(folder);
        QCoreApplication::setLibraryPaths(paths);
      }
    }
    Base::installNativeEventFilter(this);
  }

  ~Application() override {
    Base::removeNativeEventFilter(this);
    power_watcher_.reset();
    power_callback_ = nullptr;
  }

  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return Base::notify(receiver, event);
    } catch (const std::exception& exception) {
      std::cerr << "Application::notify(): Unhandled exception: " << exception.what() << std::endl;
      QCoreApplication::exit(1);
    } catch (...) {
      std::cerr << "Application::notify(): Unknown unhandled exception." << std::endl;
      QCoreApplication::exit(1);
    }
    return false;
  }

  // Native messages of this platform carry no power notices (they come from
  // the login manager); every message goes on to Qt untouched.
  bool nativeEventFilter(const QByteArray&, void*, long*) override { return false; }

  // Replaces the callback; the first one set starts listening to the system's
  // sleep notices.
  void setPowerCallback(PowerCallback callback) {
    power_callback_ = std::move(callback);
    if (power_callback_ && !power_watcher_) {
      power_watcher_ = std::make_unique<PowerEventWatcher>([this](bool suspending) {
        handlePowerEvent(suspending ? PowerEvent::Suspend : PowerEvent::ResumeSuspend, nullptr);
      });
    }
  }

  // One power notice by its code (table above). Never consumes the notice.
  bool handlePowerEvent(int code, long* result) {
    switch (code) {
      case PowerEvent::QuerySuspend:
        if (result != nullptr)
          *result = 1;
        callPowerCallback(true);
        break;
      case PowerEvent::Suspend:
        callPowerCallback(true);
        break;
      case PowerEvent::QuerySuspendFailed:
      case PowerEvent::ResumeSuspend:
        callPowerCallback(false);
        break;
      default:
        break;
    }
    return false;
  }

  PowerEventWatcher* powerEventWatcher() const { return power_watcher_.get(); }

 private:
  void callPowerCallback(bool suspending) {
    if (power_callback_)
      power_callback_(suspending);
  }

  PowerCallback power_callback_;
  std::unique_ptr<PowerEventWatcher> power_watcher_;
};
