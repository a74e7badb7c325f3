#pragma once
// Runs several jobs of one tool strictly one after the other. A tool keeps
// at most one serializer and deletes the previous one when it makes a new
// one:
//
//   serializer_ = new SolverJobSerializer();
//   serializer_->funcs << [this] { return job_a_->start(); }
//                      << [this] { return job_b_->start(); };
//   serializer_->finished = [this](bool ok) { ... };
//   serializer_->index = -1;
//   serializer_->executeNextFunc(0, true);
//
// A function returns whether it started a session; one that started nothing
// lets the next run at once. The next function starts only after the ended
// session is cleared and the finished job's own handlers have run. Only a
// lost session (ended without its end marker) stops the chain early; a
// script error does not.

#include <QList>
#include <QObject>

#include <functional>

class SolverJobSerializer : public QObject {
  Q_OBJECT
 public:
  SolverJobSerializer();
  ~SolverJobSerializer() override;

  // The job functions in running order.
  QList<std::function<bool()>> funcs;
  // The function now running; -1 when idle.
  int index = -1;
  // Called once when the chain ends, with whether the last session was not
  // lost (true when the chain ran out).
  std::function<void(bool)> finished;

 public slots:
  // sid 0 marks the first call, whose all_ok does not matter. Returns
  // whether a job session was started.
  bool executeNextFunc(qulonglong sid, bool all_ok);
};
