// A solver program that connects to the workbench and then ends by itself, as a solver of
// another version or one that fails at its start does: it connects to the local server named
// by its "--from-ide=<name>" argument, stays ENDING_SOLVER_STAY_MS milliseconds (500), then
// exits with the status ENDING_SOLVER_STATUS (0), or kills itself when that is "kill".
// Exit status 2: no server name, or no connection within 30 s.

#include <QByteArray>
#include <QCoreApplication>
#include <QLocalSocket>
#include <QString>
#include <QStringList>
#include <QThread>

#include <signal.h>

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QString server;
  for (const QString& argument : application.arguments())
    if (argument.startsWith(QLatin1String("--from-ide=")))
      server = argument.mid(11);
  if (server.isEmpty())
    return 2;
  QLocalSocket socket;
  socket.connectToServer(server);
  if (!socket.waitForConnected(30000))
    return 2;
  const QByteArray stay = qgetenv("ENDING_SOLVER_STAY_MS");
  QThread::msleep(stay.isEmpty() ? 500 : stay.toULong());
  const QByteArray status = qgetenv("ENDING_SOLVER_STATUS");
  if (status == "kill")
    ::raise(SIGKILL);
  return status.toInt();
}
