#pragma once
// The solver self-test behind the main window's test action, and the
// smallest complete job: it sends three integers (and a port network when
// "causal.s4p" in the temporary folder loads), runs a script of about 6 s
// with progress steps, and shows the port count the solver read and whether
// the script ran to its end.

#include "ide/public/solver_job.h"

class SolverTestJob : public SolverJob {
  Q_OBJECT
 public:
  enum DataId { kInt32 = 1, kUInt8 = 2, kInt64 = 3, kNetwork = 5 };
  enum ResultId { kPorts = 1 };

  SolverTestJob();
  ~SolverTestJob() override;

  // False when no solver is connected or a session is active.
  bool start();

  // The optional network file: "causal.s4p" in the temporary folder.
  static QString networkFilePath();
  static QString script();

 protected slots:
  void onMessageReceived(LocalMessagePtr msg) override;
};
