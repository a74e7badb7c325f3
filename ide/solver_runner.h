#pragma once
// Starts the workbench's solver process: the program from the user's
// settings (the workbench's own executable unless
// "ide/solver_runner/solver_program" names another), started directly with
// its argument list, never through a shell, connecting back to the
// workbench's local server. ClientRunner owns the process, the start
// time-out and the restarts; the process dies with the workbench.

#include "common/comm/client_runner.h"

#include <QString>
#include <QStringList>

class SolverRunner : public ClientRunner {
  Q_OBJECT
 public:
  // first_instance: whether this workbench is the first on the machine; the
  // solver rotates its log file only then.
  explicit SolverRunner(bool first_instance);

  struct CommandLine {
    QString program;
    QStringList arguments;
  };
  // The program and arguments of a start for the server, from the settings:
  // the configured arguments, then "--solver", "--from-ide=<server>",
  // "--verbose" and, in debug mode, "--debug".
  static CommandLine commandLine(const QString& server_name);

 protected:
  // PELZO_APPLICATION_PATH and PELZO_FIRST_INSTANCE on top of the
  // workbench's environment.
  void setupProcess(QProcess* process) override;
  void startProcess(QProcess* process, const QString& server_name) override;
  QString childConnectedText(qint64 pid, qint64 child_pid) const override;
  QString programLabel() const override;
  QString serverLabel() const override;
  QString connectHint() const override;
  QString forkedHint() const override;

 private:
  bool first_instance_;
};
