/*
 * Runs a real solver process against an in-process server, with folders, environment, settings and
 * log output redirected for the case. Set-up must come first, since the server's name is made from
 * the application's instance id. Starting is driven by signals: the server reports that it
 * listens, then the runner launches the solver, and waitConnected waits for it to connect.
 * Messages are gathered as text along the way, and tear-down takes the parts down in a fixed order
 * before it restores the saved state.
 */
#include "testing/solver_session/solver_session_test.h"

#include "common/comm/local_message.h"
#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/log.h"
#include "testing/event_loop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>

#include <map>

namespace orim_test {

namespace {

// The settings store is process-wide and made once: its user file lives in a
// folder of its own for the whole test program.
void initSettingsOnce() {
  // Never deleted, so no static destructor can remove the folder while the settings store still
  // uses it.
  static QTemporaryDir* folder = nullptr;
  if (folder != nullptr)
    return;
  folder = new QTemporaryDir();
  QCoreApplication::setOrganizationName(QStringLiteral("Calvorin Test"));
  QCoreApplication::setApplicationName(QStringLiteral("job_tests"));
  // QSettings::setPath does not affect QSettings objects that already exist, so it has to come
  // before init.
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder->path());
  AppSettings::init();
}

// A file that cannot be opened reads as empty text, so callers cannot tell it from an empty one.
QString readText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// SetUp fills this by position from a braced list, so the order of the members matters.
struct SavedLog {
  std::map<int, int> destinations;
  std::map<int, DebugLogFile> files;
  bool enabled = true;
  int fatal = 0;
};
SavedLog g_saved_log;

}  // namespace

TestIdeApplication::TestIdeApplication() : comm_(new LocalMessageComm()) {
  quint64 id = 0;
  while (id == 0) id = QRandomGenerator::system()->generate64();
  // Pads to 16 hex digits, so 255 becomes 00000000000000ff.
  instance_id_ = QStringLiteral("%1").arg(id, 16, 16, QLatin1Char('0'));
}

TestIdeApplication::~TestIdeApplication() = default;

JobResult::JobResult(SolverJob& job) {
  // The lambda holds copies of the two pointers and not `this`, so a late jobFinished does not
  // reach into the JobResult object.
  auto count = count_;
  auto all_ok = all_ok_;
  QObject::connect(&job, &SolverJob::jobFinished, [count, all_ok](bool ok) {
    ++*count;
    *all_ok = ok;
  });
}

bool JobResult::wait(int timeout_ms) {
  // Each successful wait uses up one finish, even one that came before the call: after two
  // finishes the next two waits return true at once. A timeout leaves waited_ alone, so the next
  // wait still looks for the same finish.
  const int target = waited_ + 1;
  const bool done = waitUntil([&] { return *count_ >= target; }, timeout_ms);
  if (done)
    waited_ = target;
  return done;
}

void SolverSessionTest::SetUp() {
  testApp();
  ASSERT_TRUE(folder_.isValid());
  initSettingsOnce();
  registerCoreMetaTypes();

  // Taken before the change of folder, so that TearDown can go back.
  saved_cwd_ = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(folder_.path()));
  QDir root(folder_.path());
  ASSERT_TRUE(root.mkpath("tmp") && root.mkpath("config") && root.mkpath("runtime"));
  // The XDG base directory specification wants the runtime directory open to its owner only.
  QFile::setPermissions(root.filePath("runtime"),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // The solver inherits all of these; the temporary folder is private to the
  // test, so files the jobs look for there belong to this test alone.
  saved_tmpdir_ = qgetenv("TMPDIR");
  qputenv("TMPDIR", root.filePath("tmp").toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", root.filePath("config").toLocal8Bit());
  qputenv("XDG_RUNTIME_DIR", root.filePath("runtime").toLocal8Bit());
  qputenv("QT_QPA_PLATFORM", "offscreen");

  AppSettings::setValue(QStringLiteral("ide/solver_runner/solver_program"),
                        QStringLiteral(ORIM_BINARY));
  // The settings store lasts from case to case, so values an earlier one set are dropped here.
  AppSettings::remove(QStringLiteral("ide/solver_runner/solver_args"));
  AppSettings::remove(QStringLiteral("ide/solver_runner/solver_debug_mode"));

  // Log files are safe with the socket threads writing too.
  g_saved_log = {DebugDestinationMap, debugLevelLogFiles, debugOutputEnabled, debugFatalMask};
  debugOutputEnabled = true;
  debugFatalMask = 0;
  setDebugLevelLogFile(31, root.filePath("log_test.txt").toStdString());
  setDebugLevelDestinations(31, DebugDestination::LogFile);

  application_ = std::make_unique<TestIdeApplication>();
  // The sender is a singleton that outlives the test and the lambda uses `this`, so the handle is
  // kept for TearDown to disconnect.
  message_connection_ = QObject::connect(
      &MessageOutputRegisterer::instance(), &MessageOutputRegisterer::messageReceived,
      [this](MessageLevel::Type level, QString text) {
        user_messages_ << QStringLiteral("%1 %2").arg(int(level)).arg(text);
      });
  QObject::connect(comm().data(), &LocalMessageComm::messageReceived, [this](LocalMessagePtr m) {
    if (m->getType() == LocalMessage::Output) {
      outputs_ << m.staticCast<OutputMessage>()->getText();
    } else if (m->getType() == LocalMessage::Progress) {
      const auto p = m.staticCast<ProgressMessage>();
      // State 1, progress 50 and text Run are recorded as 1 50 'Run'.
      progress_ << QStringLiteral("%1 %2 '%3'")
                       .arg(int(p->getState()))
                       .arg(p->getProgress())
                       .arg(p->getText());
    }
  });
}

void SolverSessionTest::TearDown() {
  // SetUp may have stopped at a failed assertion, so the members can still be null here.
  if (runner_)
    runner_->stop();
  runner_.reset();
  // The comm lets go of the server before the server is destroyed, or it would be left with a
  // dangling controller.
  if (application_)
    application_->comm_->setSocketController(nullptr);
  server_.reset();
  QObject::disconnect(message_connection_);
  application_.reset();

  DebugDestinationMap = g_saved_log.destinations;
  debugLevelLogFiles = g_saved_log.files;
  debugOutputEnabled = g_saved_log.enabled;
  debugFatalMask = g_saved_log.fatal;
  // qgetenv gives a null array for an unset variable, which keeps unset apart from set but empty.
  if (saved_tmpdir_.isNull())
    qunsetenv("TMPDIR");
  else
    qputenv("TMPDIR", saved_tmpdir_);
  QDir::setCurrent(saved_cwd_);
}

bool SolverSessionTest::startSolver(int timeout_ms) {
  startSolverSystem();
  return waitConnected(timeout_ms);
}

void SolverSessionTest::startSolverSystem() {
  server_name_ = QStringLiteral("orim-") + application_->getInstanceId();
  server_ = std::make_unique<LocalServerController>();
  runner_ = std::make_unique<SolverRunner>(true);
  runner_->setServerName(server_name_);
  LocalServerController* server = server_.get();
  runner_->admitOnlyItsProcess(server);
  // The solver is launched only once the server listens, so it has something to connect to. The
  // connection is made before the signal below starts the listening, so startedListening cannot be
  // missed.
  QObject::connect(server, &LocalServerController::startedListening, server, [this, server] {
    comm()->setSocketController(server);
    runner_->run();
  });
  emit server->workerStartListening(server_name_);
}

bool SolverSessionTest::waitConnected(int timeout_ms) {
  const bool ok = waitUntil([this] { return server_ && server_->isConnected(); }, timeout_ms);
  // The failure is not fatal: the case goes on, and the caller has to look at the returned value.
  if (!ok)
    ADD_FAILURE() << "no solver connected; its files:\n" << solverFiles().toStdString();
  return ok;
}

void SolverSessionTest::killSolver() {
  if (runner_)
    runner_->process()->kill();
}

qint64 SolverSessionTest::solverPid() const {
  // 0 also stands for a process that is not running, as QProcess reports it.
  return runner_ ? runner_->process()->processId() : 0;
}

QString SolverSessionTest::logText() const {
  return readText(QDir(folder_.path()).filePath("log_test.txt"));
}

QString SolverSessionTest::solverFiles() const {
  QString text;
  // Each file gets its heading even when it is missing, so a failure message shows which ones held
  // nothing.
  for (const char* name : {"stdout_solver.txt", "stderr_solver.txt", "log_solver.txt"})
    text += QStringLiteral("--- %1\n").arg(name) +
            readText(QDir(folder_.path()).filePath(QString::fromLatin1(name)));
  return text;
}

}  // namespace orim_test
