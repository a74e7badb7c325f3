// The error texts that scripts see for wrong arguments, one row per call.
#include "solver/script_base/tests/script_fixture.h"

using ScriptErrorTextTest = ScriptFixture;

// Feeds each call to errorOf and compares the message, which starts with the bare function name:
// Out.warning reports as warning. Old and namespaced functions of one name can differ: copyFile
// asks for at least 2 arguments but Fs.copyFile for 3, and the old readFileContents wants exactly
// 1. Arguments, CSV lines and CSV columns count from 1, but array elements from 0, so an array of
// a vector and then [2] is refused at element 1 of argument 1.
TEST_F(ScriptErrorTextTest, WrongArgumentsOfEveryNamespace) {
  writeFile("bad.csv", "1\nabc\n");
  // Opens without trouble but holds only blank lines, which gives the no-data message instead of
  // an open error.
  writeFile("empty.csv", "\n\n");
  // A folder in place of a file makes opening fail without relying on permissions, which a
  // privileged user would bypass. As a copy target it is taken as the destination folder, so that
  // message names sub/none.
  QDir(dir_.path()).mkdir("sub");
  // The messages quote full paths built from the script's tmp, so the expected texts need the same
  // folder.
  const QString p = dir_.path();
  // QString members, since many expected texts are joined with p at run time; a const char* into
  // such a temporary would dangle.
  struct Case {
    QString call;
    QString error;  // whole message, or its start when it ends with the system's reason
    bool prefixOnly;
  } cases[] = {
      // Out and System
      {"Out.warning()", "warning: Invalid number of arguments, at least 1 arguments required.",
       false},
      {"System.exit()", "exit: Invalid number of arguments, at least 1 arguments required.", false},
      // Util
      {"Util.createArrayFromDoubleVector([1, 2])",
       "createArrayFromDoubleVector: Argument 1 is not a vector of numbers.", false},
      {"Util.createDoubleVectorFromArray(5)",
       "createDoubleVectorFromArray: Argument 1 is not an array of numbers.", false},
      {"Util.exportDoubleVectorToCsvString('1,2')",
       "exportDoubleVectorToCsvString: Argument 1 is not a vector of numbers.", false},
      {"Util.saveDoubleVectorToCsvFile(tmp + '/x.csv', [1])",
       "saveDoubleVectorToCsvFile: Argument 2 is not a vector of numbers.", false},
      {"Util.saveDoubleVectorArrayToCsvFile(tmp + '/x.csv', Util.createDoubleVectorFromArray([1]))",
       "saveDoubleVectorArrayToCsvFile: Argument 2 is not an array of vectors of numbers.", false},
      {"Util.exportDoubleVectorArrayToCsvString([Util.createDoubleVectorFromArray([1]), [2]])",
       "exportDoubleVectorArrayToCsvString: Element 1 of argument 1 is not a vector of numbers.",
       false},
      {"Util.loadDoubleVectorFromCsvFile(tmp + '/none.csv')",
       "loadDoubleVectorFromCsvFile: Cannot open file \"" + p + "/none.csv\": ", true},
      {"Util.loadDoubleVectorArrayFromCsvFile(tmp + '/bad.csv')",
       "loadDoubleVectorArrayFromCsvFile: Cannot read CSV data from \"" + p +
           "/bad.csv\": Line 2, column 1 of CSV contains invalid value.",
       false},
      {"Util.loadDoubleVectorFromCsvFile(tmp + '/empty.csv')",
       "loadDoubleVectorFromCsvFile: Cannot read CSV data from \"" + p +
           "/empty.csv\": No data found in CSV",
       false},
      {"Util.loadDoubleVectorFromCsvFile(tmp + '/sub')",
       "loadDoubleVectorFromCsvFile: Cannot open file \"" + p + "/sub\": ", true},
      {"Util.saveDoubleVectorToCsvFile(tmp + '/sub', Util.createDoubleVectorFromArray([1]))",
       "saveDoubleVectorToCsvFile: Cannot save CSV data to \"" + p +
           "/sub\": Cannot save to file: ",
       true},
      {"Util.saveDoubleVectorToCsvFile(tmp + '/x.csv')",
       "saveDoubleVectorToCsvFile: Invalid number of arguments, at least 2 arguments required.",
       false},
      // Fs
      {"Fs.copyFile(tmp + '/a', tmp + '/b')",
       "copyFile: Invalid number of arguments, at least 3 arguments required.", false},
      {"Fs.readFileContents(tmp + '/none.txt')",
       "readFileContents: Cannot open file \"" + p + "/none.txt\": ", true},
      {"Fs.appendToFile(tmp + '/sub', 'x')",
       "appendToFile: Cannot open file \"" + p + "/sub\" for writing: ", true},
      {"Fs.clearFileContents(tmp + '/sub')",
       "clearFileContents: Cannot clear file contents for \"" + p + "/sub\": ", true},
      {"Fs.copyFile(tmp + '/none', tmp + '/sub', false)",
       "copyFile: Cannot copy file \"" + p + "/none\" to \"" + p + "/sub/none\": ", true},
      // Cli
      {"Cli.getArgument(3)", "getArgument: Argument out of range", false},
      // Old global names check their argument counts themselves.
      {"getFilesFromFolder()",
       "getFilesFromFolder: Invalid number of arguments, at least 1 arguments required.", false},
      {"getFilenamesFromDirectory()",
       "getFilenamesFromDirectory: Invalid number of arguments, at least 1 arguments required.",
       false},
      {"copyFile(tmp)", "copyFile: Invalid number of arguments, at least 2 arguments required.",
       false},
      {"parseBoolean()", "parseBoolean: Invalid number of arguments.", false},
      {"parseBoolean('1', '2')", "parseBoolean: Invalid number of arguments.", false},
      {"System.msleep(-1)", "msleep: Invalid sleep time: -1", false},
      {"msleep('soon')", "msleep: Invalid sleep time: soon", false},
      {"msleep()", "msleep: Invalid number of arguments, exactly 1 arguments required.", false},
      {"appVersion(1)", "appVersion: Invalid number of arguments, exactly 0 arguments required.",
       false},
      {"readFileContents()",
       "readFileContents: Invalid number of arguments, exactly 1 arguments required.", false},
      {"appendToFile('a')",
       "appendToFile: Invalid number of arguments, exactly 2 arguments required.", false},
      {"createArrayFromDoubleVector([1])",
       "createArrayFromDoubleVector: Argument 1 is not a vector of numbers.", false},
      {"getCliArgument()",
       "getCliArgument: Invalid number of arguments, exactly 1 arguments required.", false},
      {"getCliArgument(0)", "getCliArgument: Argument out of range", false},
      {"getCliArgumentCount(1)",
       "getCliArgumentCount: Invalid number of arguments, exactly 0 arguments required.", false},
      {"parseBoolean('maybe')", "parseBoolean: Invalid value supplied for boolean: \"maybe\"",
       false},
  };
  // The rows share one engine and one folder, so a new row must not create a file that a later one
  // expects to be absent, such as none.csv or none.txt.
  for (const Case& c : cases) {
    const QString error = errorOf(c.call);
    // The system's reason varies by platform and language, so only the start is compared; the size
    // check still demands that some reason follows it.
    if (c.prefixOnly) {
      EXPECT_TRUE(error.startsWith(c.error) && error.size() > c.error.size())
          << c.call.toStdString() << "\n  got: " << error.toStdString();
    } else {
      EXPECT_EQ(error, c.error) << c.call.toStdString();
    }
  }
}

// A refused call must raise an ordinary script exception, one that try and catch can handle and
// that leaves the engine usable.
TEST_F(ScriptErrorTextTest, ScriptsCanCatchAndGoOn) {
  // Without the exception m would stay empty and the result be just true; caughttrue needs both
  // the catch and a working call after it.
  EXPECT_EQ(eval("var m = ''; try { Fs.deleteFile(tmp + '/none'); } catch (e) { m = 'caught'; }"
                 " m + Fs.directoryExists(tmp)")
                .toString(),
            "caughttrue");
}
