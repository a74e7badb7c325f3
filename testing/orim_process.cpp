#include "testing/orim_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace orim_test {

void OrimProcessTest::SetUp() {
  ASSERT_TRUE(folder_.isValid() && runtime_folder_.isValid());
}

QString OrimProcessTest::path(const QString& name) const {
  return QDir(folder_.path()).filePath(name);
}

void OrimProcessTest::write(const QString& name, const QByteArray& contents) const {
  QDir(folder_.path()).mkpath(QFileInfo(path(name)).path());
  QFile file(path(name));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(contents);
}

QByteArray OrimProcessTest::readFile(const QString& name) const {
  QFile file(path(name));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool OrimProcessTest::exists(const QString& name) const {
  return QFile::exists(path(name));
}

QProcessEnvironment OrimProcessTest::environment(const QProcessEnvironment& extra,
                                                 bool headless) const {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("PELZO_FIRST_INSTANCE");
  environment.insert("XDG_RUNTIME_DIR", runtime_folder_.path());
  environment.insert("XDG_CONFIG_HOME", runtime_folder_.path());
  if (headless) {
    environment.insert("QT_QPA_PLATFORM", "offscreen");
  } else {
    environment.remove("QT_QPA_PLATFORM");
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
  }
  for (const QString& key : extra.keys()) environment.insert(key, extra.value(key));
  return environment;
}

std::unique_ptr<QProcess> OrimProcessTest::start(const QStringList& arguments) {
  auto process = std::make_unique<QProcess>();
  process->setProcessEnvironment(environment({}, true));
  process->setWorkingDirectory(folder_.path());
  process->start(QStringLiteral(ORIM_BINARY), arguments);
  EXPECT_TRUE(process->waitForStarted(30000));
  return process;
}

int OrimProcessTest::run(const QStringList& arguments, const QProcessEnvironment& extra,
                         bool headless) {
  QProcess process;
  process.setProcessEnvironment(environment(extra, headless));
  process.setWorkingDirectory(folder_.path());
  process.start(QStringLiteral(ORIM_BINARY), arguments);
  EXPECT_TRUE(process.waitForFinished(60000));
  pipe_output_ = process.readAllStandardOutput() + process.readAllStandardError();
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

}  // namespace orim_test
