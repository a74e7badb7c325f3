/*
 * Runs the Fs script functions and their unprefixed global twins against a temporary folder,
 * checking both what the script sees and the bytes left on disk. SetUp fills the folder before
 * each test; snippets reach it as tmp, the C++ side through path, readFile and writeFile. Failures
 * are read with errorOf, which yields "<no error>" when a script succeeds. The two full-disk tests
 * run inside helpers that pass back an int, so their bodies report through return codes.
 */
#include <QElapsedTimer>
#include "solver/script_base/tests/script_fixture.h"
#include "testing/file_size_limit.h"
#include "testing/small_file_system.h"

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

class FsTest : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    // b.txt is written before A.txt, so a listing in creation order would not match the sorted
    // result.
    writeFile("b.txt", "b");
    writeFile("A.txt", "a");
    // Listings leave this name out; the expected texts and the entry count of 3 depend on that.
    writeFile(".hidden", "h");
    QDir(dir_.path()).mkdir("c");
  }
};

TEST_F(FsTest, ListingsAreSortedWithoutRegardToCase) {
  EXPECT_EQ(eval("Fs.getFilenamesFromDirectory(tmp).join()").toString(), "A.txt,b.txt");
  EXPECT_EQ(eval("Fs.getSubdirsFromDirectory(tmp).join()").toString(), "c");
  EXPECT_EQ(eval("Fs.getEntriesFromDirectory(tmp).join()").toString(), "A.txt,b.txt,c");
  // A missing folder gives an empty array.
  EXPECT_EQ(eval("Fs.getEntriesFromDirectory(tmp + '/missing').length").toInt32(), 0);
  // The joined "c" is followed by the number of entries (A.txt, b.txt, c), hence "c3".
  EXPECT_EQ(
      eval("getSubdirsFromDirectory(tmp).join() + getEntriesFromDirectory(tmp).length").toString(),
      "c3");
}

TEST_F(FsTest, PathQueries) {
  // Relative script paths resolve against the current directory of the process, so it must be the
  // temporary folder before the first query.
  QDir::setCurrent(dir_.path());
  // getAbsolutePath drops the last component and getAbsoluteFilePath keeps it. c/x.s2p is never
  // created, so neither needs the file to exist.
  EXPECT_EQ(eval("Fs.getAbsolutePath('c/x.s2p')").toString(), path("c"));
  EXPECT_EQ(eval("Fs.getAbsoluteFilePath('c/x.s2p')").toString(), path("c/x.s2p"));
  EXPECT_EQ(eval("Fs.getPathFilename('/p/q/x.s2p') + getPathFilename('y')").toString(), "x.s2py");
  EXPECT_EQ(eval("[Fs.pathIsAbsolute('/p'), Fs.pathIsAbsolute('p'), pathIsAbsolute('/')].join()")
                .toString(),
            "true,false,true");
  // Neither query is a mere test for existence: a directory is no file, and a file is no
  // directory.
  EXPECT_EQ(eval("[Fs.fileExists(tmp + '/c'), Fs.fileExists(tmp + '/b.txt'),"
                 " Fs.directoryExists(tmp + '/b.txt'), Fs.directoryExists(tmp + '/c')].join()")
                .toString(),
            "false,true,false,true");
  for (const char* name : {"c", "b.txt", "missing"})
    EXPECT_EQ(eval(QString("isDirectory(tmp + '/%1') === directoryExists(tmp + '/%1')").arg(name))
                  .toBool(),
              true);
}

TEST_F(FsTest, ReadingAndWritingKeepBytes) {
  writeFile("crlf.txt", "x\r\ny\xc3\xa9");
  EXPECT_EQ(eval("Fs.readFileContents(tmp + '/crlf.txt')").toString(), QString("x\r\ny\u00e9"));
  eval(
      "Fs.clearFileContents(tmp + '/new.txt'); Fs.appendToFile(tmp + '/new.txt', 'a\\n');"
      "appendToFile(tmp + '/new.txt', '\\u00e9')");
  EXPECT_EQ(readFile("new.txt"), "a\n\xc3\xa9");
  eval("clearFileContents(tmp + '/new.txt')");
  EXPECT_EQ(readFile("new.txt"), "");
}

// A disk that fills up: an append and a CSV save report it as a script
// error and leave the file as it was before the call.
TEST_F(FsTest, AFullDiskFailsAndKeepsThePreviousFile) {
  // 1000 bytes fit under the limit of 4096, so the earlier file can exist and the new write alone
  // goes over.
  const QByteArray previous(1000, 'p');
  writeFile("log.txt", previous);
  writeFile("t.csv", previous);
  struct Case {
    const char* script;
    const char* file;
    const char* error_start;
  };
  // Both writes pass the limit: the join yields 8000 characters on top of the 1000 present, and
  // 3000 lines of "1.25" take 5 bytes each, 15000 in all.
  const Case cases[] = {
      {"Fs.appendToFile(tmp + '/log.txt', new Array(8001).join('x'))", "log.txt",
       "Cannot write to file \""},
      {"var a = []; for (var i = 0; i < 3000; ++i) a.push(1.25);"
       "Util.saveDoubleVectorToCsvFile(tmp + '/t.csv', Util.createDoubleVectorFromArray(a))",
       "t.csv", "Cannot save CSV data to \""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const int code = orim_test::runWithFileSizeLimit(4096, [&] {
      const QString error = errorOf(c.script);
      // The message must also give a cause: one ending in ": " would have an empty reason after
      // the colon.
      const bool reported = error.contains(QLatin1String(c.error_start)) &&
                            !error.endsWith(QLatin1String(": ")) && error != "<no error>";
      if (!reported)
        fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
      return reported ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readFile(c.file), previous);
  }
}

// A CSV save on a file system that is full: a script error, and the earlier file stays.
TEST_F(FsTest, ACsvSaveOnAFullFileSystemKeepsThePreviousFile) {
  // Each return code names the step that failed: 2 the first save, 3 opening its file, 4 filling
  // the disk, 5 the missing error, 6 a changed file.
  const int code = orim_test::runOnSmallFileSystem(64 * 1024, [&](const QString& folder) {
    // The two-argument arg() replaces both markers in one pass, putting a literal "%1" back in
    // place of the first. That leaves the element count open for save.arg(100) and save.arg(5000).
    const QString save = QString(
                             "var a = []; for (var i = 0; i < %1; ++i) a.push(1.25);"
                             "Util.saveDoubleVectorToCsvFile('%2/t.csv', "
                             "Util.createDoubleVectorFromArray(a))")
                             .arg("%1", folder);
    if (errorOf(save.arg(100)) != "<no error>")
      return 2;
    QFile file(folder + "/t.csv");
    if (!file.open(QIODevice::ReadOnly))
      return 3;
    const QByteArray previous = file.readAll();
    file.close();
    // The filling has to come after the first save. The second save needs about 25000 bytes, which
    // an empty 64 KiB disk could hold, so it is the filling that makes it fail.
    if (!orim_test::fillFileSystem(folder, 4096))
      return 4;
    if (!errorOf(save.arg(5000)).contains("Cannot save CSV data to \""))
      return 5;
    return file.open(QIODevice::ReadOnly) && file.readAll() == previous ? 0 : 6;
  });
  // This must precede the check for 0, or machines that cannot mount the file system would fail
  // instead of skipping.
  if (code == orim_test::kNoSmallFileSystem)
    GTEST_SKIP() << "no tmpfs can be mounted here";
  EXPECT_EQ(code, 0);
}

TEST_F(FsTest, CopyDeleteAndDirectories) {
  // A directory as destination takes the file under its own name.
  eval("Fs.copyFile(tmp + '/b.txt', tmp + '/c', false)");
  EXPECT_EQ(readFile("c/b.txt"), "b");
  EXPECT_TRUE(errorOf("Fs.copyFile(tmp + '/A.txt', tmp + '/c/b.txt', false)")
                  .startsWith("copyFile: Cannot copy file \"" + path("A.txt") + "\" to \"" +
                              path("c/b.txt") + "\": "));
  EXPECT_EQ(readFile("c/b.txt"), "b");
  // Leaving out the last argument means the same as false: an existing file is not overwritten.
  EXPECT_TRUE(errorOf("copyFile(tmp + '/A.txt', tmp + '/c/b.txt')")
                  .startsWith("copyFile: Cannot copy file"));
  eval("copyFile(tmp + '/A.txt', tmp + '/c/b.txt', true)");
  EXPECT_EQ(readFile("c/b.txt"), "a");
  // Overwriting a file with itself, under any spelling of its path, keeps it.
  for (const char* call :
       {"Fs.copyFile(tmp + '/A.txt', tmp + '/A.txt', true)",
        "Fs.copyFile(tmp + '/A.txt', tmp + '/c/../A.txt', true)",
        "Fs.copyFile(tmp + '/A.txt', tmp, true)", "copyFile(tmp + '/A.txt', tmp + '/', true)"}) {
    // The last two calls name just the folder, which resolves to A.txt itself. A copy that emptied
    // its destination before reading would lose the "a".
    EXPECT_EQ(errorOf(call), "<no error>") << call;
    EXPECT_EQ(readFile("A.txt"), "a") << call;
  }

  // c still holds b.txt here, so it is not empty and must stay.
  EXPECT_EQ(errorOf("Fs.deleteEmptyDirectory(tmp + '/c')"),
            "deleteEmptyDirectory: Cannot delete directory \"" + path("c") + "\".");
  EXPECT_EQ(errorOf("deleteEmptyDirectory(tmp + '/A.txt')"),
            "deleteEmptyDirectory: Cannot delete directory \"" + path("A.txt") + "\".");
  // A directory that is already gone counts as success, whereas deleting a missing file below is
  // an error.
  EXPECT_EQ(errorOf("Fs.deleteEmptyDirectory(tmp + '/nothing')"), "<no error>");
  eval("Fs.deleteFile(tmp + '/c/b.txt'); Fs.deleteEmptyDirectory(tmp + '/c')");
  EXPECT_FALSE(QFileInfo::exists(path("c")));
  EXPECT_TRUE(errorOf("Fs.deleteFile(tmp + '/c/b.txt')")
                  .startsWith("deleteFile: Cannot remove file \"" + path("c/b.txt") + "\": "));

  // Missing parents are created along the way, and creating an existing directory again is no
  // error.
  eval(
      "Fs.createDirectory(tmp + '/x/y/z'); Fs.createDirectory(tmp + '/x/y/z');"
      "createDirectory(tmp + '/x/w')");
  EXPECT_TRUE(QFileInfo(path("x/y/z")).isDir());
  EXPECT_TRUE(QFileInfo(path("x/w")).isDir());
  EXPECT_EQ(errorOf("Fs.createDirectory(tmp + '/A.txt/sub')"),
            "createDirectory: Cannot create directory \"" + path("A.txt/sub") + "\".");
}

// A FIFO (or device) in a file's place is refused at once, never waited on;
// a file with a second name is not emptied through either.
TEST_F(FsTest, FifosAndHardLinksAreRefusedWithoutBlocking) {
  // encodeName turns the path into the bytes the system call takes; the temporary array lives
  // until the end of the whole expression.
  ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
  writeFile("linked.txt", "keep");
  ASSERT_EQ(::link(QFile::encodeName(path("linked.txt")).constData(),
                   QFile::encodeName(path("other.txt")).constData()),
            0);
  // A blocking open of a FIFO waits until some process opens the other end, and none does here.
  QElapsedTimer timer;
  timer.start();
  EXPECT_TRUE(errorOf("Fs.readFileContents(tmp + '/fifo')").contains("Not a regular file."));
  EXPECT_TRUE(errorOf("Fs.clearFileContents(tmp + '/fifo')").contains("Not a regular file."));
  EXPECT_TRUE(errorOf("Fs.appendToFile(tmp + '/fifo', 'x')").contains("Cannot open file \""));
  EXPECT_TRUE(
      errorOf("Util.loadString2DArrayFromCsvFile(tmp + '/fifo')").contains("Not a regular file."));
  EXPECT_TRUE(errorOf("Fs.clearFileContents(tmp + '/linked.txt')").contains("hard link"));
  EXPECT_LT(timer.elapsed(), 5000);
  // Both names share one file, so reading the second shows that the refused clear did not touch
  // the data.
  EXPECT_EQ(eval("Fs.readFileContents(tmp + '/other.txt')").toString(), "keep");
}

// Zero bytes are text like any other: nothing is cut at the first one.
TEST_F(FsTest, ZeroBytesDoNotEndTheText) {
  // The explicit length is needed: built from the pointer alone, the array would end before the
  // zero byte.
  writeFile("nul.txt", QByteArray("a\0b", 3));
  EXPECT_EQ(eval("Fs.readFileContents(tmp + '/nul.txt').length").toInt32(), 3);
}

// A copy that cannot happen leaves the destination as it was.
TEST_F(FsTest, FailedCopiesKeepTheDestination) {
  writeFile("dst.txt", "old");
  // One source does not exist and the other is a directory; both are refused although overwriting
  // is allowed.
  for (const char* source : {"missing.txt", "c"}) {
    SCOPED_TRACE(source);
    EXPECT_TRUE(errorOf(QString("Fs.copyFile(tmp + '/%1', tmp + '/dst.txt', true)").arg(source))
                    .contains("The source is not a file."));
    EXPECT_EQ(eval("Fs.readFileContents(tmp + '/dst.txt')").toString(), "old");
  }
  EXPECT_EQ(eval("Fs.copyFile(tmp + '/b.txt', tmp + '/dst.txt', true); "
                 "Fs.readFileContents(tmp + '/dst.txt')")
                .toString(),
            "b");
  // No file with this suffix may remain beside the destination after the refused copies and the
  // successful one.
  EXPECT_FALSE(QFile::exists(path("dst.txt.orim-copy")));
}
