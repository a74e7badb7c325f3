#pragma once
// Keeps a partner process running: starts it through the subclass, watches
// the start with a time-out, reports errors and exits, and starts it again
// after it stops unless its owner stopped it. Restarts after quick failures
// back off, and the runner gives up after too many of them in a row. Where it
// watches the server (admitOnlyItsProcess), it also says in words when a
// started partner has not connected after a while, when one ends before it
// ever connected, which a few restarts do not mend, and how a connected one
// ended each time it ends by itself.
//
// The partner runs in a process group of its own, which ends with it: when it
// ends, when the runner stops it, and when a signal ends the owner (Ctrl-C in
// its terminal, SIGTERM, SIGHUP). The partner does not lead that group, so a
// program can move itself to a session of its own without forking (exec
// setsid orim). A process that the partner moved out of the group (setsid) is
// left alone; so is the rest of the group when the owner is killed outright
// (kill -9), which only the partner's own tie to its parent reaches. A
// partner that forks and ends before it connected is told with what it left
// running.

#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>

class ErrorHolder {
 public:
  bool hasError() const { return has_error_; }
  const QString& errorMessage() const { return error_message_; }
  void clearError() {
    has_error_ = false;
    error_message_.clear();
  }
  void setError(const QString& message) {
    has_error_ = true;
    error_message_ = message;
  }

 private:
  QString error_message_;
  bool has_error_ = false;
};

class LocalServerController;

class ClientRunner : public QObject, public ErrorHolder {
  Q_OBJECT
 public:
  ClientRunner();
  ~ClientRunner() override;

  void setServerName(const QString& name) { server_name_ = name; }
  const QString& serverName() const { return server_name_; }
  QProcess* process() const { return process_; }

  // Restart policy: a run shorter than quick_run_ms counts as a quick failure;
  // the n-th quick failure in a row waits initial_ms * 2^(n-1), at most max_ms,
  // and after max_quick_failures of them the runner gives up.
  void setRestartPolicy(int initial_ms, int max_ms, int quick_run_ms, int max_quick_failures);
  void setStartTimeout(int ms) { start_timer_.setInterval(ms); }
  int quickFailureCount() const { return quick_failures_; }
  // Connection policy (only where the runner watches the server): a partner
  // still not connected warn_after_ms after it started is reported (it keeps
  // running); a partner that ends before it connected is started again, and
  // after max_early_ends such ends in a row the runner gives up.
  void setConnectPolicy(int warn_after_ms, int max_early_ends);

  // Makes the server admit only the process this runner started, after
  // restarts too. A program that starts the partner as its child instead of
  // being it (a script that runs it without exec) can never connect, so at the
  // first connection refused from its child the runner gives up at once,
  // saying why (childConnectedText), instead of starting it again and again.
  // The server's connections also tell the runner that its partner connected
  // (the connection policy).
  void admitOnlyItsProcess(LocalServerController* server);
  // Ends the process and every further start; records and announces `reason`.
  void giveUp(const QString& reason);

 public slots:
  bool run();
  void stop();
  void onStartTimeout();
  void onProcessStarted();
  void onProcessError(QProcess::ProcessError error);
  void onProcessStateChanged(QProcess::ProcessState new_state);

 signals:
  void errorHappened(QString error_msg);
  // The partner runs but has not connected yet (connection policy); it keeps running.
  void warningHappened(QString warning_msg);
  // Good news after a warning: the partner connected after all.
  void noticeHappened(QString notice_msg);
  void processExited(int exit_code);
  // A new partner process has this pid (the server admits only it); emitted
  // once per start, as soon as the process exists.
  void processStarted(qint64 pid);

 protected:
  // Prepares the process object once, before its first start.
  virtual void setupProcess(QProcess* process) = 0;
  // Starts the process so that it connects back to the named server.
  virtual void startProcess(QProcess* process, const QString& server_name) = 0;
  virtual void processStartedHook(QProcess* process);
  // Why the partner cannot connect: its process `pid` started `child_pid`,
  // which connected in its place.
  virtual QString childConnectedText(qint64 pid, qint64 child_pid) const;
  // The partner program as the subject of a sentence ("The client program
  // \"/x\""), what it connects to ("the server"), and what a program must do
  // to connect (a sentence, or empty).
  virtual QString programLabel() const;
  virtual QString serverLabel() const;
  virtual QString connectHint() const;
  // What a program must do instead, where it forked and its first process
  // ended before connecting (a sentence, or empty).
  virtual QString forkedHint() const;

 private:
  void onPartnerStopped(bool crashed, int code);
  void announceGiveUp(const QString& reason);
  void onPartnerConnected();
  void onConnectTimeout();
  QString earlyEndText(const QString& how) const;
  QString earlyEndHint() const;
  // Names what the ended start left running (left_running_).
  void findLeftRunning();
  void announcePid();
  // Ends the process group of the current start (the partner and what it started).
  void endPartnerGroup();

  QProcess* process_ = nullptr;
  QString server_name_;
  QTimer start_timer_;
  bool restart_on_exit_ = true;
  bool process_set_up_ = false;
  bool killing_on_timeout_ = false;

  QTimer restart_timer_;
  QElapsedTimer run_clock_;
  qint64 announced_pid_ = 0;
  // The process group of the current start; 0 once it was ended.
  qint64 partner_group_ = 0;
  // The process that made that group (createProcessGroupAnchor); 0 when none.
  qint64 group_anchor_ = 0;
  // The mark of the current start in the partner's environment, and the count of starts.
  QString start_mark_;
  quint64 starts_ = 0;
  // What the current start left running when it ended before connecting (named), or empty.
  QString left_running_;
  int quick_failures_ = 0;
  int restart_initial_ms_ = 500;
  int restart_max_ms_ = 10000;
  int quick_run_ms_ = 10000;
  int max_quick_failures_ = 10;

  bool watches_connection_ = false;
  bool connected_since_start_ = false;
  // Since the current start's connection.
  QElapsedTimer connected_clock_;
  bool warned_not_connected_ = false;
  QTimer connect_timer_;
  QElapsedTimer start_clock_;
  int early_ends_ = 0;
  int max_early_ends_ = 3;
};
