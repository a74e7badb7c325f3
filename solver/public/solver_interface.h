#pragma once
// What script functions may ask of the solver: the channel to the workbench,
// the data chunks of the running job, the process job and the loaded
// plugins. The solver application implements it; script functions reach it
// through solverApplicationInstance and never see the application itself.

#include "common/plugins/plugin_loader.h"
#include "platform/process_job.h"

#include <QHash>
#include <QSharedPointer>

class DataChunkMessage;
class LocalMessageComm;

// The data chunks of one session by data id; a later chunk replaces an
// earlier one of the same id.
using ReceivedDataTable = QHash<int, QSharedPointer<DataChunkMessage>>;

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

// The one solver application of the process, or null (no solver, as in the
// tests of a script plugin).
extern SolverApplicationInterface* solverApplicationInstance;
