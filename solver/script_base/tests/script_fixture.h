#pragma once
// An engine with the base globals installed and helpers to run snippets.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScriptEngine>
#include <QTemporaryDir>
#include <memory>

#include "solver/script_base/script_base.h"

// Script engines need an application object.
inline void ensureApplication() {
  static int argc = 1;
  static char name[] = "script_base_tests";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance() == nullptr)
    new QCoreApplication(argc, argv);
}

class ScriptFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureApplication();
    scriptRunsInClientMode = false;
    engine_ = std::make_unique<QScriptEngine>();
    setupScriptBaseSymbols(engine_.get());
    setupScriptCompatibilityBaseFunctions(engine_.get());
    setupScriptCliSymbols(engine_.get(), cliArguments());
    setupScriptCompatibilityCliFunctions(engine_.get(), cliArguments());
    ASSERT_TRUE(dir_.isValid());
    engine_->globalObject().setProperty("tmp", dir_.path());
  }

  virtual QStringList cliArguments() const { return {"a", "b"}; }

  QScriptValue eval(const QString& script) {
    QScriptValue result = engine_->evaluate(script);
    if (engine_->hasUncaughtException()) {
      ADD_FAILURE() << "script failed: " << result.toString().toStdString()
                    << "\n  in: " << script.toStdString();
      engine_->clearExceptions();
    }
    return result;
  }

  // The message of the error the snippet throws, or "<no error>".
  QString errorOf(const QString& script) {
    const QScriptValue result = engine_->evaluate("(function() { try { " + script +
                                                  "; } catch (e) { return e.message; } "
                                                  "return '<no error>'; })()");
    return result.toString();
  }

  QString path(const QString& name) const { return dir_.filePath(name); }

  void writeFile(const QString& name, const QByteArray& data) const {
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
  }

  QByteArray readFile(const QString& name) const {
    QFile file(path(name));
    if (!file.open(QIODevice::ReadOnly))
      return "<missing>";
    return file.readAll();
  }

  std::unique_ptr<QScriptEngine> engine_;
  QTemporaryDir dir_;
};
