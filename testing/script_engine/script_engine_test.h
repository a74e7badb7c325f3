#pragma once
// A test around one script engine with helpers to run snippets and to reach a temporary folder
// that scripts see as the global `tmp`.

#include <QByteArray>
#include <QScriptEngine>
#include <QScriptValue>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace orim_test {

// Script engines need an application object; the first call makes one for the whole program.
void ensureApplication();

class ScriptEngineTest : public ::testing::Test {
 protected:
  // Makes a fresh engine for a script run outside client mode and installs its globals.
  void SetUp() override;

  // The globals the case's scripts see; a fatal failure here ends the set-up.
  virtual void installGlobals(QScriptEngine& engine) = 0;

  // The snippet's value; a snippet that throws fails the case.
  QScriptValue eval(const QString& script);
  // The message of the error the snippet throws, or "<no error>".
  QString errorOf(const QString& script);

  QString path(const QString& name) const { return dir_.filePath(name); }
  void writeFile(const QString& name, const QByteArray& data) const;
  // The contents of a file in the folder, or "<missing>".
  QByteArray readFile(const QString& name) const;

  std::unique_ptr<QScriptEngine> engine_;
  QTemporaryDir dir_;
};

}  // namespace orim_test
