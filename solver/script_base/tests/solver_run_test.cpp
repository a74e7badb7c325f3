// Runs the example script through the built orim in a temporary folder; the
// solver's standard error goes into stderr_solver.txt there.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

class SolverRunTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.isValid() && runtime_.isValid()); }

  QString path(const QString& name) const { return QDir(folder_.path()).filePath(name); }

  void write(const QString& name, const QByteArray& contents) const {
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
  }

  QByteArray read(const QString& name) const {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }

  int run(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("PELZO_FIRST_INSTANCE");
    environment.insert("XDG_RUNTIME_DIR", runtime_.path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder_.path());
    process.start(ORIM_BINARY, arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  }

  QTemporaryDir folder_;
  QTemporaryDir runtime_;
};

TEST_F(SolverRunTest, ExampleCopiesTheTableAndReportsOnStandardError) {
  QDir(folder_.path()).mkdir("data");
  write("data/in.csv", "1,123456789.12345679\n0.1,-2.5e-300\n3\n");
  write("data/line.s2p", "");
  write("data/Cable.S2P", "");
  const int code = run(
      {"--solver", ORIM_SOURCE_DIR "/examples/csv_and_files.js", "data/in.csv", "data/out.csv"});
  const QByteArray error = read("stderr_solver.txt");
  EXPECT_EQ(code, 0) << error.toStdString();
  EXPECT_EQ(read("data/out.csv"), "1,123456789.12345679\n0.1,-2.5e-300\n3,nan\n");
  EXPECT_TRUE(error.contains("\nCopied 2 columns of 3 rows to data/out.csv\n"))
      << error.toStdString();
  EXPECT_TRUE(error.contains("\n[WARN]: Files: Cable.S2P, in.csv, line.s2p, out.csv\n"))
      << error.toStdString();
  EXPECT_TRUE(error.contains("\n[WARN]: <script> Touchstone files: Cable.S2P, line.s2p\n"))
      << error.toStdString();

  // A script error ends the run with status 1 and names the failing function.
  EXPECT_EQ(run({"--solver", ORIM_SOURCE_DIR "/examples/csv_and_files.js", "data/none.csv",
                 "data/out.csv"}),
            1);
  EXPECT_TRUE(
      read("stderr_solver.txt").contains("loadDoubleVectorArrayFromCsvFile: Cannot open file"));

  EXPECT_EQ(run({"--solver", ORIM_SOURCE_DIR "/examples/csv_and_files.js"}), 2);
  EXPECT_TRUE(read("stderr_solver.txt").contains("[ERROR]: Usage: csv_and_files.js"));
}

}  // namespace
