#include "common/comm/client_runner.h"

#include "common/comm/comm_log_p.h"
#include "common/comm/local_endpoints.h"
#include "platform/process_job.h"

#include <QProcessEnvironment>
#include <QStringList>

#include <sys/prctl.h>
#include <unistd.h>
#include <csignal>

namespace {

// The partner dies with the workbench, whatever way the workbench ends. It
// runs in a process group of its own, which the runner ends with it: what a
// partner program starts (a wrapper's sleep, a solver's helper) goes too,
// unless it left the group on purpose (setsid). The partner does not lead the
// group, so that a program can leave it without a fork (exec setsid orim).
class PartnerProcess : public QProcess {
 public:
  PartnerProcess() : parent_pid_(getpid()) {}
  // The group of the next start (0: a group of its own).
  void setGroup(pid_t group) { group_ = group; }

 protected:
  void setupChildProcess() override {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have gone between fork and prctl.
    if (getppid() != parent_pid_)
      _exit(1);
    if (group_ == 0 || setpgid(0, group_) != 0)
      setpgid(0, 0);
    // Out of the terminal's foreground group, the partner would be stopped
    // at its first line to a terminal that stops background writers (stty
    // tostop); the workbench's output goes there too.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGTTOU, &ignore, nullptr);
  }

 private:
  pid_t parent_pid_;
  pid_t group_ = 0;
};

// The mark each start puts in the partner's environment, so that what it
// leaves running can be found after it ended (processesWithEnvironmentEntry).
const char kStartMark[] = "PELZO_CLIENT_START";

}  // namespace

ClientRunner::ClientRunner() {
  start_timer_.setSingleShot(true);
  start_timer_.setInterval(30000);
  connect(&start_timer_, &QTimer::timeout, this, &ClientRunner::onStartTimeout);
  restart_timer_.setSingleShot(true);
  connect(&restart_timer_, &QTimer::timeout, this, [this] { run(); });
  connect_timer_.setSingleShot(true);
  connect_timer_.setInterval(10000);
  connect(&connect_timer_, &QTimer::timeout, this, &ClientRunner::onConnectTimeout);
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

void ClientRunner::setConnectPolicy(int warn_after_ms, int max_early_ends) {
  connect_timer_.setInterval(warn_after_ms);
  max_early_ends_ = max_early_ends;
}

void ClientRunner::processStartedHook(QProcess*) {}

QString ClientRunner::programLabel() const {
  return tr("The client program \"%1\"").arg(process_->program());
}

QString ClientRunner::serverLabel() const {
  return tr("the server");
}

QString ClientRunner::connectHint() const {
  return QString();
}

QString ClientRunner::forkedHint() const {
  return QString();
}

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
  // The server admits only the process of the current start, so a connection
  // is that process's.
  watches_connection_ = true;
  connect(server, &LocalSocketController::connected, this, &ClientRunner::onPartnerConnected);
}

void ClientRunner::onPartnerConnected() {
  connect_timer_.stop();
  if (connected_since_start_ || process_->state() == QProcess::NotRunning)
    return;
  connected_since_start_ = true;
  connected_clock_.start();
  early_ends_ = 0;
  if (warned_not_connected_) {
    const QString text = tr("%1 (process %2) connected to %3 after %4 s.")
                             .arg(programLabel())
                             .arg(announced_pid_)
                             .arg(serverLabel())
                             .arg(QString::number(start_clock_.elapsed() / 1000.0, 'f', 1));
    logInfo(text);
    emit noticeHappened(text);
  }
}

void ClientRunner::onConnectTimeout() {
  if (connected_since_start_ || process_->state() != QProcess::Running)
    return;
  warned_not_connected_ = true;
  QString text = tr("%1 (process %2) has not connected to %3 after %4 s. It keeps running, and "
                    "nothing can be calculated until it connects.")
                     .arg(programLabel())
                     .arg(announced_pid_)
                     .arg(serverLabel())
                     .arg(QString::number(connect_timer_.interval() / 1000.0, 'g', 3));
  const QString hint = connectHint();
  if (!hint.isEmpty())
    text += QLatin1Char(' ') + hint;
  logWarning(text);
  emit warningHappened(text);
}

QString ClientRunner::earlyEndText(const QString& how) const {
  if (!left_running_.isEmpty()) {
    return tr("%1 (process %2) %3 before connecting to %4, leaving %5, which it started, "
              "running: it forked, and its first process ended.")
        .arg(programLabel())
        .arg(announced_pid_)
        .arg(how)
        .arg(serverLabel())
        .arg(left_running_);
  }
  return tr("%1 (process %2) %3 before connecting to %4.")
      .arg(programLabel())
      .arg(announced_pid_)
      .arg(how)
      .arg(serverLabel());
}

QString ClientRunner::earlyEndHint() const {
  return left_running_.isEmpty() ? connectHint() : forkedHint();
}

void ClientRunner::findLeftRunning() {
  left_running_.clear();
  const std::vector<RunningProcess> left = processesWithEnvironmentEntry(
      (QString::fromLatin1(kStartMark) + QLatin1Char('=') + start_mark_).toStdString());
  QStringList named;
  for (const RunningProcess& process : left) {
    if (process.pid == announced_pid_)
      continue;
    named << tr("process %1 (\"%2\")")
                 .arg(process.pid)
                 .arg(QString::fromLocal8Bit(process.name.c_str()));
  }
  // The first few name it; a program that forks many is told by them all the same.
  if (named.size() > 3) {
    const int more = named.size() - 3;
    named = named.mid(0, 3);
    named << tr("%n more", nullptr, more);
  }
  left_running_ = named.join(QStringLiteral(", "));
}

void ClientRunner::giveUp(const QString& reason) {
  stop();
  announceGiveUp(reason);
}

void ClientRunner::announceGiveUp(const QString& reason) {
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
  start_clock_.start();
  connected_since_start_ = false;
  warned_not_connected_ = false;
  announced_pid_ = 0;
  left_running_.clear();
  // The last start's group ended with it (and released its anchor); this start gets its own.
  if (group_anchor_ != 0)
    endPartnerGroup();
  group_anchor_ = createProcessGroupAnchor();
  static_cast<PartnerProcess*>(process_)->setGroup(pid_t(group_anchor_));
  start_mark_ = QStringLiteral("%1.%2").arg(getpid()).arg(++starts_);
  QProcessEnvironment environment = process_->processEnvironment();
  if (environment.isEmpty())
    environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(kStartMark), start_mark_);
  process_->setProcessEnvironment(environment);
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
      if (watches_connection_ && !connected_since_start_)
        connect_timer_.start();
      logInfo(QStringLiteral("Client process started, pid: %1").arg(process_->processId()));
      break;
    case QProcess::NotRunning: {
      connect_timer_.stop();
      // Asked before the group ends: a process still running with this start's mark is one the
      // partner started, whether it stayed in the group or left it.
      if (watches_connection_ && !connected_since_start_)
        findLeftRunning();
      // What the partner left running goes with it; a restart starts a new group.
      endPartnerGroup();
      const bool crashed = process_->exitStatus() == QProcess::CrashExit;
      const int code = process_->exitCode();
      logInfo(QStringLiteral("Client process stopped (%1), exit code: %2.")
                  .arg(crashed ? QStringLiteral("crashed") : QStringLiteral("normally"))
                  .arg(code));
      emit processExited(code);
      if (restart_on_exit_)
        onPartnerStopped(crashed, code);
      break;
    }
  }
}

void ClientRunner::onPartnerStopped(bool crashed, int code) {
  const bool quick = !run_clock_.isValid() || run_clock_.elapsed() < quick_run_ms_;
  quick_failures_ = quick ? quick_failures_ + 1 : 0;
  // A partner that ends before it connected is not one that a restart
  // mends (a wrong program, one that starts the partner in the background
  // and leaves): it is named at once, and given up on after a few tries.
  const bool early = watches_connection_ && !connected_since_start_;
  early_ends_ = early ? early_ends_ + 1 : 0;
  const bool never_ran = !run_clock_.isValid();
  const QString how = crashed ? tr("crashed") : tr("exited with status %1").arg(code);
  QString cause;
  if (early) {
    cause = never_ran ? tr("%1 could not be started.").arg(programLabel()) : earlyEndText(how);
    const QString hint = earlyEndHint();
    if (!hint.isEmpty())
      cause += QLatin1Char(' ') + hint;
  } else {
    cause = tr("%1 stopped within %2 s of each start; the last time it %3.")
                .arg(programLabel())
                .arg(quick_run_ms_ / 1000)
                .arg(how);
  }
  const bool early_give_up = early && early_ends_ >= max_early_ends_;
  if (early_give_up || quick_failures_ > max_quick_failures_) {
    // No restart follows; the process stays connected, so the error of a failed start, which
    // comes after its end, is still told. The count is that of the ends that led here. Every
    // early end of the row was quick when the row of quick ends reaches back as far.
    const QString row =
        early_give_up && quick_failures_ < early_ends_
            ? tr("The client process stopped %1 times in a row before it connected, giving up.")
                  .arg(early_ends_)
            : tr("The client process stopped %1 times in a row shortly after its start, giving "
                 "up.")
                  .arg(early_give_up ? early_ends_ : quick_failures_);
    announceGiveUp(row + QLatin1Char(' ') + cause);
    return;
  }
  int delay = 0;
  if (quick_failures_ > 0) {
    qint64 wait = restart_initial_ms_;
    for (int i = 1; i < quick_failures_ && wait < restart_max_ms_; ++i) wait *= 2;
    delay = static_cast<int>(std::min<qint64>(wait, restart_max_ms_));
  }
  // The first early end is told at once; the give-up tells the last one. A
  // partner killed for its start time-out has that error of its own. A
  // partner that connected and then ended is told every time: each such end
  // (a partner of another version, one that fails at its start) would
  // otherwise pass in silence through the restarts and their waits.
  QString told;
  if (early && early_ends_ == 1 && !killing_on_timeout_) {
    told = (never_ran ? tr("%1 could not be started.").arg(programLabel()) : earlyEndText(how)) +
           QLatin1Char(' ') + tr("It is started again.");
  } else if (watches_connection_ && !early && !killing_on_timeout_) {
    told =
        tr("%1 (process %2) %3, %4 s after it connected to %5.")
            .arg(programLabel())
            .arg(announced_pid_)
            .arg(how)
            .arg(QString::number(connected_clock_.elapsed() / 1000.0, 'f', 1))
            .arg(serverLabel()) +
        QLatin1Char(' ') +
        (delay > 0 ? tr("It is started again in %1 s.").arg(QString::number(delay / 1000.0, 'g', 3))
                   : tr("It is started again."));
  }
  if (!told.isEmpty()) {
    logWarning(told);
    setError(told);
    emit errorHappened(told);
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
    // The child joins the group itself before its exec; joined here as well, it is in the
    // group from the moment the runner can end it (an error once the child has run its exec).
    const pid_t group = group_anchor_ != 0 ? pid_t(group_anchor_) : pid_t(pid);
    setpgid(pid_t(pid), group);
    partner_group_ = group;
    tieProcessGroupToProcess(group);
    emit processStarted(pid);
  }
}

void ClientRunner::endPartnerGroup() {
  // The group keeps its number while any member lives (the anchor, unreaped, is one), so this
  // reaches only the partner's own processes, whether or not the partner itself is still there
  // to be reaped.
  endProcessGroup(pid_t(partner_group_));
  partner_group_ = 0;
  releaseProcessGroupAnchor(pid_t(group_anchor_));
  group_anchor_ = 0;
}

void ClientRunner::onProcessStarted() {
  processStartedHook(process_);
  announcePid();
}

void ClientRunner::stop() {
  process_->disconnect(this);
  start_timer_.stop();
  restart_timer_.stop();
  connect_timer_.stop();
  quick_failures_ = 0;
  early_ends_ = 0;
  // The group first, while a running partner still holds its number.
  endPartnerGroup();
  if (process_->state() != QProcess::NotRunning) {
    logInfo(QStringLiteral("Terminating client process."));
    process_->close();
  }
}
