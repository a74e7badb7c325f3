#pragma once
// The application interface of a tool test that only counts the solver restarts a Configure
// action asks for; it is the process's IdeApplicationInterface while it lives.

#include "ide/public/ide_application_interface.h"

#include <QByteArray>
#include <QSharedPointer>
#include <QString>

namespace orim_test {

class RestartCountingApplication : public IdeApplicationInterface {
 public:
  QString getInstanceId() const override { return QStringLiteral("0123456789abcdef"); }
  QSharedPointer<LocalMessageComm> getLocalMessageComm() const override { return {}; }
  void restartSolverSystem() override { ++restarts; }
  ProcessJobHandle getProcessJobObject() const override { return {}; }
  QByteArray getDebugLog() const override { return {}; }
  int restarts = 0;
};

}  // namespace orim_test
