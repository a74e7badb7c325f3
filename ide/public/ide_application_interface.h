#pragma once
// What the main window, tools, jobs and runners may ask of the workbench
// application. The one application object of the process implements it; it
// is reached through IdeApplicationInterface::instance().

#include "platform/process_job.h"

#include <QByteArray>
#include <QObject>
#include <QSharedPointer>
#include <QString>

class LocalMessageComm;

class IdeApplicationInterface {
 public:
  // The new object becomes the process-wide instance at once, before the
  // implementing class is constructed.
  IdeApplicationInterface();
  virtual ~IdeApplicationInterface();
  IdeApplicationInterface(const IdeApplicationInterface&) = delete;
  IdeApplicationInterface& operator=(const IdeApplicationInterface&) = delete;

  // 16 lower-case hexadecimal digits; names the solver's local server.
  virtual QString getInstanceId() const = 0;
  // The one message channel to the solver, the same object for the life of
  // the application.
  virtual QSharedPointer<LocalMessageComm> getLocalMessageComm() const = 0;
  // Ends the solver process and the local server and starts both again; an
  // active job session ends as lost.
  virtual void restartSolverSystem() = 0;
  // The job that child processes are tied to, or null when none was made.
  // The solver runner ties its process to the workbench by itself.
  virtual ProcessJobHandle getProcessJobObject() const = 0;
  // The debug log collected so far, UTF-8.
  virtual QByteArray getDebugLog() const = 0;

  // The application of this process, or null before it exists and after it
  // is gone.
  static IdeApplicationInterface* instance();
};

#define IdeApplicationInterface_iid "Pelzo.IdeApplicationInterface"
Q_DECLARE_INTERFACE(IdeApplicationInterface, IdeApplicationInterface_iid)
