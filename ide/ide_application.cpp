#include "ide/ide_application.h"

#include "common/comm/local_endpoints.h"
#include "common/comm/local_message_comm.h"
#include "core/startup/startup_meta_types.h"
#include "ide/ide_logging.h"
#include "ide/ide_window.h"
#include "ide/public/project_type.h"
#include "ide/public/task_base.h"
#include "ide/solver_runner.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/data_directory.h"
#include "libraries/support/diagnostic_hooks.h"
#include "libraries/support/errors.h"
#include "libraries/support/facility.h"
#include "libraries/support/log.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support_widgets/gui_metrics_report.h"
#include "libraries/support_widgets/unique_names.h"
#include "libraries/support_widgets/wheel_focus_guard.h"
#include "platform/os_info.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QRandomGenerator>
#include <QSplitter>
#include <QStyle>
#include <QSysInfo>
#include <QTimer>

#include <omp.h>

#include <iostream>

namespace {

const int kHandshakeTimeoutMs = 5000;

}  // namespace

IdeApplication::IdeApplication(int& argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_AUTO_SCREEN_SCALE_FACTOR") &&
      qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR") &&
      qEnvironmentVariableIsEmpty("QT_SCREEN_SCALE_FACTORS"))
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
  QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
  application_ = new GuiApplication(argc, argv);
  arguments_ = QCoreApplication::arguments();

  if (arguments_.contains(QStringLiteral("--single-instance"))) {
    if (application_->sendMessage(forwardedArgumentsText(arguments_), kHandshakeTimeoutMs)) {
      forwarded_ = true;
      return;
    }
    first_instance_ = true;
  } else {
    first_instance_ = !application_->sendMessage(QStringLiteral("ping"), kHandshakeTimeoutMs);
  }
  if (first_instance_)
    application_->listen();

  // Drawn from the system generator: two workbenches started in the same
  // second must not share a server name.
  quint64 id = 0;
  while (id == 0) id = QRandomGenerator::system()->generate64();
  instance_id_ = formatInstanceId(id);

  QGuiApplication::setQuitOnLastWindowClosed(false);
  connect(application_, &QCoreApplication::aboutToQuit, this, &IdeApplication::quitCleanup);
}

IdeApplication::~IdeApplication() {
  delete window_.data();
  local_server_.reset();
  solver_runner_.reset();
  comm_.reset();
  plugins_.clear();
  debugSecondaryStream = nullptr;
  delete application_;
}

IdeApplication* IdeApplication::instance() {
  return dynamic_cast<IdeApplication*>(IdeApplicationInterface::instance());
}

QString IdeApplication::forwardedArgumentsText(const QStringList& arguments) {
  QStringList parts;
  for (QString argument : arguments) {
    if (!argument.startsWith(QLatin1Char('-')))
      argument = QFileInfo(argument).absoluteFilePath();
    parts << argument.replace(QLatin1Char(' '), QStringLiteral("\\ "));
  }
  return parts.join(QStringLiteral("  "));
}

IdeWindow* IdeApplication::window() const {
  return window_.data();
}

QSharedPointer<LocalMessageComm> IdeApplication::getLocalMessageComm() const {
  return comm_;
}

QByteArray IdeApplication::getDebugLog() const {
  return debug_log_.text();
}

int IdeApplication::run() {
  if (forwarded_) {
    std::cerr << "Activating an already running instance." << std::endl;
    return 2;
  }
  start();
  logInfo(QStringLiteral("Entering main loop."));
  const int result = QApplication::exec();
  if (result == 0)
    logInfo(QStringLiteral("Main loop exited."));
  return result;
}

void IdeApplication::start() {
  IdeLogOptions log_options;
  log_options.first_instance = first_instance_;
  log_options.secondary_stream = &debug_log_.stream();
  configureIdeLogging(log_options);
  installDiagnosticHooks();
  logStartupReport();

  AppSettings::init();
  application_->setPowerCallback([this](bool suspending) { onPowerStateChanged(suspending); });
  addSearchPaths();
  registerStartupMetaTypes();

  QIcon icon;
  for (const char* size : {"16", "22", "24", "32", "48", "64", "128", "256"})
    icon.addFile(QStringLiteral("app_icons:/%1/app_icon.png").arg(QLatin1String(size)));
  QApplication::setWindowIcon(icon);

  registerBuiltinProjectTypes();
  plugins_ = loadPlugins({"any", "ide", "task", "project", "tool"});
  writeDefaultSettings();
  logDump(QStringLiteral("Application style: ") +
          QString::fromLatin1(QApplication::style()->metaObject()->className()));
  applyStyleSheet();
  // Before the first window: the guard sets the focus policy of widgets as they are polished.
  WheelFocusGuard::install();
  FacilityBase::createAll();

  solver_runner_ = std::make_unique<SolverRunner>(first_instance_);
  comm_.reset(new LocalMessageComm());
  // Children are tied to the workbench by the runner; the job stands for it.
  job_object_ = createProcessJobObject(true);
  QTimer::singleShot(100, this, &IdeApplication::startSolverSystem);

  window_ = new IdeWindow();
  IdeWindow::pruneWindowList();
  IdeWindow::mainWindows().append(window_.data());
  window_->show();
  application_->setActivationWindow(window_, false);
  connect(application_, &SingleApplication::messageReceived, window_,
          &IdeWindow::onApplicationMessageReceived);
  connect(window_, &IdeWindow::windowActivationRequested, application_,
          &SingleApplication::activateWindow);
  // Projects are reopened and auto-saved only where task types give them content.
  if (TaskBase::getTaskTypeCount() > 0) {
    if (!arguments_.contains(QStringLiteral("--no-autoload")))
      QTimer::singleShot(110, window_, &IdeWindow::queueLoadStartupProjects);
    QTimer::singleShot(120, window_, &IdeWindow::startAutoSaveTimer);
  }
}

void IdeApplication::logStartupReport() {
  logInfo(QStringLiteral("IdeApplication::run(): IDE starting..."));
  logInfo(QStringLiteral("IDE instance %1, %2")
              .arg(instance_id_,
                   first_instance_ ? QStringLiteral("first.") : QStringLiteral("not first.")));
  logDump(QStringLiteral("Current directory is \"%1\".").arg(QDir::currentPath()));
  logDump(getGuiMetricsReport());
  logDump(QStringLiteral("CPU architecture: ") + QSysInfo::currentCpuArchitecture());
  logDump(QStringLiteral("OS kernel: ") + QSysInfo::kernelType() + ' ' + QSysInfo::kernelVersion());
  logDump(QStringLiteral("Pretty product name: ") + QSysInfo::prettyProductName());
  logDump(QStringLiteral("Product type / version: ") + QSysInfo::productType() + ' ' +
          QSysInfo::productVersion());
  logDump(QStringLiteral("OS release: ") + operatingSystemProductName());
  logDump(QStringLiteral("OpenMP dynamic: %1 (override using OMP_DYNAMIC)")
              .arg(omp_get_dynamic() ? "yes" : "no"));
  logDump(QStringLiteral("OpenMP number of processors: %1 (override using OMP_NUM_THREADS)")
              .arg(omp_get_num_procs()));
  logDump(QStringLiteral("OpenMP nested: %1 (override using OMP_NESTED)")
              .arg(omp_get_max_active_levels() > 1 ? "yes" : "no"));
}

void IdeApplication::addSearchPaths() {
  const struct {
    const char* prefix;
    const char* installed;
    const char* development;
  } paths[] = {
      {"doc", "doc", "data/brandings/orim"},
      {"doc", "doc", "data/dist_doc"},
      {"app_icons", "res/app_icons", "data/brandings/orim/app_icons"},
      {"app_images", "res/app_images", "data/brandings/orim"},
      {"app_data", "res/app_data", "data/brandings/orim"},
      {"script_examples", "script_examples", "script_examples"},
      {"example_data", "example_data", "."},
      {"ide_data", "res/ide_data", "ide/data"},
      {"ide_icons", "res/ide_icons", "ide/icons"},
  };
  // A build keeps its generated documentation folder beside the executable.
  const QString built_doc = QCoreApplication::applicationDirPath() + QStringLiteral("/doc");
  if (QFileInfo(built_doc).isDir())
    QDir::addSearchPath(QStringLiteral("doc"), built_doc);
  for (const auto& path : paths)
    QDir::addSearchPath(QString::fromLatin1(path.prefix),
                        findDataDirectory(QString::fromLatin1(path.development),
                                          QString::fromLatin1(path.installed)));
  // The icon theme compiled into the program answers what the folders lack; it carries the
  // application icon as well.
  Q_INIT_RESOURCE(ide_icons);
  QDir::addSearchPath(QStringLiteral("ide_icons"), QStringLiteral(":/ide_icons"));
  QDir::addSearchPath(QStringLiteral("app_icons"), QStringLiteral(":/app_icons"));
}

void IdeApplication::writeDefaultSettings() {
  const QList<QPair<QString, QVariant>> defaults = {
      {QStringLiteral("ide/interface_autosave_projects_periodically"), false},
      {QStringLiteral("ide/interface_autosave_period_min"), 5},
      {QStringLiteral("common/interface_show_ids"), false},
      {QStringLiteral("ide/solver_runner/solver_debug_mode"), false},
  };
  for (const auto& entry : defaults)
    if (!AppSettings::valueExists(entry.first))
      AppSettings::setValue(entry.first, entry.second);
}

void IdeApplication::applyStyleSheet() {
  QFile file(QStringLiteral("ide_data:/ide_styles.css"));
  if (file.open(QIODevice::ReadOnly)) {
    application_->setStyleSheet(application_->styleSheet() + '\n' +
                                QString::fromUtf8(file.readAll()));
  } else {
    logError(QStringLiteral("Could not open stylesheet file \"ide_data:/ide_styles.css\": ") +
             file.errorString());
  }
  const QColor handle = QSplitter().palette().color(QPalette::Window).darker(105);
  application_->setStyleSheet(
      application_->styleSheet() +
      QStringLiteral("\nQSplitter::handle, QMainWindow::separator {\nbackground-color: %1;\n}\n")
          .arg(colorToHexString(handle)));
}

void IdeApplication::startSolverSystem() {
  comm_->setSocketController(nullptr);
  local_server_ = std::make_unique<LocalServerController>();
  LocalServerController* server = local_server_.get();
  connect(
      server, &LocalSocketController::connectionError, server,
      [](QString text) { logWarning(QStringLiteral("Local server error: ") + text); },
      Qt::DirectConnection);
  connect(
      server, &LocalSocketController::connected, server,
      [] { logInfo(QStringLiteral("Local server accepted connection from client.")); },
      Qt::DirectConnection);
  connect(
      server, &LocalSocketController::disconnected, server,
      [] { logInfo(QStringLiteral("Local server disconnected from client.")); },
      Qt::DirectConnection);
  connect(
      server, &LocalServerController::startedListening, server,
      [this] {
        logInfo(QStringLiteral("Local server started listening, executing solver."));
        executeSolver();
      },
      Qt::DirectConnection);
  // Only the solver this runner started may connect, after restarts too.
  solver_runner_->admitOnlyItsProcess(server);
  const QString name = QStringLiteral("orim-") + instance_id_;
  solver_runner_->setServerName(name);
  emit server->workerStartListening(name);
}

void IdeApplication::executeSolver() {
  comm_->setSocketController(local_server_.get());
  solver_runner_->run();
}

void IdeApplication::restartSolverSystem() {
  solver_runner_->stop();
  local_server_.reset();
  QTimer::singleShot(0, this, &IdeApplication::startSolverSystem);
}

void IdeApplication::onPowerStateChanged(bool suspending) {
  if (suspending) {
    if (suspended_)
      return;
    logInfo(QStringLiteral("System suspend detected."));
    if (comm_ && comm_->hasActiveSession())
      emitMessageOutput(MessageLevel::Warning, tr("System suspending, stopping all calculations."));
    if (solver_runner_)
      solver_runner_->stop();
    local_server_.reset();
    suspended_ = true;
    return;
  }
  if (!suspended_)
    return;
  logInfo(QStringLiteral("System resume detected."));
  startSolverSystem();
  suspended_ = false;
}

void IdeApplication::quitCleanup() {
  IdeWindow::pruneWindowList();
  const QList<QPointer<QMainWindow>> windows = IdeWindow::mainWindows();
  for (int i = windows.size() - 1; i >= 0; --i) delete windows[i].data();
  delete window_.data();
  if (solver_runner_)
    solver_runner_->stop();
  for (const QSharedPointer<FacilityBase>& facility : FacilityBase::liveFacilities())
    facility->shutdown();
  AppSettings::sync();
}
