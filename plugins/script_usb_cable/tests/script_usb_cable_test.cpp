// The UsbCable namespace and its data types inside a script engine, over a folder of the
// fifteen files of a synthetic cable.
#include "plugins/script_usb_cable/plugin_script_usb_cable.h"
#include "plugins/script_usb_cable/script_usb_cable_records.h"
#include "solver/public/script_port_network.h"
#include "testing/log_capture.h"
#include "testing/report_capture.h"
#include "testing/script_engine/script_plugin_test.h"
#include "testing/synthetic_networks.h"
#include "testing/usb_cable/usb_cable_cables.h"
#include "testing/widgets/widget_test_env.h"

#include <QDir>
#include <QFile>
#include <QScriptEngine>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class ScriptUsbCableTest : public orim_test::ScriptPluginTest<PluginScriptUsbCable> {
 protected:
  // Builds the cable folder on disk, then defines the script variables s and dir that the tests'
  // scripts use.
  void SetUp() override {
    orim_test::widgetTestApp();  // the PDF report paints
    orim_test::initTestSettings();
    ScriptPluginTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so this one has to look
    // for the failure itself before it goes on.
    if (HasFatalFailure())
      return;
    ASSERT_TRUE(QDir(dir_.path()).mkdir("cable"));
    cable_ = dir_.filePath("cable");
    // The folder gets names that differ in letter case from the ones in the error texts:
    // "N15_Rx(L)_DD(R).s4p" is written as "N15_RX(L)_DD(R).S4P". Each test that loads this folder
    // thus also checks that case is ignored.
    orim_test::writeUsbCableFiles(
        orim_test::makeUsbCable(orim_test::usbCableA(), orim_test::usbCableFrequencies(400),
                                Core::PortNetwork::PortOrderSequential),
        cable_, [](const QString& name) {
          // Mixed letter case, and one upper-case extension.
          return name.startsWith("N1_") ? name.toLower().replace(".s4p", ".S4P") : name.toUpper();
        });
    eval("var s = new UsbCableSettings(); var dir = tmp + '/cable';");
  }

  // The same folder that scripts reach as dir, for steps done from C++.
  QString cable_;
};

TEST_F(ScriptUsbCableTest, LoadsTheCableAndCalculates) {
  EXPECT_EQ(plugin_.getName(), "USB Cable Scripting");
  EXPECT_EQ(plugin_.getKind(), "script");
  EXPECT_EQ(plugin_.getOrder(), 100);
  // A copy and a backup of one file do not match its name.
  QFile::copy(cable_ + "/n1_tx(l)_tx(r).S4P", cable_ + "/N1_Tx(L)_Tx(R).s4p.bak");
  // This name ends in .s4p like a real one, so the extension alone cannot rule it out; the whole
  // base name has to match.
  QFile::copy(cable_ + "/n1_tx(l)_tx(r).S4P", cable_ + "/N1_Tx(L)_Tx(R)_copy.s4p");
  eval("var pns = UsbCable.loadPortNetworksFromDirectory(dir, s);");
  // The folder now holds 17 files, and the two extra ones must not be in the list.
  EXPECT_EQ(eval("pns.length").toInt32(), 15);
  // The position in the list tells which measurement a network is, so the first and the last place
  // are checked by name. The names keep the letter case of the files.
  EXPECT_EQ(eval("pns[0].name").toString(), "n1_tx(l)_tx(r).S4P");
  EXPECT_EQ(eval("pns[14].name").toString(), "N15_RX(L)_DD(R).S4P");
  eval("var r = UsbCable.calculateUsb31TypeC(pns, s);");
  const QString csv = eval("r.getReportTableCsv(s)").toString();
  // One line break for the header and one for each of the twelve rows.
  EXPECT_EQ(csv.count('\n'), 13);
  EXPECT_FALSE(csv.contains("\"Fail\"")) << csv.toStdString();

  // One 12-port network holding every pair.
  const Core::PortNetworkPtr twelve = orim_test::makeUsbCable12Port(
      orim_test::makeUsbCable(orim_test::usbCableA(), orim_test::usbCableFrequencies(400),
                              Core::PortNetwork::PortOrderSequential),
      orim_test::kUsbCablePairEndsLayout);
  // ScriptOwnership leaves deleting the wrapper to the engine's garbage collector, so the test
  // must not delete it.
  engine_->globalObject().setProperty(
      "pn12", engine_->newQObject(new ScriptPortNetwork(twelve), QScriptEngine::ScriptOwnership));
  // errorOf gives "<no error>" when the script throws nothing, so this covers both the calculation
  // and the table.
  EXPECT_EQ(errorOf("UsbCable.calculateUsb31TypeC([pn12], s).getReportTableCsv(s)"), "<no error>");
}

TEST_F(ScriptUsbCableTest, Errors) {
  orim_test::ReportCapture reports;
  // Without the rest of its name the file no longer matches. The error gives the expected name in
  // its own letter case, not as it was on disk.
  QFile::rename(cable_ + "/N7_RX(L)_DD(L).S4P", cable_ + "/N7.s4p");
  EXPECT_EQ(errorOf("UsbCable.loadPortNetworksFromDirectory(dir, s)"),
            "loadPortNetworksFromDirectory: The chosen directory does not contain a file named "
            "\"N7_Rx(L)_DD(L)\".");
  // The folder must be complete again, since the checks below load it once more.
  QFile::rename(cable_ + "/N7.s4p", cable_ + "/N7_Rx(L)_DD(L).s4p");
  // Compliance type 3 asks for another set of files, whose first name this folder lacks.
  eval("var low = new UsbCableSettings(); low.setComplianceType(3);");
  EXPECT_EQ(errorOf("UsbCable.loadPortNetworksFromDirectory(dir, low)"),
            "loadPortNetworksFromDirectory: The chosen directory does not contain a file named "
            "\"N1_Dp_Dn\".");
  // For type 7 the load ends with a general message and names no file.
  eval("var odd = new UsbCableSettings(); odd.setComplianceType(7);");
  EXPECT_EQ(errorOf("UsbCable.loadPortNetworksFromDirectory(dir, odd)"),
            "loadPortNetworksFromDirectory: The chosen directory does not contain any compatible "
            "files.");

  // Fourteen networks are refused.
  eval("var pns = UsbCable.loadPortNetworksFromDirectory(dir, s); pns.pop();");
  // Confirms that pop() left a list one short, as the first cases below need.
  EXPECT_EQ(eval("pns.length").toInt32(), 14);
  struct Case {
    const char* script;
    const char* error;
  };
  // The scripts run in this order in one engine, so pns, s and odd from above stay visible to
  // them. Entries are counted from 0: in [pns[0], 3] the number is entry 1. A plain number in
  // place of the list gets the same message as an empty list, and a cleared settings object is
  // refused as if it were no settings object.
  const Case cases[] = {
      {"UsbCable.calculateUsb31TypeC(pns, s)",
       "calculateUsb31TypeC: Error calculating results for USB. Invalid number of matrices "
       "supplied."},
      {"UsbCable.calculateUsb31TypeC(pns, odd)",
       "calculateUsb31TypeC: Error calculating results for USB. Invalid number of matrices "
       "supplied."},
      {"UsbCable.calculateUsb31TypeC([], s)",
       "calculateUsb31TypeC: Error calculating results for USB. calculateUsb31TypeC expects a "
       "list of networks as its first argument; the list is empty."},
      {"UsbCable.calculateUsb31TypeC(5, s)",
       "calculateUsb31TypeC: Error calculating results for USB. calculateUsb31TypeC expects a "
       "list of networks as its first argument; the list is empty."},
      {"UsbCable.calculateUsb31TypeC([pns[0], 3], s)",
       "calculateUsb31TypeC: Error calculating results for USB. calculateUsb31TypeC expects a "
       "list of networks as its first argument; entry 1 is no network."},
      {"UsbCable.calculateUsb31TypeC([pns[0], new PortNetwork()], s)",
       "calculateUsb31TypeC: Error calculating results for USB. calculateUsb31TypeC expects a "
       "list of networks as its first argument; entry 1: the network holds no parameter data."},
      {"var c = new UsbCableSettings(); c.clear(); UsbCable.calculateUsb31TypeC(pns, c)",
       "calculateUsb31TypeC: Error calculating results for USB. calculateUsb31TypeC expects a "
       "UsbCableSettings object as its second argument."},
      {"UsbCable.loadPortNetworksFromDirectory(dir, null)",
       "loadPortNetworksFromDirectory: loadPortNetworksFromDirectory expects a UsbCableSettings "
       "object as its second argument."},
      {"new UsbCableResult().getReportTableCsv(5)",
       "getReportTableCsv: getReportTableCsv expects a UsbCableSettings object as its first "
       "argument."},
      {"new UsbCableResult().savePdfReport('', s)",
       "savePdfReport: Error saving USB cable report. savePdfReport expects a file name as its "
       "first argument."},
      {"new UsbCableResult().saveResultPlotCsvFiles(tmp, null)",
       "saveResultPlotCsvFiles: Error saving USB result CSV files. saveResultPlotCsvFiles "
       "expects a UsbCableSettings object as its second argument."},
      {"var r = new UsbCableResult(); r.clear(); r.getReportTableCsv(s)",
       "getReportTableCsv: Condition data_ failed."},
      {"UsbCableSettings()", "The specified object can be called with \"new\" only."},
  };
  // The script text is added to the failure message, since the cases share one check.
  for (const Case& c : cases) EXPECT_EQ(errorOf(c.script), c.error) << c.script;
}

// A file that does not load, or a FIFO under a file's name, fails the whole load and names the
// file: a shorter list would shift every later file into the place of another file type.
TEST_F(ScriptUsbCableTest, AFileThatDoesNotLoadFailsTheLoad) {
  orim_test::ReportCapture reports;
  // The name has to be spelled as SetUp wrote it, in upper case, for the file to be replaced on a
  // file system that tells case apart.
  const QString path = cable_ + "/N9_RX(R)_DD(R).S4P";
  const QString native = QDir::toNativeSeparators(path);
  QFile broken(path);
  // Truncate drops the valid contents, so the name still matches and the failure comes from
  // reading the file.
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
  broken.write("not a touchstone file\n");
  broken.close();
  const QString load = "UsbCable.loadPortNetworksFromDirectory(dir, s)";
  // Only the start is compared; the reason that follows the path is left open.
  EXPECT_TRUE(
      errorOf(load).startsWith("loadPortNetworksFromDirectory: Error loading \"" + native + "\": "))
      << errorOf(load).toStdString();
  // mkfifo fails when the path already exists, so the broken file has to go first.
  ASSERT_TRUE(QFile::remove(path));
  // Opening a FIFO for reading normally blocks until a writer opens it, and this test has no
  // writer. The load therefore has to notice the file kind before it opens the path, or the test
  // would hang.
  ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
  EXPECT_EQ(errorOf(load), "loadPortNetworksFromDirectory: \"" + native +
                               "\" is a FIFO (named pipe), not a Touchstone file.");
}

TEST_F(ScriptUsbCableTest, SavesReportAndPlotFiles) {
  eval("var r = UsbCable.calculateUsb31TypeC(UsbCable.loadPortNetworksFromDirectory(dir, s), s);");
  // The test does not create the plots folder; the save has to do that.
  EXPECT_EQ(errorOf("r.saveResultPlotCsvFiles(tmp + '/plots', s)"), "<no error>");
  // One known plot file stands for the set; the solver test counts them.
  EXPECT_TRUE(QFile::exists(path("plots/Integrated return loss N2_Rx(L)_Rx(R).csv")));
  EXPECT_EQ(errorOf("r.savePdfReport(tmp + '/report.pdf', s)"), "<no error>");
  EXPECT_TRUE(QFile::exists(path("report.pdf")));

  // A regular file stands where a folder is needed, so nothing can be created below it. This makes
  // both saves fail without relying on access rights, which would not stop a test run as root.
  writeFile("blocker", "file");
  const QString pdf = path("blocker") + "/report.pdf";
  // The message stacks the script method, the operation and the path in native separators; what
  // follows "Cannot save to file: " is not compared.
  const QString error = errorOf("r.savePdfReport(tmp + '/blocker/report.pdf', s)");
  EXPECT_TRUE(
      error.startsWith("savePdfReport: Error saving USB cable report. Error saving "
                       "report to \"" +
                       QDir::toNativeSeparators(pdf) + "\": Cannot save to file: "))
      << error.toStdString();
  // Here the blocking file itself is given as the plot folder.
  const QString csv_error = errorOf("r.saveResultPlotCsvFiles(tmp + '/blocker', s)");
  EXPECT_TRUE(
      csv_error.startsWith("saveResultPlotCsvFiles: Error saving USB result CSV files. "
                           "Error saving result CSV files to \""))
      << csv_error.toStdString();
}

}  // namespace
