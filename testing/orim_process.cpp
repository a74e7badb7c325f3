/*
 * Runs the orim binary in a temporary folder, with an environment and optional resource limits
 * that apply to the child alone. start() and run() set the process up alike, but start() hands it
 * over running, while run() waits for the end and collects the output. The limits are copied when
 * the process object is made, so a test sets them before either call.
 */
#include "testing/orim_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/resource.h>

namespace orim_test {

namespace {

// A process under resource limits; the limits outlive the exec.
class LimitedProcess : public QProcess {
 public:
  LimitedProcess(qint64 file_size_limit, qint64 address_space_limit, qint64 data_limit)
      : file_size_limit_(file_size_limit),
        address_space_limit_(address_space_limit),
        data_limit_(data_limit) {}

 protected:
  // Qt calls this in the child between fork and exec, so the test process itself stays unlimited.
  // A limit of 0 leaves the inherited one in place.
  void setupChildProcess() override {
    if (file_size_limit_ > 0) {
      // Soft and hard limit are equal, so an unprivileged child cannot raise its own limit again.
      const rlimit limit{rlim_t(file_size_limit_), rlim_t(file_size_limit_)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (address_space_limit_ > 0) {
      const rlimit limit{rlim_t(address_space_limit_), rlim_t(address_space_limit_)};
      setrlimit(RLIMIT_AS, &limit);
    }
    if (data_limit_ > 0) {
      const rlimit limit{rlim_t(data_limit_), rlim_t(data_limit_)};
      setrlimit(RLIMIT_DATA, &limit);
    }
  }

 private:
  qint64 file_size_limit_;
  qint64 address_space_limit_;
  qint64 data_limit_;
};

}  // namespace

void OrimProcessTest::SetUp() {
  ASSERT_TRUE(folder_.isValid() && runtime_folder_.isValid());
}

QString OrimProcessTest::path(const QString& name) const {
  return QDir(folder_.path()).filePath(name);
}

void OrimProcessTest::write(const QString& name, const QByteArray& contents) const {
  // Opening a file creates no folders, so for "a/b.txt" the folder "a" is made first.
  QDir(folder_.path()).mkpath(QFileInfo(path(name)).path());
  QFile file(path(name));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(contents);
}

QByteArray OrimProcessTest::readFile(const QString& name) const {
  QFile file(path(name));
  // The marker keeps a file that cannot be opened apart from an empty one.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool OrimProcessTest::exists(const QString& name) const {
  return QFile::exists(path(name));
}

QProcessEnvironment OrimProcessTest::environment(const QProcessEnvironment& extra,
                                                 bool headless) const {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Removed so that a value set for the test process does not reach orim.
  environment.remove("PELZO_FIRST_INSTANCE");
  environment.insert("XDG_RUNTIME_DIR", runtime_folder_.path());
  environment.insert("XDG_CONFIG_HOME", runtime_folder_.path());
  if (headless) {
    environment.insert("QT_QPA_PLATFORM", "offscreen");
  } else {
    // All three go, so that neither a platform choice nor a display of the test's own session is
    // inherited.
    environment.remove("QT_QPA_PLATFORM");
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
  }
  // Applied last, so extra can override each setting above, though it cannot remove a variable.
  for (const QString& key : extra.keys()) environment.insert(key, extra.value(key));
  return environment;
}

std::unique_ptr<QProcess> OrimProcessTest::start(const QStringList& arguments,
                                                 const QProcessEnvironment& extra) {
  auto process =
      std::make_unique<LimitedProcess>(file_size_limit_, address_space_limit_, data_limit_);
  process->setProcessEnvironment(environment(extra, true));
  process->setWorkingDirectory(folder_.path());
  process->start(QStringLiteral(ORIM_BINARY), arguments);
  // A failed start is recorded, but the process is still returned. The caller owns it, and
  // destroying it while orim runs kills orim.
  EXPECT_TRUE(process->waitForStarted(30000));
  return process;
}

int OrimProcessTest::run(const QStringList& arguments, const QProcessEnvironment& extra,
                         bool headless) {
  LimitedProcess process(file_size_limit_, address_space_limit_, data_limit_);
  process.setProcessEnvironment(environment(extra, headless));
  process.setWorkingDirectory(folder_.path());
  process.start(QStringLiteral(ORIM_BINARY), arguments);
  // QProcess buffers both pipes while it waits, so orim does not block on a full pipe.
  EXPECT_TRUE(process.waitForFinished(run_timeout_ms_));
  // Standard output comes first and standard error after it, whatever order they were written in.
  pipe_output_ = process.readAllStandardOutput() + process.readAllStandardError();
  // An end by a signal is not a normal exit and gives -1, which no exit code of orim can be, as
  // those run from 0 to 255.
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

}  // namespace orim_test
