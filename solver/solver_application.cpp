#include "solver/solver_application.h"

#include "common/application/application.h"
#include "common/comm/local_message_comm.h"
#include "core/startup/startup_meta_types.h"
#include "ide/public/project_type.h"
#include "libraries/math/pelzo_error_mode.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/diagnostic_hooks.h"
#include "libraries/support/errors.h"
#include "libraries/support/facility.h"
#include "libraries/support/progress_relay.h"
#include "libraries/support/regular_file.h"
#include "platform/keep_awake.h"
#include "solver/client_session.h"
#include "solver/public/script_functions.h"
#include "solver/script_base/script_base.h"
#include "solver/script_runner.h"
#include "solver/solver_logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cstring>
#include <iostream>

namespace {

using GuiSolverApplication = Application<SolverApplicationParent<QApplication>>;
using ConsoleSolverApplication = Application<SolverApplicationParent<QCoreApplication>>;

}  // namespace

SolverApplication::SolverApplication(int& argc, char** argv) : QObject(nullptr) {
  bool debug = false;
  bool no_gui = false;
  scanSolverGuiOptions(argc, argv, &debug, &no_gui);
  solverApplicationInstance = this;

  // Solver scripts are often run on machines without any display (build
  // servers, remote shells). Creating the widget application there would
  // abort the process, so without a display the solver runs as with
  // "--no-gui"; only the debugger really needs one.
  const bool display = displayAvailable();
  if (debug && !display)
    PELZO_THROW_RUNTIME_ERROR(
        QCoreApplication::translate("SolverApplication", "The script debugger needs a display."));
  if (!display)
    no_gui = true;

  // The debugger needs widgets, so it wins over "--no-gui".
  if (debug || !no_gui) {
    auto* gui = new GuiSolverApplication(argc, argv);
    gui->setQuitOnLastWindowClosed(false);
    application_.reset(gui);
  } else {
    application_.reset(new ConsoleSolverApplication(argc, argv));
  }
  connect(application_.get(), &QCoreApplication::aboutToQuit, this,
          &SolverApplication::quitCleanup);

  options_ = parseSolverArguments(application_->arguments().mid(1));
  options_.debug = options_.debug || debug;
  options_.no_gui = options_.no_gui || no_gui;

  // The workbench kills its solver when it goes; on this system the solver
  // asks for that itself.
  if (options_.client_mode)
    parent_alive_ = tieToParentProcess();

  job_object_ = createProcessJobObject(false);
  session_.reset(new ClientSession);
}

SolverApplication::~SolverApplication() {
  if (solverApplicationInstance == this)
    solverApplicationInstance = nullptr;
  session_.reset();
  // The Qt application object lives until the process ends: objects of
  // other modules may still refer to it during tear-down.
  (void)application_.release();
}

QSharedPointer<LocalMessageComm> SolverApplication::getLocalMessageComm() const {
  return session_->comm();
}

QSharedPointer<DataChunkMessage> SolverApplication::getReceivedData(int data_id) const {
  return session_->receivedData(data_id);
}

ProcessJobHandle SolverApplication::getProcessJobObject() const {
  return job_object_;
}

PluginList SolverApplication::getPlugins() const {
  return plugins_;
}

int SolverApplication::run() {
  SolverLogOptions log_options;
  log_options.quiet = options_.quiet;
  log_options.verbose = options_.verbose;
  log_options.first_instance = solverIsFirstInstance();
  configureSolverLogging(log_options);
  installDiagnosticHooks();
  // The matrix and math libraries report a failure once and throw it.
  pelzoThrowOnError = true;

  debug_send_to_stream(DebugLevel::Info, PELZO_FUNCTION_PREFIX + "Solver starting...",
                       DebugDestination::Default);
  logDump("Current directory is \"" + QDir::currentPath() + "\".");

  AppSettings::init();
  registerStartupMetaTypes();
  // Scripts may open projects; their types must be known before any plugin.
  registerBuiltinProjectTypes();
  QDir::addSearchPath("res", QCoreApplication::applicationDirPath());
  plugins_ = loadPlugins({"any", "solver", "script", "task"});
  FacilityBase::createAll();

  if (!options_.quiet)
    connect(&MessageOutputRegisterer::instance(), &MessageOutputRegisterer::messageReceived, this,
            &SolverApplication::onPrintOutputMessage, Qt::DirectConnection);
  connect(&ProgressValueRegisterer::instance(), &ProgressValueRegisterer::progressSet, this,
          &SolverApplication::onSetProgressValue);

  int result = 0;
  if (options_.client_mode) {
    logInfo("Running in IDE client mode.");
    if (!parent_alive_) {
      // Its parent may be the workbench or a solver program that forked it and ended.
      logWarning("The process that started the solver has already ended.");
      return 0;
    }
    QTimer::singleShot(0, this, &SolverApplication::runClient);
    result = application_->exec();
  } else {
    logInfo("Running in CLI mode.");
    if (!options_.script_file.isEmpty()) {
      const QString previous = QDir::currentPath();
      QString script = options_.script_file;
      bool changed = false;
      if (options_.chdir_to_script) {
        // Taken absolute first: a relative name would not resolve from the
        // script's own folder.
        const QFileInfo info(script);
        script = info.absoluteFilePath();
        changed = QDir::setCurrent(info.absolutePath());
      }
      result = executeCliScript(script);
      if (changed)
        QDir::setCurrent(previous);
    } else {
      emitMessageOutput(MessageLevel::Error, tr("Input file not specified, exiting."));
      result = 1;
    }
  }
  if (result == 0)
    logInfo("Execution finished.");
  return result;
}

int SolverApplication::executeCliScript(const QString& file_name) {
  KeepSystemAwake keep_awake;
  logInfo("Loading input file \"" + file_name + "\".");

  // A script larger than this would take the engine many times its size and
  // more; a FIFO in the script's place is refused rather than waited on.
  QByteArray contents;
  const QString error = readRegularFile(file_name, contents, kMaxScriptBytes);
  if (!error.isEmpty()) {
    emitMessageOutput(MessageLevel::Error, tr("Cannot read input file: ") + error);
    return 1;
  }
  emitMessageOutput(
      MessageLevel::Info,
      tr("Input file \"%1\" loaded, processing...").arg(QDir::toNativeSeparators(file_name)));

  try {
    ScriptRunner runner(plugins_);
    scriptRunsInClientMode = false;
    setupScriptBaseSymbols(runner.engine());
    setupScriptCompatibilityBaseFunctions(runner.engine());
    setupScriptCliSymbols(runner.engine(), options_.script_arguments);
    setupScriptCompatibilityCliFunctions(runner.engine(), options_.script_arguments);
    runner.setDebuggerAttached(options_.debug);
    return runner.execute(QString::fromUtf8(contents.constData(), contents.size()));
  } catch (const std::bad_alloc& error) {
    emitMessageOutput(MessageLevel::Error, solverOutOfMemoryMessage(error));
    return 1;
  }
}

void SolverApplication::onPrintOutputMessage(MessageLevel::Type level, const QString& text) {
  const char* prefix = nullptr;
  switch (level) {
    case MessageLevel::Important:
      prefix = "[!]";
      break;
    case MessageLevel::Warning:
      prefix = "[WARN]";
      break;
    case MessageLevel::Error:
      prefix = "[ERROR]";
      break;
    default:
      break;
  }
  if (options_.client_mode) {
    if (!clientConnected()) {
      // Nothing to lose yet: before the connection stands, messages go to the log.
      debug_send_to_stream(level >= MessageLevel::Warning ? DebugLevel::Warn : DebugLevel::Info,
                           text, DebugDestination::Default);
      return;
    }
    if (!session_->comm()->sendOutput(level, text))
      onLocalClientDisconnected();
    return;
  }
  if (prefix != nullptr)
    std::cerr << prefix << ": ";
  std::cerr << text.toLocal8Bit().constData() << "\n";
  std::cerr.flush();
}

void SolverApplication::quitCleanup() {
  debug_send_to_stream(DebugLevel::Dump, PELZO_FUNCTION_PREFIX, DebugDestination::Default);
}

void SolverApplication::onSetProgressValue(ProgressState::Type state, double progress,
                                           bool text_displayed, QString text) {
  // Progress belongs to a job; outside one there is nobody to show it to.
  if (!options_.client_mode || !clientConnected() || !session_->comm()->hasActiveSession())
    return;
  if (!session_->comm()->sendProgress(state, progress, text_displayed, std::move(text)))
    onLocalClientDisconnected();
}

bool SolverApplication::clientConnected() const {
  return session_->connected();
}

void SolverApplication::runClient() {
  session_->start(options_.server_name, plugins_, options_.debug);
}

void SolverApplication::onLocalClientDisconnected() {
  logDump("SolverApplication::quit(): Trying to exit the main loop...");
  QCoreApplication::exit(0);
}
