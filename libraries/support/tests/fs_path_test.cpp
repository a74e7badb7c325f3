/*
 * Checks the textual path helpers and the search for a data folder. The path tests run tables of
 * inputs, POSIX and Windows spellings mixed, through functions that work on the text alone. The
 * data folder test builds small directory trees in a temporary folder, asks for the data path as
 * seen from an application folder, and compares both the answer and the error line in the log.
 */
#include "libraries/support/fs_path.h"
#include "libraries/support/data_directory.h"
#include "libraries/support/data_directory_p.h"
#include "libraries/support/log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

using kd::FsPath;

// Shared by the normalize and parentPath tables; the folder test below declares a local type of
// the same name that hides it.
struct Case {
  const char* input;
  const char* expected;
};

TEST(FsPath, NormalizePosixAndWindowsInputs) {
  // A ".." cancels the name before it and is kept when there is none: in "a/../../b" the first one
  // removes "a" and the second remains, giving "../b". At a root it is kept too, as in "/..". A
  // leading "./" survives, but "./x/.." shrinks to an empty path.
  const Case cases[] = {
      {"/a/./b/../c/", "/a/c"},
      {"a/../../b", "../b"},
      {"/..", "/.."},
      {"./x", "./x"},
      {".", "."},
      {"", ""},
      {"/usr//lib///", "/usr/lib"},
      {"a/b/../../..", ".."},
      {"../../a", "../../a"},
      {"./x/..", ""},
      {"x/../b:/c/../d", "b:/d"},  // "b:" is a folder name here, not a drive
      // Stored Windows texts: backslashes are separators, results use "/".
      {"C:\\a\\.\\b\\..\\c\\", "C:/a/c"},
      {"a\\..\\..\\b", "../b"},
      {"C:\\..", "C:/.."},
      {".\\x", "./x"},
      {"logs\\run\\..\\log_ide.txt", "logs/log_ide.txt"},
      {"\\\\server\\share\\dir", "//server/share/dir"},
  };
  for (const Case& c : cases) EXPECT_EQ(FsPath::normalize(c.input), c.expected) << c.input;
}

TEST(FsPath, RootLength) {
  EXPECT_EQ(FsPath::rootLength("/usr"), 1u);
  EXPECT_EQ(FsPath::rootLength("usr"), 0u);
  EXPECT_EQ(FsPath::rootLength("C:\\dir"), 3u);
  EXPECT_EQ(FsPath::rootLength("c:/dir"), 3u);
  // The root of a network path runs through the separator after the share: 2 + 6 + 1 + 5 + 1 = 15
  // characters.
  EXPECT_EQ(FsPath::rootLength("\\\\server\\share\\dir"), 15u);
  // A server without a share does not count as a root.
  EXPECT_EQ(FsPath::rootLength("\\\\server"), 0u);
  EXPECT_EQ(FsPath::rootLength(""), 0u);
}

TEST(FsPath, ParentPath) {
  // Unlike normalize, this leaves the spelling alone, so "C:\dir" gives "C:\" with its backslash.
  // A root such as "/" is its own parent, and a bare name gives ".".
  const Case cases[] = {
      {"", "."},        {"/dir", "/"},  {"/", "/"},     {"a/b", "a"},
      {"a", "."},       {"a/b//", "a"}, {"\\dir", "."}, {"C:\\dir", "C:\\"},
      {"C:\\", "C:\\"}, {"a//b", "a"},  {"///", "/"},   {"\\\\", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FsPath::parentPath(c.input), c.expected) << c.input;
}

TEST(FsPath, AppendAndMakeAbsolute) {
  EXPECT_EQ(FsPath("/home/u").append("x").path(), "/home/u/x");
  EXPECT_EQ(FsPath("/").append("x").path(), "/x");
  // Appending does not normalize: the joint brings three slashes together and two of them remain.
  EXPECT_EQ(FsPath("/home/").append("//x").path(), "/home//x");
  EXPECT_EQ(FsPath("/home").append("/").path(), "/home");
  EXPECT_EQ(FsPath("log.txt").makeAbsolute("/work/run").path(), "/work/run/log.txt");
  // makeAbsolute does normalize: "/work/run/../log.txt" becomes "/work/log.txt".
  EXPECT_EQ(FsPath("..\\log.txt").makeAbsolute("/work/run").path(), "/work/log.txt");
  // The base is ignored for a path that is already absolute, but the path is still normalized.
  EXPECT_EQ(FsPath("/abs/./f").makeAbsolute("/ignored").path(), "/abs/f");
}

// Installed, build trees one and two levels below the sources, and neither.
TEST(DataDirectory, LayoutsAndMissingFolders) {
  struct Case {
    const char* name;
    // The first folder must be the application folder or lie inside it, since the loop derives the
    // application path from it.
    std::vector<const char*> folders, files;
    const char* expected;  // relative to the application folder "app"
    const char* missing;   // the name of the error line, or null
  };
  // CMakeLists.txt marks the source root. Found one level above the application it gives
  // "/../ide/icons", two levels above "/../../ide/icons"; otherwise the installed layout applies.
  // A path is returned even when the folder is missing, together with an error line.
  const Case cases[] = {
      {"installed", {"app/res/ide_icons"}, {}, "/res/ide_icons", nullptr},
      {"installed without the folder", {"app/res"}, {}, "/res/ide_icons", "res/ide_icons"},
      {"one level", {"app", "ide/icons"}, {"CMakeLists.txt"}, "/../ide/icons", nullptr},
      {"two levels", {"b/app", "ide/icons"}, {"CMakeLists.txt"}, "/../../ide/icons", nullptr},
      {"source without the folder", {"app"}, {"CMakeLists.txt"}, "/../ide/icons", "ide/icons"},
      {"neither", {"app"}, {}, "/res/ide_icons", "ide/icons"},
  };
  std::ostringstream log;
  debugPrimaryStream = &log;
  // 8 is the error level, the one the missing-folder message is looked for on.
  setDebugLevelDestinations(8, DebugDestination::Primary);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir root;
    for (const char* folder : c.folders) ASSERT_TRUE(QDir(root.path()).mkpath(folder));
    for (const char* file : c.files) {
      QFile f(root.filePath(file));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString app = root.filePath(QString(c.folders[0]).startsWith("b/") ? "b/app" : "app");
    // One stream serves all cases, so the lines of the previous case must be dropped first.
    log.str("");
    EXPECT_EQ(findDataDirectoryIn(app, "ide/icons", "res/ide_icons"), app + c.expected);
    if (c.missing != nullptr)
      EXPECT_NE(log.str().find(std::string("Cannot find data directory \"") + c.missing + "\"."),
                std::string::npos)
          << log.str();
    else
      EXPECT_EQ(log.str(), "");
  }
  // The stream is a local variable, so the global pointer has to be cleared before the test
  // returns.
  debugPrimaryStream = nullptr;
  DebugDestinationMap.clear();
}

TEST(DataDirectory, BuildTreeLayoutPointsIntoSources) {
  // Test executables live in build/<module>/tests, so the source root with its
  // CMakeLists.txt is found above them, or the result falls back to res/.
  const QString path = getDataPath("ide/icons", "ide_icons");
  // Which layout applies depends on where the executable runs, so either ending is accepted.
  EXPECT_TRUE(path.endsWith("ide/icons") || path.endsWith("res/ide_icons")) << path.toStdString();
}

}  // namespace
