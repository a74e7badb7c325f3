#pragma once
// The solver mode of the executable ("--solver").
//
// Command-line mode runs one script file with the arguments after it and
// returns the script's status; IDE-client mode ("--from-ide=<server>") serves
// the workbench's jobs. Script functions reach the application through
// solverApplicationInstance.

#include "libraries/support/log.h"
#include "platform/process_job.h"
#include "solver/public/plugin_loader.h"

#include <QApplication>
#include <QCoreApplication>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
#include <new>

class DataChunkMessage;
class LocalMessageComm;

// What script functions ask of the solver.
class SolverApplicationInterface {
 public:
  virtual ~SolverApplicationInterface() = default;
  // The message channel to the workbench (the same object for the whole
  // process; connected only in client mode).
  virtual QSharedPointer<LocalMessageComm> getLocalMessageComm() const = 0;
  // The data chunk received under the id in the current session, or null.
  virtual QSharedPointer<DataChunkMessage> getReceivedData(int data_id) const = 0;
  // Children put into this job end with the solver (may be null).
  virtual ProcessJobHandle getProcessJobObject() const = 0;
  // The loaded plugins in load order.
  virtual PluginList getPlugins() const = 0;
};

// The one solver application of the process, or null.
extern SolverApplicationInterface* solverApplicationInstance;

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

struct SolverOptions {
  bool client_mode = false;
  bool no_gui = false;
  bool debug = false;
  bool verbose = false;
  bool quiet = false;
  bool chdir_to_script = false;
  QString server_name;
  QString script_file;
  QStringList script_arguments;
};

// "--debug"/"-d" and "--no-gui"/"-g" anywhere in the raw argument vector.
void scanSolverGuiOptions(int argc, char** argv, bool* debug, bool* no_gui);

// The options of the argument list without the program path. The first
// "--from-ide=" argument selects client mode; outside it the first argument
// ending in ".js" (any case) is the script and every later one a script
// argument.
SolverOptions parseSolverArguments(const QStringList& arguments);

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
  void runClient();
  int executeCliScript(const QString& file_name);

 private:
  std::unique_ptr<QCoreApplication> application_;
  PluginList plugins_;
  SolverOptions options_;
  bool parent_alive_ = true;
  QSharedPointer<LocalMessageComm> message_comm_;
  ProcessJobHandle job_object_;
};
