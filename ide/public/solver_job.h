#pragma once
// The base of every job: one calculation run by a script in the solver
// process over the workbench's one message channel.
//
// A job's start operation, in this order:
//   1. return false when a required input is missing;
//   2. comm = beginSession(); return false on null (not connected: the user
//      sees "Not connected to a solver."; a session active: silently);
//   3. comm->sendDataAuto(input, id) for each input under ids 1, 2, ...;
//   4. return comm->sendScript(script), a script that ends "status = true;".
// onMessageReceived reads the DataChunks the script sends back by data id
// and, on the end marker (id -1), calls stopListening(). jobFinished(true)
// follows when the session ended after the marker, even when the script
// failed: a job that must know reads the marker's bool itself.
//
// A chunk that cannot be decoded does not escape: the job logs it, stops
// listening without counting the marker and reports jobFinished(false).
// After jobFinished(false), failureReason() says in the user's words why the
// results did not come, for the tool's own "... failed: <reason>." line.

#include "common/comm/local_message.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>

class LocalMessageComm;

class SolverJob : public QObject {
  Q_OBJECT
 public:
  SolverJob();
  ~SolverJob() override;

  // True once the end marker of the current session arrived.
  bool endMarkerReceived() const { return all_ok_; }
  // True when the last session was lost after the user's Stop (see noteStopByUser).
  bool stoppedByUser() const { return stopped_by_user_; }
  // Why the last session brought no end marker, as a clause to follow a colon ("the
  // solver's result could not be read (...)"); empty while the job has not failed.
  const QString& failureReason() const { return failure_reason_; }

  // The user's Stop, before the caller restarts the solver: says "Calculation aborted." and
  // marks the active session, whose job then ends with stoppedByUser().
  static void noteStopByUser();
  // A job's failure message at error level, unless the user stopped the job (job may be
  // null): after "Calculation aborted." a red "... failed." would report the user's own
  // choice as a fault.
  static void reportFailure(const SolverJob* job, const QString& message);

 signals:
  // Once per session, when it has ended: whether the end marker arrived.
  void jobFinished(bool all_ok);

 protected slots:
  // Each job handles its DataChunk messages here; other kinds are ignored.
  virtual void onMessageReceived(LocalMessagePtr msg) = 0;
  void onSessionEnd(qulonglong sid, bool all_ok);

 protected:
  // Opens a session and connects the job to it; null when a session is
  // active or no solver is connected.
  QSharedPointer<LocalMessageComm> beginSession();
  // Called on the end marker: no more messages reach the job.
  void stopListening();

  // The script of a job that runs one calculation per port network: the
  // settings read by `settings_getter` from id 1, `count` networks from ids
  // 2, 3, ..., progress before each, `calculation`(network, settings) on
  // each and its result sent by `result_sender` under the network's index.
  static QString perNetworkScript(const char* settings_getter, const char* calculation,
                                  const char* result_sender, int count);

  // Why a received result that does not decode failed the job, as a clause for
  // failureReason(); a job that can name the result in its tool's terms (the network it
  // belongs to) says so here. By default the record is named as scripts know it.
  virtual QString unreadableResultReason(const LocalMessagePtr& msg) const;

 private slots:
  // Hands a message to onMessageReceived; nothing it throws gets further.
  void dispatchMessage(LocalMessagePtr msg);

 private:
  bool all_ok_ = false;
  bool stopped_by_user_ = false;
  QString failure_reason_;
  QSharedPointer<LocalMessageComm> comm_;
  // The session the user stopped last; 0 for none.
  static qulonglong stopped_sid_;
};
