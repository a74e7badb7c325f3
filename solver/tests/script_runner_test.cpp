/*
 * Checks the status ScriptRunner returns for a script and the messages it sends on the way.
 * RunnerTest listens to the process-wide message relay and keeps each message with its level in
 * arrival order, so tests can compare them by index. A script that fails to parse or throws gives
 * status 1 and an error followed by warnings with source context. The last tests call the static
 * formatting functions directly.
 */
#include "solver/script_runner.h"

#include "libraries/support/log.h"
#include "solver/tests/scoped_application.h"

#include <QCoreApplication>
#include <QScriptEngine>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Message = std::pair<MessageLevel::Type, QString>;

// Collects what the runner sends through the message relay.
class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The relay is a single shared object and the lambda holds this, so the connection must not
    // outlast the fixture; TearDown cuts it.
    connection_ = QObject::connect(&MessageOutputRegisterer::instance(),
                                   &MessageOutputRegisterer::messageReceived,
                                   [this](MessageLevel::Type level, const QString& text) {
                                     messages_.emplace_back(level, text);
                                   });
  }
  void TearDown() override { QObject::disconnect(connection_); }

  // Each call builds a runner of its own, with no plugins, so scripts see only what the runner
  // itself provides.
  int run(const QString& script) {
    ScriptRunner runner(PluginList{});
    return runner.execute(script);
  }

  ScopedCoreApplication application_;
  std::vector<Message> messages_;
  QMetaObject::Connection connection_;
};

TEST_F(RunnerTest, CompletionValueIsTheStatus) {
  EXPECT_EQ(run("1 + 2"), 3);
  EXPECT_EQ(run("var x = 7;\nx"), 7);
  EXPECT_EQ(run("'seven'"), 0);
  EXPECT_EQ(run("2.9"), 2);
  EXPECT_EQ(run("255"), 255);
  EXPECT_EQ(run(""), 0);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(RunnerTest, ScriptEndingAfterAnOperatorIsIncompleteAndNotRun) {
  // With and without the final line end: both stop right after "+".
  for (const QString& script : {QString("var ran = 1;\nran +"), QString("var ran = 1;\nran +\n")}) {
    // Both variants share one fixture, so the first one's messages would spoil the count of the
    // second.
    messages_.clear();
    EXPECT_EQ(run(script), 1);
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_[0].first, MessageLevel::Error);
    EXPECT_TRUE(messages_[0].second.startsWith("Incomplete script at line 2, column "))
        << messages_[0].second.toStdString();
    EXPECT_EQ(messages_[1].first, MessageLevel::Warning);
    EXPECT_TRUE(messages_[1].second.startsWith("Source context:\n1   var ran = 1;\n2   ran +"))
        << messages_[1].second.toStdString();
  }
}

TEST_F(RunnerTest, SyntaxErrorNamesLineAndColumn) {
  EXPECT_EQ(run("var a = 1;\nvar b = ;\nvar c = 3;"), 1);
  ASSERT_EQ(messages_.size(), 2u);
  // The first 40 characters end right after "column 9:", leaving the engine's own wording open.
  // Columns count from 1: in "var b = ;" the semicolon is the ninth character.
  EXPECT_EQ(messages_[0].second.left(40), QString("Script syntax error at line 2, column 9:"));
  EXPECT_TRUE(messages_[0].second.endsWith("."));
  EXPECT_EQ(messages_[1].second, "Source context:\n1   var a = 1;\n2   var b = ;\n3   var c = 3;");
}

TEST_F(RunnerTest, UncaughtExceptionShowsContextAndBacktrace) {
  QStringList lines;
  for (int i = 1; i <= 10; ++i) lines << QString("var v%1 = %1;").arg(i);
  lines << "function outer() {"
        << "  throw new Error('boom');"
        << "}"
        << "outer();";
  EXPECT_EQ(run(lines.join('\n')), 1);
  ASSERT_EQ(messages_.size(), 3u);
  EXPECT_EQ(messages_[0], Message(MessageLevel::Error,
                                  "Uncaught exception in the script at line 12: Error: boom"));
  EXPECT_EQ(messages_[1],
            Message(MessageLevel::Warning,
                    "Source context:\n8   var v8 = 8;\n9   var v9 = 9;\n10  var v10 = 10;\n"
                    "11  function outer() {\n12    throw new Error('boom');\n13  }\n"
                    "14  outer();"));
  // The innermost frame comes first, and each frame shows the line it had reached: the throw at
  // 12, then the call at 14.
  EXPECT_EQ(messages_[2],
            Message(MessageLevel::Warning, "Backtrace:\nouter() at 12\n<global>() at 14"));
}

TEST_F(RunnerTest, ScriptThatCatchesItsErrorEndsNormally) {
  EXPECT_EQ(run("var r = 0;\ntry { null.x; } catch (e) { r = 5; }\nr"), 5);
  EXPECT_TRUE(messages_.empty());
}

TEST(ScriptRunnerFormat, SourceContextWindow) {
  QStringList lines;
  for (int i = 1; i <= 14; ++i) lines << QString("line %1").arg(i);
  const QString text = lines.join('\n');
  EXPECT_EQ(ScriptRunner::formatSourceContext(text, 12),
            "8   line 8\n9   line 9\n10  line 10\n11  line 11\n12  line 12\n13  line 13\n"
            "14  line 14");
  EXPECT_EQ(ScriptRunner::formatSourceContext(text, 1),
            "1   line 1\n2   line 2\n3   line 3\n4   line 4\n5   line 5");
  EXPECT_EQ(ScriptRunner::formatSourceContext(text, 30), "");
  // A final line end gives a last, empty line; blank lines count.
  EXPECT_EQ(ScriptRunner::formatSourceContext("a\n\nb\n", 4), "1   a\n2   \n3   b\n4   ");
  QStringList many;
  for (int i = 1; i <= 1002; ++i) many << "x";
  // A four-digit number fills the whole padding, so no space is left before the code.
  EXPECT_EQ(ScriptRunner::formatSourceContext(many.join('\n'), 1002).section('\n', -1), "1002x");
}

TEST(ScriptRunnerFormat, ElapsedTimeIsATimeOfDay) {
  EXPECT_EQ(ScriptRunner::formatElapsedTime(0), "00:00:00.000");
  // 182 seconds and 500 ms make 3 minutes, 2 seconds and 500 ms.
  EXPECT_EQ(ScriptRunner::formatElapsedTime((3 * 60 + 2) * 1000 + 500), "00:03:02.500");
  // Whole days are dropped: 25 hours wrap round to 1.
  EXPECT_EQ(ScriptRunner::formatElapsedTime(25LL * 3600 * 1000), "01:00:00.000");
}

}  // namespace
