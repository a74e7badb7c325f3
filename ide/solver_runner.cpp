/*
 * Builds the command line and environment of the solver process and words the messages that name
 * it. startProcess() takes the program and arguments from commandLine(), which asks the settings
 * on each call instead of keeping a copy. setupProcess() prepares the environment, using the
 * first-instance flag kept since construction. The text methods that name the program read it from
 * process().
 */
#include "ide/solver_runner.h"

#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QVariant>

namespace {

const char kProgramKey[] = "ide/solver_runner/solver_program";
const char kArgumentsKey[] = "ide/solver_runner/solver_args";
const char kDebugModeKey[] = "ide/solver_runner/solver_debug_mode";

// A stored boolean: a bool, or a text or number that plainly says one;
// anything else is false.
bool readFlag(const QVariant& value) {
  // A real bool is taken as it is; anything else is judged by its trimmed text, so the integer 1
  // and the text " 1 " both give true.
  if (value.type() == QVariant::Bool)
    return value.toBool();
  const QString text = value.toString().trimmed();
  if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
    return true;
  bool is_number = false;
  const double number = text.toDouble(&is_number);
  // "2" gives true; "0.0" and "yes" give false, the latter because it is no number.
  return is_number && number != 0.0;
}

}  // namespace

SolverRunner::SolverRunner(bool first_instance) : first_instance_(first_instance) {}

SolverRunner::CommandLine SolverRunner::commandLine(const QString& server_name) {
  CommandLine line;
  if (AppSettings::valueExists(QString::fromLatin1(kProgramKey)))
    line.program = AppSettings::getValue(QString::fromLatin1(kProgramKey)).toString();
  // Covers both a missing key and a stored empty text, so there is a program to start in either
  // case.
  if (line.program.isEmpty())
    line.program = QCoreApplication::applicationFilePath();
  if (AppSettings::valueExists(QString::fromLatin1(kArgumentsKey)))
    line.arguments = AppSettings::getValue(QString::fromLatin1(kArgumentsKey)).toStringList();
  // The configured arguments stay in front: with "run.sh" stored and the server "s1", the list is
  // run.sh --solver --from-ide=s1 --verbose.
  line.arguments << QStringLiteral("--solver") << QStringLiteral("--from-ide=") + server_name
                 << QStringLiteral("--verbose");
  if (AppSettings::valueExists(QString::fromLatin1(kDebugModeKey)) &&
      readFlag(AppSettings::getValue(QString::fromLatin1(kDebugModeKey))))
    line.arguments << QStringLiteral("--debug");
  return line;
}

void SolverRunner::setupProcess(QProcess* process) {
  // The process gets exactly this set of variables, so it starts from the workbench's own;
  // otherwise PATH and the like would be lost. An inherited variable of either name below is
  // overwritten.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("PELZO_APPLICATION_PATH"),
                     QCoreApplication::applicationFilePath());
  environment.insert(QStringLiteral("PELZO_FIRST_INSTANCE"),
                     QString::number(first_instance_ ? 1 : 0));
  process->setProcessEnvironment(environment);
}

QString SolverRunner::childConnectedText(qint64 pid, qint64 child_pid) const {
  return tr("The solver program \"%1\" (process %2) is not the process that connected to the "
            "workbench: process %3, which it started, connected in its place and was refused. "
            "The solver program must exec the solver (in a script: exec orim \"$@\"), or be "
            "it; it is not started again.")
      .arg(process()->program())
      .arg(pid)
      .arg(child_pid);
}

QString SolverRunner::programLabel() const {
  return tr("The solver program \"%1\"").arg(process()->program());
}

QString SolverRunner::serverLabel() const {
  return tr("the workbench");
}

QString SolverRunner::connectHint() const {
  return tr(
      "A solver program must be the solver, or exec it with the arguments it is given (in a "
      "script: exec orim \"$@\").");
}

QString SolverRunner::forkedHint() const {
  return tr(
      "The solver must run in the process that the workbench starts, so a solver program must "
      "exec it rather than start it in another (setsid --fork, a start in the background): in a "
      "script, exec orim \"$@\", or exec setsid orim \"$@\" to give it a session of its "
      "own.");
}

void SolverRunner::startProcess(QProcess* process, const QString& server_name) {
  const CommandLine line = commandLine(server_name);
  logInfo(QString::fromUtf8(PELZO_FUNCTION_PREFIX) + QStringLiteral("Starting process: ") +
          line.program + QLatin1Char(' ') + line.arguments.join(QLatin1Char(' ')));
  // The list keeps an argument with spaces in one piece; the joined text in the log does not show
  // where each one ends.
  process->start(line.program, line.arguments, QIODevice::ReadWrite);
}
