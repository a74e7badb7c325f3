// The DeltaL1L namespace inside a script engine: what a script can pass wrong to each function
// is refused in words, and a failed plot image names its file and the reason.
#include "plugins/script_deltal_1l/plugin_script_delta_l_1l.h"
#include "testing/script_engine/script_plugin_test.h"
#include "testing/widgets/widget_test_env.h"

#include <QDir>
#include <QFile>

namespace {

// Gives each test an engine holding the script variables duts and tdr, loaded from the example
// tree.
class ScriptDeltaL1LTest : public orim_test::ScriptPluginTest<PluginScriptDeltaL1L> {
 protected:
  void SetUp() override {
    // The plot functions paint: the widget application goes first.
    orim_test::widgetTestApp();
    ScriptPluginTest::SetUp();
    // A fatal failure in the base SetUp() returns from that function alone. Without this test the
    // script below would run on an engine that may not be ready.
    if (HasFatalFailure())
      return;
    // Both variables stay in the engine as globals, so the cases below can use them by name. The
    // time-domain map is made from duts and shares its DUT names.
    eval("var duts = DeltaL1L.loadDutFiles('" ORIM_SOURCE_DIR
         "/testing/data/deltal_1l', true, false, true);"
         "var tdr = DeltaL1L.calculateTimeParametersFromDutFiles(duts);");
  }
};

// Compares whole messages, so the function prefix, the action that failed, the file and the reason
// all have to be right.
TEST_F(ScriptDeltaL1LTest, WrongArgumentsAreRefusedInWords) {
  // An empty regular file takes the place of a folder, so an image path below it has no folder to
  // go to.
  QFile blocker(path("a_file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QString blocked = path("a_file/dut.png");
  const QString native_blocked = QDir::toNativeSeparators(blocked);
  const QString no_folder = QDir::toNativeSeparators(path("a_file"));
  // The expected texts are QStrings because many contain paths known at run time. The script's tmp
  // and the test's path() have to name the same folder. The outer sentence repeats the file name
  // as the script passed it, while the inner reason shows it with native separators. In the 0 dpi
  // case width and height are valid, so the resolution alone causes the refusal.
  const struct {
    const char* script;
    QString error;  // the whole script error
  } cases[] = {
      {"DeltaL1L.loadDutFiles('', true, true, false)",
       "loadDutFiles: loadDutFiles expects a folder name as its first argument."},
      {"DeltaL1L.savePdfReport('', duts, tdr, 5, [1, 2, 4])",
       "savePdfReport: Error saving Delta-L+ report. savePdfReport expects a file name as its "
       "first argument."},
      {"DeltaL1L.savePlotCsvs('', duts, tdr, 5, [1, 2, 4])",
       "savePlotCsvs: Error saving Delta-L+ CSV files. savePlotCsvs expects a folder name as its "
       "first argument."},
      {"DeltaL1L.saveDutPlotCsv('', duts, 'DUT_A', 5)",
       "saveDutPlotCsv: Error saving plot CSV to \"\". saveDutPlotCsv expects a file name as its "
       "first argument."},
      {"DeltaL1L.saveTdrPlotCsv(tmp + '/t.csv', tdr, '')",
       "saveTdrPlotCsv: Error saving plot CSV to \"" + path("t.csv") +
           "\". saveTdrPlotCsv expects a DUT name as its third argument."},
      {"DeltaL1L.saveDutPlot('', duts, 'DUT_A', 5, 400, 300, 96)",
       "saveDutPlot: Error saving plot image to \"\". saveDutPlot expects a file name as its "
       "first argument."},
      {"DeltaL1L.saveTdrPlot(tmp + '/t.png', tdr, '', 400, 300, 96, 0, 0, 0, 0)",
       "saveTdrPlot: Error saving plot image to \"" + path("t.png") +
           "\". saveTdrPlot expects a DUT name as its third argument."},
      {"DeltaL1L.saveDutPlot(tmp + '/d.png', duts, 'DUT_A', 5, 400, 300, 0)",
       "saveDutPlot: Error saving plot image to \"" + path("d.png") +
           "\". Cannot save the image to \"" + QDir::toNativeSeparators(path("d.png")) +
           "\": the image size 400 x 300 pixels at 0 dpi is not above zero."},
      // A failed image names the file and the reason.
      {"DeltaL1L.saveDutPlot(tmp + '/a_file/dut.png', duts, 'DUT_A', 5, 400, 300, 96)",
       "saveDutPlot: Error saving plot image to \"" + blocked + "\". Cannot save the image to \"" +
           native_blocked + "\": the folder \"" + no_folder + "\" does not exist."},
      {"DeltaL1L.saveTdrPlot(tmp + '/a_file/dut.png', tdr, 'DUT_B', 400, 300, 96, 0, 0, 0, 0)",
       "saveTdrPlot: Error saving plot image to \"" + blocked + "\". Cannot save the image to \"" +
           native_blocked + "\": the folder \"" + no_folder + "\" does not exist."},
  };
  // The checks do not stop the loop, so one run reports every case that differs, with its script.
  for (const auto& c : cases) {
    const QString error = errorOf(c.script);
    EXPECT_EQ(error.toStdString(), c.error.toStdString()) << c.script;
    EXPECT_FALSE(error.contains("Condition ")) << c.script;
  }
  // The same call with valid values goes through, which shows that the refusals above come from
  // the arguments and not from the loaded data.
  EXPECT_EQ(errorOf("DeltaL1L.saveDutPlot(tmp + '/ok.png', duts, 'DUT_A', 5, 400, 300, 96)"),
            "<no error>");
  EXPECT_TRUE(QFile::exists(path("ok.png")));
}

}  // namespace
