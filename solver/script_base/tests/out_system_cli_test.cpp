/*
 * Checks the Out, System and Cli namespaces with the older global functions beside them, then what
 * the setup functions install. OutTest listens to the shared message registerer and records a
 * level and a text per message, so order and content compare as one vector. The Cli tests see the
 * arguments that the fixture's cliArguments() supplies, and one subclass replaces them with an
 * empty list. The last tests check a null engine, an engine set up without command-line names, and
 * which members the namespaces expose.
 */
#include <QElapsedTimer>

#include "libraries/support/log.h"
#include "solver/script_base/tests/script_fixture.h"

namespace {

struct Captured {
  int level;
  QString text;
  bool operator==(const Captured& o) const { return level == o.level && text == o.text; }
};

// GoogleTest finds this function through the namespace of its argument, so it must stay in the
// same one as Captured. A failed comparison then prints entries such as 2:text.
void PrintTo(const Captured& c, std::ostream* os) {
  *os << c.level << ":" << c.text.toStdString();
}

}  // namespace

class OutTest : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    // The lambda holds this while the registerer is shared and outlives the test. The connection
    // is kept so that TearDown can cut it; otherwise a later message would write into a destroyed
    // fixture.
    connection_ = QObject::connect(&MessageOutputRegisterer::instance(),
                                   &MessageOutputRegisterer::messageReceived,
                                   [this](MessageLevel::Type level, QString text) {
                                     messages_.push_back({level, text});
                                   });
  }
  void TearDown() override { QObject::disconnect(connection_); }

  QMetaObject::Connection connection_;
  std::vector<Captured> messages_;
};

TEST_F(OutTest, EachFunctionPublishesItsLevelAndTheUnchangedText) {
  eval("Out.info('i'); Out.important('m'); Out.warning(' w ', false); Out.error(42)");
  // The number 42 arrives as text, and the blanks around w are kept.
  EXPECT_EQ(messages_, (std::vector<Captured>{{0, "i"}, {1, "m"}, {2, " w "}, {3, "42"}}));
  EXPECT_EQ(errorOf("Out.info()"),
            "info: Invalid number of arguments, at least 1 arguments required.");
}

TEST_F(OutTest, OldPrintFunctionsMarkScriptTextOnlyInCommandLineRuns) {
  eval("info('x'); warn('x', true); error('x', 0)");
  // The flag is switched between the two evaluations, so the same call, warn with true, is
  // recorded once with the "<script> " mark and once without it.
  scriptRunsInClientMode = true;
  eval("warn('y', true)");
  EXPECT_EQ(messages_, (std::vector<Captured>{{0, "x"}, {2, "<script> x"}, {3, "x"}, {2, "y"}}));
  EXPECT_EQ(errorOf("warn()"), "warn: Invalid number of arguments.");
  EXPECT_EQ(errorOf("info('a', true, 3)"), "info: Invalid number of arguments.");
}

using SystemTest = ScriptFixture;

TEST_F(SystemTest, VersionSleepAndCollector) {
  EXPECT_EQ(eval("System.appVersion()").toString(), "2021.05.05 (64-bit)");
  EXPECT_EQ(eval("appVersion()").toString(), "2021.05.05 (64-bit)");
  QElapsedTimer timer;
  timer.start();
  eval("System.msleep(30); msleep(20); System.runGc(); runGc()");
  // The two sleeps add up to 50 ms; the bound of 45 leaves room for timer granularity.
  EXPECT_GE(timer.elapsed(), 45);
}

TEST_F(SystemTest, ExitEndsTheEvaluationWithItsValue) {
  // The variable after shows that nothing behind exit ran: it stays 0, and the result is 3 instead
  // of the trailing 7.
  QScriptValue result = engine_->evaluate("var after = 0; System.exit(3); after = 1; 7");
  EXPECT_FALSE(engine_->hasUncaughtException());
  EXPECT_EQ(result.toInt32(), 3);
  EXPECT_EQ(engine_->globalObject().property("after").toInt32(), 0);

  // Without an argument the value is the number 0, not undefined.
  result = engine_->evaluate("exit(); 7");
  EXPECT_TRUE(result.isNumber());
  EXPECT_EQ(result.toInt32(), 0);

  EXPECT_EQ(errorOf("exit(1, 2)"), "exit: Invalid number of arguments.");
}

class CliTest : public ScriptFixture {};

TEST_F(CliTest, ArgumentsComeFromTheGlobalArray) {
  EXPECT_EQ(eval("Cli.getArgumentCount()").toInt32(), 2);
  EXPECT_EQ(eval("Cli.getArgument(1) + Cli.getArgument(2)").toString(), "ab");
  EXPECT_EQ(eval("Cli.getArguments().join('|')").toString(), "a|b");
  // Adding to a text concatenates: "b", then the count 2, then the length 2.
  EXPECT_EQ(eval("getCliArgument(2) + getCliArgumentCount() + getCliArguments().length").toString(),
            "b22");
  // Arguments are numbered from 1, so with two of them 0, 3 and -1 all lie outside.
  for (const char* call : {"Cli.getArgument(0)", "Cli.getArgument(3)", "getCliArgument(-1)"})
    EXPECT_TRUE(errorOf(call).endsWith("Argument out of range")) << call;

  // Cli reads the global afresh on every call.
  EXPECT_EQ(eval("_cli_arguments = ['x', 'y', 'z']; Cli.getArgumentCount()").toInt32(), 3);
  EXPECT_EQ(eval("getCliArgument(3)").toString(), "z");
  // A global that is not an array counts as no arguments, and getArguments still returns an array.
  EXPECT_EQ(eval("_cli_arguments = 5; Cli.getArgumentCount()").toInt32(), 0);
  EXPECT_TRUE(eval("Cli.getArguments()").isArray());
}

class CliWithoutArgumentsTest : public ScriptFixture {
  QStringList cliArguments() const override { return {}; }
};

TEST_F(CliWithoutArgumentsTest, EmptyArguments) {
  EXPECT_EQ(eval("Cli.getArgumentCount()").toInt32(), 0);
  EXPECT_EQ(eval("Cli.getArguments().length").toInt32(), 0);
  EXPECT_EQ(errorOf("Cli.getArgument(1)"), "getArgument: Argument out of range");
}

TEST(ScriptSetupTest, NullEngineInstallsNothing) {
  // There is nothing to compare here: the calls pass by returning without touching the null
  // pointer.
  setupScriptBaseSymbols(nullptr);
  setupScriptCompatibilityBaseFunctions(nullptr);
  setupScriptCliSymbols(nullptr, {"a"});
  setupScriptCompatibilityCliFunctions(nullptr, {"a"});
  registerBoxedScriptTypes(nullptr);

  // IDE-client runs get no command-line names.
  ensureApplication();
  // Qt Script needs an application object before an engine is constructed, and this plain TEST has
  // no fixture to create one.
  QScriptEngine engine;
  setupScriptBaseSymbols(&engine);
  setupScriptCompatibilityBaseFunctions(&engine);
  for (const char* name : {"Out", "System", "Util", "Fs", "getFilesFromFolder", "isDirectory",
                           "loadString2DArrayFromCsvFile", "getDataBoxedInt64"})
    EXPECT_TRUE(engine.globalObject().property(name).isObject()) << name;
  for (const char* name : {"Cli", "_cli_arguments", "getCliArgumentCount", "getCliArgument"})
    EXPECT_FALSE(engine.globalObject().property(name).isValid()) << name;
}

// A namespace shows its own functions only: QObject's signals and slots would
// let a script delete an object the engine still uses.
TEST_F(ScriptFixture, NamespacesShowOnlyTheirOwnMembers) {
  for (const char* name : {"Out", "System", "Util", "Fs", "Cli"}) {
    SCOPED_TRACE(name);
    const QString object = QString::fromLatin1(name);
    for (const char* member : {"destroyed", "deleteLater", "objectName", "objectNameChanged"})
      EXPECT_EQ(eval("typeof " + object + "." + member).toString(), "undefined") << member;
    EXPECT_FALSE(errorOf(object + ".destroyed()").isEmpty());
    EXPECT_FALSE(errorOf(object + ".deleteLater()").isEmpty());
  }
  // Hiding the QObject members must not hide the namespace's own functions as well.
  EXPECT_EQ(eval("typeof Out.info").toString(), "function");
  EXPECT_EQ(eval("typeof System.exit").toString(), "function");
}
