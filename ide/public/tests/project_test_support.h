#pragma once
// What the project tests share: the application object with the product
// name, the registered project types, and a window interface that records the
// tree-node expansion the session file carries.

#include "ide/public/project.h"
#include "ide/public/project_type.h"
#include "ide/public/tests/stub_window.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace project_test {

inline void ensureApplication() {
  static int argc = 1;
  static char name[] = "project_tests";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance() == nullptr)
    new QCoreApplication(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Calvorin"));
  registerBuiltinProjectTypes();
}

using FakeWindow = StubWindowInterface<>;

class ProjectTest : public ::testing::Test {
 protected:
  void SetUp() override { ensureApplication(); }

  QString path(const QString& name) const { return dir_.filePath(name); }
  void write(const QString& name, const QByteArray& bytes) const {
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }
  QByteArray read(const QString& name) const {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }

  QTemporaryDir dir_;
};

}  // namespace project_test
