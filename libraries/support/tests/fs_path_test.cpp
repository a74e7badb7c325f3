#include "libraries/support/data_directory.h"
#include "libraries/support/fs_path.h"

#include <gtest/gtest.h>

namespace {

using kd::FsPath;

struct Case {
  const char* input;
  const char* expected;
};

TEST(FsPath, NormalizePosixAndWindowsInputs) {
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
  for (const Case& c : cases)
    EXPECT_EQ(FsPath::normalize(c.input), c.expected) << c.input;
}

TEST(FsPath, RootLength) {
  EXPECT_EQ(FsPath::rootLength("/usr"), 1u);
  EXPECT_EQ(FsPath::rootLength("usr"), 0u);
  EXPECT_EQ(FsPath::rootLength("C:\\dir"), 3u);
  EXPECT_EQ(FsPath::rootLength("c:/dir"), 3u);
  EXPECT_EQ(FsPath::rootLength("\\\\server\\share\\dir"), 15u);
  EXPECT_EQ(FsPath::rootLength("\\\\server"), 0u);
  EXPECT_EQ(FsPath::rootLength(""), 0u);
}

TEST(FsPath, ParentPath) {
  const Case cases[] = {
      {"", "."},       {"/dir", "/"},       {"/", "/"},     {"a/b", "a"},
      {"a", "."},      {"a/b//", "a"},      {"\\dir", "."}, {"C:\\dir", "C:\\"},
      {"C:\\", "C:\\"}, {"a//b", "a"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FsPath::parentPath(c.input), c.expected) << c.input;
}

TEST(FsPath, AppendAndMakeAbsolute) {
  EXPECT_EQ(FsPath("/home/u").append("x").path(), "/home/u/x");
  EXPECT_EQ(FsPath("/").append("x").path(), "/x");
  EXPECT_EQ(FsPath("/home/").append("//x").path(), "/home//x");
  EXPECT_EQ(FsPath("/home").append("/").path(), "/home");
  EXPECT_EQ(FsPath("log.txt").makeAbsolute("/work/run").path(), "/work/run/log.txt");
  EXPECT_EQ(FsPath("..\\log.txt").makeAbsolute("/work/run").path(), "/work/log.txt");
  EXPECT_EQ(FsPath("/abs/./f").makeAbsolute("/ignored").path(), "/abs/f");
}

TEST(DataDirectory, BuildTreeLayoutPointsIntoSources) {
  // Test executables live in build/<module>/tests, so the source root with its
  // CMakeLists.txt is found above them, or the result falls back to res/.
  const QString path = getDataPath("ide/icons", "ide_icons");
  EXPECT_TRUE(path.endsWith("ide/icons") || path.endsWith("res/ide_icons")) << path.toStdString();
}

}  // namespace
