// Projects in command-line scripts: loadProjectFromFile, ScriptProject and the script objects
// of tasks. A program of its own: it registers the task types "A" and "B", which orim lacks.

#include "solver/script_base/script_project.h"
#include "ide/public/project_type.h"
#include "ide/public/tests/test_task.h"
#include "solver/script_base/script_task_factory.h"
#include "solver/script_base/tests/script_fixture.h"
#include "solver/script_client_functions.h"
#include "testing/log_capture.h"

#include <QDir>
#include <QScriptEngine>

namespace {

// The letter is a template argument, so one class serves several task types: LetterTask<'A'>
// reports the type "A".
template <char Letter>
class LetterTask : public TestTask {
 public:
  QString getTaskType() const override { return QString(QLatin1Char(Letter)); }
};

// Builds a project with tasks of types A, B, A in that order, which the order checks below rely
// on. The name is escaped as XML, so it must load as "Board & Cable".
QByteArray projectFile() {
  QByteArray tasks;
  const struct {
    const char* type;
    const char* id;
    const char* title;
  } entries[] = {{"A", "00000000000000a1", "first"},
                 {"B", "00000000000000b2", "second"},
                 {"A", "00000000000000a3", "third"}};
  for (const auto& e : entries)
    tasks += QByteArray("<task type=\"") + e.type + "\" id=\"" + e.id + "\" title=\"" + e.title +
             "\"><content>x</content></task>\n";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE PelzoProject>\n"
         "<project version=\"1\" name=\"Board &amp; Cable\" type=\"si\">\n" +
         tasks + "</project>\n";
}

class ScriptProjectTest : public ScriptFixture {
 protected:
  // Every test gets a freshly written board.siproj, whose path scripts see as the global variable
  // file.
  void SetUp() override {
    ScriptFixture::SetUp();
    QCoreApplication::setApplicationName(QStringLiteral("Calvorin"));
    registerBuiltinProjectTypes();
    // The initialiser of a function's static variable runs once per process, while SetUp runs
    // before each test, so the types are registered a single time.
    static const bool registered = [] {
      registerTaskType("A", [] { return TaskBasePtr(new LetterTask<'A'>()); });
      registerTaskType("B", [] { return TaskBasePtr(new LetterTask<'B'>()); });
      // Only A offers a script object: a plain object with the task's name.
      registerScriptTaskCreator("A", [](TaskBasePtr task, QScriptEngine* engine) {
        QScriptValue value = engine->newObject();
        // title is the only property scripts can read from these objects, so the tests tell tasks
        // apart by it.
        value.setProperty("title", task->getName());
        return value;
      });
      return true;
    }();
    (void)registered;
    writeFile("board.siproj", projectFile());
    engine_->globalObject().setProperty("file", path("board.siproj"));
  }
};

TEST_F(ScriptProjectTest, LoadsTheProjectAndHandsOutItsTasks) {
  EXPECT_EQ(eval("loadProjectFromFile(file).name").toString(), "Board & Cable");
  eval("var p = loadProjectFromFile(file)");
  EXPECT_EQ(eval("p.getTaskByName('third').title").toString(), "third");
  // A task of a type without a script object is null; so is every element of its type.
  EXPECT_TRUE(eval("p.getTaskByName('second')").isNull());
  // Both A tasks come back in file order, with the B task between them left out.
  EXPECT_EQ(
      eval("p.getAllTasksByType('A').map(function (t) { return t.title; }).join()").toString(),
      "first,third");
  // The B task still counts in the length although its element is null, hence "1:null".
  EXPECT_EQ(eval("var b = p.getAllTasksByType('B'); b.length + ':' + b[0]").toString(), "1:null");
  // A type with no tasks gives an empty array, whereas an unknown name in getTaskByName is an
  // error.
  EXPECT_EQ(eval("var c = p.getAllTasksByType('C'); Array.isArray(c) + ':' + c.length").toString(),
            "true:0");
  // Names and types compare exactly.
  EXPECT_EQ(errorOf("p.getTaskByName('Third')"), "getTaskByName: No such task \"Third\".");
  EXPECT_EQ(eval("p.getAllTasksByType('a').length").toInt32(), 0);
}

TEST_F(ScriptProjectTest, FailuresAreScriptErrors) {
  EXPECT_EQ(errorOf("loadProjectFromFile()"),
            "loadProjectFromFile: Invalid number of arguments, exactly 1 arguments required.");
  EXPECT_EQ(errorOf("loadProjectFromFile(file, 1)"),
            "loadProjectFromFile: Invalid number of arguments, exactly 1 arguments required.");
  // Nothing is written under this name. The expected message holds the path with native
  // separators, so the test converts it likewise.
  const QString missing = path("none.siproj");
  EXPECT_EQ(errorOf("loadProjectFromFile('" + missing + "')"),
            "loadProjectFromFile: Error loading project from file \"" +
                QDir::toNativeSeparators(missing) + "\": The specified file doesn't exist.");
  // The content is the valid project again; only the file name differs, so the refusal comes from
  // the name and not from the XML.
  writeFile("notes.txt", projectFile());
  EXPECT_EQ(errorOf("loadProjectFromFile('" + path("notes.txt") + "')"),
            "loadProjectFromFile: Error loading project from file \"" +
                QDir::toNativeSeparators(path("notes.txt")) +
                "\": The specified file is not a Calvorin project file.");
  // Here the suffix is right and the document type is wrong. Only the start of the message is
  // checked, which leaves the wording of the reason open.
  writeFile("broken.siproj", "<?xml version=\"1.0\"?>\n<!DOCTYPE Other>\n<project/>\n");
  EXPECT_TRUE(errorOf("loadProjectFromFile('" + path("broken.siproj") + "')")
                  .startsWith("loadProjectFromFile: Error loading project from file \""));
  // The error can be caught by the script.
  EXPECT_EQ(eval("try { loadProjectFromFile('" + missing + "'); 'no' } catch (e) { 'caught' }")
                .toString(),
            "caught");

  // The variable p stays usable as an object after clear(), but each access to the project now
  // fails its condition. Even reading a property throws, with the property's name in front.
  eval("var p = loadProjectFromFile(file); p.clear()");
  EXPECT_EQ(errorOf("p.name"), "name: Condition failed.");
  EXPECT_TRUE(errorOf("p.getTaskByName('first')").endsWith("Condition failed."));
  EXPECT_TRUE(errorOf("p.getAllTasksByType('A')").endsWith("Condition failed."));
}

TEST_F(ScriptProjectTest, ScriptsCannotMakeProjectsAndEmptyTasksAreNull) {
  EXPECT_EQ(eval("typeof ScriptProject").toString(), "undefined");
  // The capture must exist before the call, since the failed assertion shows only in the log:
  // createScriptTask reports the empty task and returns null instead of ending the program.
  orim_test::LogCapture log;
  EXPECT_TRUE(createScriptTask(TaskBasePtr(), engine_.get()).isNull());
  EXPECT_TRUE(log.contains("ASSERTION FAILED: task")) << log.text();
  EXPECT_TRUE(log.contains("createScriptTask")) << log.text();
}

// A plain test without the fixture, so the engine holds just what the three setup calls put there.
// typeof gives "undefined" for an undeclared name where a direct use would throw.
TEST(ScriptProjectClientMode, HasNoLoadProjectFromFile) {
  orim_test::ensureApplication();
  QScriptEngine engine;
  setupScriptBaseSymbols(&engine);
  setupScriptCompatibilityBaseFunctions(&engine);
  setupScriptClientFunctions(&engine);
  EXPECT_EQ(engine.evaluate("typeof loadProjectFromFile").toString(), "undefined");
}

}  // namespace
