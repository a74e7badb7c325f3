/*
 * Runs the old global script functions on files in the fixture's folder and checks their results
 * against fixed texts, then runs a whole example script from the source tree with command-line
 * arguments supplied by an overridden cliArguments().
 */
#include "solver/script_base/tests/script_fixture.h"

using CompatTest = ScriptFixture;

TEST_F(CompatTest, FolderListingWithNameFilters) {
  for (const char* name : {"a.s2p", "B.S2P", "c.txt"}) writeFile(name, "");
  // A folder whose name matches the filter, to show that only files are listed.
  QDir(dir_.path()).mkdir("d.s2p");
  // Filters ignore case and may be separated by semicolons or spaces; a third argument changes
  // nothing and a missing folder gives an empty list.
  struct Case {
    const char* call;
    const char* expected;
  } cases[] = {
      {"getFilesFromFolder(tmp, '*.s2p')", "a.s2p,B.S2P"},
      {"getFilenamesFromDirectory(tmp, '*.s2p')", "a.s2p,B.S2P"},
      {"getFilesFromFolder(tmp, '*.s2p;*.txt')", "a.s2p,B.S2P,c.txt"},
      {"getFilesFromFolder(tmp, '*.txt *.S2P')", "a.s2p,B.S2P,c.txt"},
      {"getFilesFromFolder(tmp, '*.s2p', 'ignored')", "a.s2p,B.S2P"},
      {"getFilesFromFolder(tmp)", "a.s2p,B.S2P,c.txt"},
      {"getFilesFromFolder(tmp + '/none', '*')", ""},
  };
  const QString all = eval("Fs.getFilenamesFromDirectory(tmp).join()").toString();
  EXPECT_EQ(all, "a.s2p,B.S2P,c.txt");
  for (const Case& c : cases)
    EXPECT_EQ(eval(QString(c.call) + ".join()").toString(), c.expected) << c.call;
}

TEST_F(CompatTest, OldNamesDoWhatTheNamespacesDo) {
  writeFile("n.csv", "1,2\n3,4\n");
  EXPECT_EQ(eval("exportDoubleVectorArrayToCsvString(loadDoubleVectorArrayFromCsvFile(tmp + "
                 "'/n.csv'))")
                .toString(),
            "1,2\n3,4\n");
  // The single-vector loader takes the first column: 1,2 and 3,4 give 1 and 3.
  EXPECT_EQ(eval("createArrayFromDoubleVector(loadDoubleVectorFromCsvFile(tmp + '/n.csv')).join()")
                .toString(),
            "1,3");
  eval(
      "saveDoubleVectorToCsvFile(tmp + '/o.csv', createDoubleVectorFromArray([7, 8]));"
      "saveDoubleVectorArrayToCsvFile(tmp + '/p.csv', [createDoubleVectorFromArray([9])])");
  EXPECT_EQ(readFile("o.csv"), "7\n8\n");
  EXPECT_EQ(readFile("p.csv"), "9\n");
  EXPECT_EQ(eval("exportDoubleVectorToCsvString(createDoubleVectorFromArray([0.5]))").toString(),
            "0.5\n");
  EXPECT_EQ(eval("readFileContents(tmp + '/o.csv') + fileExists(tmp + '/o.csv')").toString(),
            "7\n8\ntrue");
  eval("deleteFile(tmp + '/o.csv')");
  EXPECT_FALSE(QFileInfo::exists(path("o.csv")));
  // Relative names resolve against the working folder, so q becomes a file path in the test
  // folder, while getAbsolutePath returns just the folder.
  QDir::setCurrent(dir_.path());
  EXPECT_EQ(eval("getAbsoluteFilePath('q') + '|' + getAbsolutePath('q')").toString(),
            path("q") + "|" + dir_.path());
}

class ExampleScriptTest : public ScriptFixture {
 protected:
  // The folder out does not exist yet, so the script's save has to create it.
  QStringList cliArguments() const override {
    return {dir_.filePath("in.csv"), dir_.filePath("out/copy.csv")};
  }
};

TEST_F(ExampleScriptTest, CsvAndFilesExampleCopiesTheTable) {
  // The last row lacks a second cell, which is written back as nan.
  writeFile("in.csv", "1,123456789.12345679\n0.1,-2.5e-300\n3\n");
  writeFile("line.s2p", "");
  QFile script(ORIM_SOURCE_DIR "/examples/csv_and_files.js");
  ASSERT_TRUE(script.open(QIODevice::ReadOnly));
  const QScriptValue result = engine_->evaluate(QString::fromUtf8(script.readAll()));
  ASSERT_FALSE(engine_->hasUncaughtException()) << result.toString().toStdString();
  EXPECT_EQ(result.toInt32(), 0);
  EXPECT_EQ(readFile("out/copy.csv"), "1,123456789.12345679\n0.1,-2.5e-300\n3,nan\n");
}
