#include "common/comm/client_runner.h"

#include "common/comm/comm_log_p.h"
#include "common/comm/local_endpoints.h"
#include "platform/process_job.h"

#include <sys/prctl.h>
#include <unistd.h>
#include <csignal>

namespace {

// The partner dies with the workbench, whatever way the workbench ends.
class PartnerProcess : public QProcess {
 public:
  PartnerProcess() : parent_pid_(getpid()) {}

 protected:
  void setupChildProcess() override {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have gone between fork and prctl.
    if (getppid() != parent_pid_)
      _exit(1);
  }

 private:
  pid_t parent_pid_;
};

}  // namespace

ClientRunner::ClientRunner() {
  start_timer_.setSingleShot(true);
  start_timer_.setInterval(30000);
  connect(&start_timer_, &QTimer::timeout, this, &ClientRunner::onStartTimeout);
  restart_timer_.setSingleShot(true);
  connect(&restart_timer_, &QTimer::timeout, this, [this] { run(); });
  process_ = new PartnerProcess();
  process_->setProcessChannelMode(QProcess::ForwardedChannels);
}

ClientRunner::~ClientRunner() {
  stop();
  delete process_;
}

void ClientRunner::setRestartPolicy(int initial_ms, int max_ms, int quick_run_ms,
                                    int max_quick_failures) {
  restart_initial_ms_ = initial_ms;
  restart_max_ms_ = max_ms;
  quick_run_ms_ = quick_run_ms;
  max_quick_failures_ = max_quick_failures;
}

void ClientRunner::processStartedHook(QProcess*) {}

QString ClientRunner::childConnectedText(qint64 pid, qint64 child_pid) const {
  return tr("The client program \"%1\" (process %2) is not the process that connected: process "
            "%3, which it started, connected in its place and was refused. The program must exec "
            "the client, or be it; it is not started again.")
      .arg(process_->program())
      .arg(pid)
      .arg(child_pid);
}

void ClientRunner::admitOnlyItsProcess(LocalServerController* server) {
  connect(this, &ClientRunner::processStarted, server,
          [server](qint64 pid) { server->setExpectedClientPid(pid); });
  connect(server, &LocalServerController::refusedChildOfExpectedClient, this,
          [this](qint64 child_pid, qint64 expected_pid) {
            // A refusal on behalf of an earlier start is that start's business.
            if (announced_pid_ != 0 && expected_pid == announced_pid_)
              giveUp(childConnectedText(expected_pid, child_pid));
          });
}

void ClientRunner::giveUp(const QString& reason) {
  stop();
  logError(reason);
  setError(reason);
  emit errorHappened(reason);
}

bool ClientRunner::run() {
  if (process_->state() != QProcess::NotRunning) {
    COMM_LOG_WARN(QStringLiteral("Client process is not in NotRunning mode, cannot start it."));
    return false;
  }
  if (!process_set_up_) {
    process_set_up_ = true;
    setupProcess(process_);
  }
  clearError();
  connect(process_, &QProcess::errorOccurred, this, &ClientRunner::onProcessError,
          Qt::UniqueConnection);
  connect(process_, &QProcess::stateChanged, this, &ClientRunner::onProcessStateChanged,
          Qt::UniqueConnection);
  connect(process_, &QProcess::started, this, &ClientRunner::onProcessStarted,
          Qt::UniqueConnection);
  run_clock_.invalidate();
  announced_pid_ = 0;
  {
    // Tied from the fork on: a workbench killed while the process is forked
    // leaves no copy of itself behind.
    const TiedForkScope tied;
    startProcess(process_, server_name_);
  }
  // The pid exists once the process is forked; announcing it now, long before
  // the partner can have connected, lets the server admit just that process.
  announcePid();
  return true;
}

void ClientRunner::onProcessStateChanged(QProcess::ProcessState new_state) {
  switch (new_state) {
    case QProcess::Starting:
      start_timer_.start();
      break;
    case QProcess::Running:
      start_timer_.stop();
      run_clock_.start();
      logInfo(QStringLiteral("Client process started, pid: %1").arg(process_->processId()));
      break;
    case QProcess::NotRunning: {
      const bool crashed = process_->exitStatus() == QProcess::CrashExit;
      const int code = process_->exitCode();
      logInfo(QStringLiteral("Client process stopped (%1), exit code: %2.")
                  .arg(crashed ? QStringLiteral("crashed") : QStringLiteral("normally"))
                  .arg(code));
      emit processExited(code);
      if (restart_on_exit_)
        scheduleRestart();
      break;
    }
  }
}

void ClientRunner::scheduleRestart() {
  const bool quick = !run_clock_.isValid() || run_clock_.elapsed() < quick_run_ms_;
  quick_failures_ = quick ? quick_failures_ + 1 : 0;
  if (quick_failures_ > max_quick_failures_) {
    const QString text =
        tr("The client process stopped %1 times in a row shortly after its start, giving up.")
            .arg(quick_failures_);
    logError(text);
    setError(text);
    emit errorHappened(text);
    return;
  }
  int delay = 0;
  if (quick_failures_ > 0) {
    qint64 wait = restart_initial_ms_;
    for (int i = 1; i < quick_failures_ && wait < restart_max_ms_; ++i) wait *= 2;
    delay = static_cast<int>(std::min<qint64>(wait, restart_max_ms_));
  }
  logInfo(QStringLiteral("Restarting client process."));
  restart_timer_.start(delay);
}

void ClientRunner::onStartTimeout() {
  logWarning(QStringLiteral("Timed out while starting the client process, killing it."));
  const QString text = tr("Timed out while starting the client process.");
  // The kill makes the process report a crash of its own; the time-out is
  // the error to record and announce, not that crash.
  killing_on_timeout_ = true;
  process_->close();
  killing_on_timeout_ = false;
  setError(text);
  emit errorHappened(text);
}

void ClientRunner::onProcessError(QProcess::ProcessError) {
  start_timer_.stop();
  if (killing_on_timeout_)
    return;
  setError(process_->errorString());
  emit errorHappened(errorMessage());
}

void ClientRunner::announcePid() {
  const qint64 pid = process_->processId();
  if (pid > 0 && pid != announced_pid_) {
    announced_pid_ = pid;
    emit processStarted(pid);
  }
}

void ClientRunner::onProcessStarted() {
  processStartedHook(process_);
  announcePid();
}

void ClientRunner::stop() {
  process_->disconnect(this);
  start_timer_.stop();
  restart_timer_.stop();
  quick_failures_ = 0;
  if (process_->state() != QProcess::NotRunning) {
    logInfo(QStringLiteral("Terminating client process."));
    process_->close();
  }
}
