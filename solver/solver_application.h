#pragma once
// The solver mode of the executable ("--solver").
//
// Command-line mode runs one script file with the arguments after it and
// returns the script's status; IDE-client mode ("--from-ide=<server>") serves
// the workbench's jobs. Script functions reach the application through
// solverApplicationInstance.

#include "common/comm/local_message.h"
#include "libraries/support/log.h"
#include "libraries/support/progress_state.h"
#include "platform/process_job.h"
#include "solver/public/solver_interface.h"
#include "solver/solver_arguments.h"

#include <QApplication>
#include <QCoreApplication>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
#include <new>

class ClientSession;
class DataChunkMessage;
class LocalMessageComm;

// Application base of the solver: an exception that escapes event delivery
// becomes an error message and the event counts as not handled; exceptions
// of no standard kind go on to Application::notify.
template <class Base>
class SolverApplicationParent : public Base {
 public:
  SolverApplicationParent(int& argc, char** argv) : Base(argc, argv) {}

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return Base::notify(receiver, event);
    } catch (const std::bad_alloc&) {
      emitMessageOutput(
          MessageLevel::Error,
          QCoreApplication::translate("SolverApplication", "Solver process ran out of memory."));
    } catch (const std::exception& exception) {
      emitMessageOutput(MessageLevel::Error, QString::fromUtf8(exception.what()));
    }
    return false;
  }
};

// The solver process: logging, plugins, then one command-line script or the
// IDE-client session (client_session.h).
class SolverApplication : public QObject, public SolverApplicationInterface {
  Q_OBJECT
 public:
  SolverApplication(int& argc, char** argv);
  ~SolverApplication() override;

  // The whole solver run; the process exit code.
  int run();

  const SolverOptions& options() const { return options_; }
  QCoreApplication* application() const { return application_.get(); }

  QSharedPointer<LocalMessageComm> getLocalMessageComm() const override;
  QSharedPointer<DataChunkMessage> getReceivedData(int data_id) const override;
  ProcessJobHandle getProcessJobObject() const override;
  PluginList getPlugins() const override;

 public slots:
  void quitCleanup();
  void onPrintOutputMessage(MessageLevel::Type level, const QString& text);
  void onSetProgressValue(ProgressState::Type state, double progress, bool text_displayed,
                          QString text);
  void runClient();
  void onLocalClientDisconnected();
  int executeCliScript(const QString& file_name);

 private:
  bool clientConnected() const;

  std::unique_ptr<QCoreApplication> application_;
  PluginList plugins_;
  SolverOptions options_;
  bool parent_alive_ = true;
  std::unique_ptr<ClientSession> session_;
  ProcessJobHandle job_object_;
};
