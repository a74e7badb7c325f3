// The DeltaL namespace inside a script engine: what a script can pass wrong to each function is
// refused in words, and a failed plot image names its file and the reason.
#include "plugins/script_deltal_23l/plugin_script_delta_l.h"
#include "testing/script_engine/script_plugin_test.h"
#include "testing/widgets/widget_test_env.h"

#include <QDir>
#include <QFile>

namespace {

// Each test gets a fresh fixture, so the script variables made in SetUp() start new every time,
// while the rows inside one test share them.
class ScriptDeltaLTest : public orim_test::ScriptPluginTest<PluginScriptDeltaL> {
 protected:
  void SetUp() override {
    // The plot functions paint: the widget application goes first.
    orim_test::widgetTestApp();
    ScriptPluginTest::SetUp();
    // A fatal assertion in the base SetUp() only returns from that function, so it has to be asked
    // for here; otherwise eval() would run on a half-built fixture.
    if (HasFatalFailure())
      return;
    // The source folder macro is a string literal, so the pieces join into one script at compile
    // time. Clearing a clone keeps l2 itself usable for the rows that need a good first argument.
    // The two bad networks differ: none never got data, cleared was emptied, and the rows expect
    // different words for them.
    eval("var l2 = loadBlockFromFile('" ORIM_SOURCE_DIR
         "/examples/line_2in.s4p');"
         "var l5 = loadBlockFromFile('" ORIM_SOURCE_DIR
         "/examples/line_5in.s4p');"
         "var dl = DeltaL.calculateDeltaL2L(l2, l5); var none = new PortNetwork();"
         "var cleared = l2.clone(); cleared.clear();");
  }
};

TEST_F(ScriptDeltaLTest, WrongArgumentsAreRefusedInWords) {
  // An empty regular file takes the name where a_file/plot.png needs a folder, so saving there
  // fails without relying on access rights.
  QFile blocker(path("a_file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // The wrapping message quotes the path as the script wrote it, while the reason uses native
  // separators. On Windows one expected text therefore holds both forms.
  const QString blocked = QDir::toNativeSeparators(path("a_file/plot.png"));
  // Arguments are counted from one, list entries from zero: in [dl, 5] the 5 is entry 1. A bare
  // network given for a list is expected to read as an empty list. In the saveUncertaintyPlot row
  // the width 0 is the eighth argument, after the file, two lists and the numbers 2, 5, 0, 0.
  const struct {
    const char* script;
    // A QString because some rows are put together at run time from path(); they match only while
    // tmp in the script and path() here name the same folder.
    QString error;  // the whole script error
  } cases[] = {
      {"DeltaL.calculateDeltaL2L(null, l5)",
       "calculateDeltaL2L: Error calculating Delta-L+ (2L): calculateDeltaL2L expects a network "
       "as its first argument."},
      {"DeltaL.calculateDeltaL2L(l2, 5)",
       "calculateDeltaL2L: Error calculating Delta-L+ (2L): calculateDeltaL2L expects a network "
       "as its second argument."},
      {"DeltaL.calculateDeltaL2L(none, l5)",
       "calculateDeltaL2L: Error calculating Delta-L+ (2L): calculateDeltaL2L expects a network "
       "as its first argument; the network holds no parameter data."},
      {"DeltaL.calculateDeltaL3L(l2, l5, cleared)",
       "calculateDeltaL3L: Error calculating Delta-L+ (3L). calculateDeltaL3L expects a network "
       "as its third argument."},
      {"DeltaL.getTraceReportTableCsv([], 2, 5, 0)",
       "getTraceReportTableCsv: Error creating Delta-L+ trace report CSV. getTraceReportTableCsv "
       "expects a list of networks as its first argument; the list is empty."},
      {"DeltaL.getTraceReportTableCsv([dl, 5], 2, 5, 0)",
       "getTraceReportTableCsv: Error creating Delta-L+ trace report CSV. getTraceReportTableCsv "
       "expects a list of networks as its first argument; entry 1 is no network."},
      {"DeltaL.getImpedanceReportTableCsv(l2)",
       "getImpedanceReportTableCsv: Error creating Delta-L+ impedance report CSV. "
       "getImpedanceReportTableCsv expects a list of networks as its first argument; the list "
       "is empty."},
      {"DeltaL.getFreqReportTableCsv([none], [1, 2, 4], 2, 5, 0)",
       "getFreqReportTableCsv: Error creating Delta-L+ frequency report CSV. "
       "getFreqReportTableCsv expects a list of networks as its first argument; entry 0: the "
       "network holds no parameter data."},
      {"DeltaL.savePdfReport('', [l2, l5], [dl], [], [1, 2, 4], 2, 5, 0)",
       "savePdfReport: Error saving Delta-L+ report. savePdfReport expects a file name as its "
       "first argument."},
      {"DeltaL.savePdfReport(tmp + '/r.pdf', [l2, l5], [null], [], [1, 2, 4], 2, 5, 0)",
       "savePdfReport: Error saving Delta-L+ report. savePdfReport expects a list of networks as "
       "its third argument; entry 0 is no network."},
      {"DeltaL.saveUncertaintyPlotData('', [dl], [1, 2, 4], 2, 5, 0, 0)",
       "saveUncertaintyPlotData: Error saving Delta-L+ report. saveUncertaintyPlotData expects a "
       "file name as its first argument."},
      {"DeltaL.saveInsertionLossPlotData(tmp + '/il.csv', [], 2, 5, 0)",
       "saveInsertionLossPlotData: Error saving insertion loss plot data. "
       "saveInsertionLossPlotData expects a list of networks as its second argument; the list is "
       "empty."},
      {"DeltaL.saveUncertaintyPlot(tmp + '/u.png', [dl], [1, 2, 4], 2, 5, 0, 0, 0, 300, 96)",
       "saveUncertaintyPlot: Error saving plot image to \"" + path("u.png") +
           "\". saveUncertaintyPlot expects a width in pixels as its eighth argument; it is 0."},
      {"DeltaL.saveInsertionLossPlot(tmp + '/i.png', [dl], 2, 5, 0, 400, 300, -1)",
       "saveInsertionLossPlot: Error saving plot image to \"" + path("i.png") +
           "\". saveInsertionLossPlot expects a resolution in dpi as its eighth argument; it is "
           "-1."},
      // A failed image names the file and the reason.
      {"DeltaL.saveInsertionLossPlot(tmp + '/a_file/plot.png', [dl], 2, 5, 0, 400, 300, 96)",
       "saveInsertionLossPlot: Error saving plot image to \"" + path("a_file/plot.png") +
           "\". Cannot save the image to \"" + blocked + "\": the folder \"" +
           QDir::toNativeSeparators(path("a_file")) + "\" does not exist."},
      {"DeltaL.saveUncertaintyPlot(tmp + '/u.tiff2', [dl], [1, 2, 4], 2, 5, 0, 0, 400, 300, 96)",
       "saveUncertaintyPlot: Error saving plot image to \"" + path("u.tiff2") +
           "\". Cannot save the image to \"" + QDir::toNativeSeparators(path("u.tiff2")) +
           "\": \"tiff2\" is no image type that can be written."},
  };
  // EXPECT instead of ASSERT lets the remaining rows run after a mismatch, and the streamed script
  // tells which row failed.
  for (const auto& c : cases) {
    const QString error = errorOf(c.script);
    EXPECT_EQ(error.toStdString(), c.error.toStdString()) << c.script;
    // Keeps the wording of a bare internal check out even if a row were changed to expect it.
    EXPECT_FALSE(error.contains("Condition ")) << c.script;
  }
  // The good call writes its image.
  EXPECT_EQ(errorOf("DeltaL.saveInsertionLossPlot(tmp + '/ok.png', [dl], 2, 5, 0, 400, 300, 96)"),
            "<no error>");
  // The absence of a script error does not prove that anything was written, so the file itself is
  // looked for.
  EXPECT_TRUE(QFile::exists(path("ok.png")));
}

}  // namespace
