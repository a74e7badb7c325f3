#pragma once
// The workbench application: the single-instance handshake, the instance id
// that names the solver's local server, the log and start-up report, search
// paths, plugins, first-start defaults, the style sheet, the solver system
// (local server, solver runner, message channel) and the main window.
//
//   IdeApplication application(argc, argv);
//   return application.run();  // 2 at once when a running instance took the arguments

#include "common/application/application.h"
#include "common/plugins/plugin_loader.h"
#include "ide/debug_log.h"
#include "ide/public/ide_application_interface.h"
#include "ide/single_application.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QStringList>

#include <memory>

class IdeWindow;
class LocalMessageComm;
class LocalServerController;
class SolverRunner;

class IdeApplication : public QObject, public IdeApplicationInterface {
  Q_OBJECT
  Q_INTERFACES(IdeApplicationInterface)
 public:
  using GuiApplication = Application<SingleApplication>;

  IdeApplication(int& argc, char** argv);
  ~IdeApplication() override;

  int run();
  // Everything of run() before the event loop (tests drive the loop).
  void start();

  QString getInstanceId() const override { return instance_id_; }
  QSharedPointer<LocalMessageComm> getLocalMessageComm() const override;
  void restartSolverSystem() override;
  ProcessJobHandle getProcessJobObject() const override { return job_object_; }
  QByteArray getDebugLog() const override;

  // The application of the process as this class, or null.
  static IdeApplication* instance();

  bool isFirstInstance() const { return first_instance_; }
  bool wasForwarded() const { return forwarded_; }
  GuiApplication* application() const { return application_; }
  const PluginList& loadedPlugins() const { return plugins_; }
  SolverRunner* solverRunner() const { return solver_runner_.get(); }
  LocalServerController* localServer() const { return local_server_.get(); }
  IdeWindow* window() const;
  bool isSuspended() const { return suspended_; }

  // The text a forwarding instance sends: absolute file names, blanks
  // escaped, arguments joined by two blanks.
  static QString forwardedArgumentsText(const QStringList& arguments);

 public slots:
  void startSolverSystem();
  // suspending true: stop the solver system until the resume (false).
  void onPowerStateChanged(bool suspending);

 protected slots:
  void executeSolver();
  void quitCleanup();

 private:
  void logStartupReport();
  void addSearchPaths();
  void writeDefaultSettings();
  void applyStyleSheet();

  GuiApplication* application_ = nullptr;
  QStringList arguments_;
  bool first_instance_ = false;
  QString instance_id_;
  bool forwarded_ = false;
  PluginList plugins_;
  std::unique_ptr<SolverRunner> solver_runner_;
  ProcessJobHandle job_object_;
  std::unique_ptr<LocalServerController> local_server_;
  QSharedPointer<LocalMessageComm> comm_;
  DebugLog debug_log_;
  QPointer<IdeWindow> window_;
  bool suspended_ = false;
};
