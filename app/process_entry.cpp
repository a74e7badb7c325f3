#include "app/process_entry.h"

#include "common/application/application.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("ProcessEntry", text);
}

// The files standard output and standard error were sent into (empty when
// the stream was left alone).
std::string redirected_stdout;
std::string redirected_stderr;

bool redirectStream(FILE* stream, int fd, const std::string& name, int buffering,
                    std::string* state) {
  state->clear();
  if (::isatty(fd))
    return false;
  // A link planted under the fixed name (the folder may be shared, such as
  // /tmp) must not make the process truncate and fill the file it points to,
  // and a FIFO planted there must not block it: non-blocking open, regular
  // files with one name only.
  const int file =
      ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (file < 0)
    return false;
  struct stat info {};
  if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink > 1) {
    ::close(file);
    return false;
  }
  // Every running instance holds a shared lock on the file it writes. The
  // file is emptied only when no other instance holds it; otherwise this one
  // appends behind the other's lines.
  if (::flock(file, LOCK_EX | LOCK_NB) == 0) {
    if (::ftruncate(file, 0) != 0) {
      ::close(file);
      return false;
    }
  }
  const int flags = ::fcntl(file, F_GETFL);
  if (flags < 0 || ::fcntl(file, F_SETFL, (flags & ~O_NONBLOCK) | O_APPEND) != 0 ||
      ::flock(file, LOCK_SH) != 0) {
    ::close(file);
    return false;
  }
  std::fflush(stream);
  // The descriptor itself is replaced, so C stdio, the C++ streams and
  // anything else writing to it all reach the file.
  const bool ok = ::dup2(file, fd) >= 0;
  ::close(file);
  if (!ok)
    return false;
  if (buffering == _IOLBF)
    std::setvbuf(stream, nullptr, _IOLBF, 512);
  else
    std::setvbuf(stream, nullptr, _IONBF, 0);
  *state = name;
  return true;
}

// Whether the regular file open on `fd` is held by no other instance (the
// shared lock of this one is upgraded; it stays exclusive, the process ends).
bool heldByThisInstanceOnly(int fd) {
  return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

void removeIfEmpty(std::string* name, int fd) {
  if (name->empty())
    return;
  struct stat info {};
  struct stat open_info {};
  // The name must still be the file this process writes, and nobody else may
  // write into it.
  if (::stat(name->c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0 &&
      ::fstat(fd, &open_info) == 0 && open_info.st_ino == info.st_ino &&
      open_info.st_dev == info.st_dev && heldByThisInstanceOnly(fd))
    ::unlink(name->c_str());
  name->clear();
}

}  // namespace

EntryOptions scanEntryOptions(int argc, char** argv) {
  EntryOptions options;
  for (int i = 0; i < argc; ++i) {
    const char* argument = argv[i];
    if (argument == nullptr)
      continue;
    if (std::strcmp(argument, "--solver") == 0 || std::strcmp(argument, "-s") == 0)
      options.solver = true;
    else if (std::strcmp(argument, "--delay") == 0)
      options.delay = true;
    else if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0)
      options.help = true;
    else if (std::strcmp(argument, "--version") == 0 || std::strcmp(argument, "-V") == 0)
      options.version = true;
  }
  return options;
}

void rotateStreamFile(const std::string& current, const std::string& old) {
  // A file a running instance still writes into (it holds a lock on it) is
  // left in place: that instance appends to it, crash dumps included.
  const int file = ::open(current.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (file < 0)
    return;
  struct stat info {};
  const bool movable =
      ::fstat(file, &info) == 0 && S_ISREG(info.st_mode) && ::flock(file, LOCK_EX | LOCK_NB) == 0;
  // rename replaces an existing old copy in one step; the lock is held
  // meanwhile, so no instance starting now takes the file being moved.
  if (movable)
    std::rename(current.c_str(), old.c_str());
  ::close(file);
}

std::string getDefaultStreamLogName(const std::string& base_name) {
  char path[4096];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0)
    return base_name;
  std::string program(path, static_cast<size_t>(length));
  const size_t slash = program.rfind('/');
  const size_t dot = program.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    program.erase(dot);
  return program + "-" + base_name;
}

bool redirectStandardStreams(std::string stdout_name, std::string stderr_name) {
  if (stdout_name.empty())
    stdout_name = getDefaultStreamLogName("stdout.txt");
  if (stderr_name.empty())
    stderr_name = getDefaultStreamLogName("stderr.txt");
  const bool out = redirectStream(stdout, STDOUT_FILENO, stdout_name, _IOLBF, &redirected_stdout);
  const bool err = redirectStream(stderr, STDERR_FILENO, stderr_name, _IONBF, &redirected_stderr);
  if (!out && !err)
    return false;
  std::ios::sync_with_stdio(true);
  static bool registered = false;
  if (!registered) {
    registered = true;
    std::atexit(&closeStandardStreamLogs);
  }
  return true;
}

void closeStandardStreamLogs() {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(stdout);
  std::fflush(stderr);
  // The descriptors stay open: anything written during the rest of the
  // tear-down still has a place to go.
  removeIfEmpty(&redirected_stdout, STDOUT_FILENO);
  removeIfEmpty(&redirected_stderr, STDERR_FILENO);
}

int qtVersionValue(const QString& version) {
  const QStringList sections = version.split(QLatin1Char('.'));
  int value = 0;
  const int weights[3] = {65536, 256, 1};
  for (int i = 0; i < 3; ++i) {
    bool ok = false;
    const int number = i < sections.size() ? sections.at(i).toInt(&ok, 10) : 0;
    value += (ok ? number : 0) * weights[i];
  }
  return value;
}

bool checkQtVersion(QString* found, QString* required) {
  *found = QString::fromLatin1(qVersion());
  *required = QStringLiteral("5.15.0");
  return qtVersionValue(*found) >= qtVersionValue(*required);
}

QString versionText() {
  QString text = "\n";
  text += tr("%1 version %2 (%3)")
              .arg(QString::fromLatin1(ApplicationIdentity::kApplicationName),
                   QString::fromLatin1(ApplicationIdentity::kApplicationVersion), tr("64-bit"));
  text += "\n";
  text += QStringLiteral("Copyright (C) 2019-2021 %1").arg(ApplicationIdentity::kOrganizationName);
  text += "\n";
  text +=
      tr("For more information, contact us at: %1").arg(QStringLiteral("support@ostrevo.example"));
  text += "\n\n";
  return text;
}

QString usageText(const char* program_path) {
  QString text;
  text += tr("Usage: %1 [parameters...]").arg(QString::fromUtf8(program_path)) + "\n\n";
  text += tr("When executed without parameters, the GUI is launched.") + "\n\n";
  text += tr("GUI options:") + "\n";
  text += "    " + QString("--single-instance\t") +
          tr("Allow running only one instance of GUI by the current user. If a project file to "
             "load on startup is also given, the project is opened in existing instance, as "
             "opposed to a new one; otherwise, bring the window forward and exit with status "
             "code 2.") +
          "\n";
  text += "    --no-autoload\t" + tr("Do not load startup projects.") + "\n";
  text += "    " + tr("<file.ext>") + "\t\t" +
          tr("Load this project on startup. ext must be an extension of a registered project "
             "type.") +
          "\n";
  text += "\n" + tr("Solver options:") + "\n";
  text += "    --solver, -s\t" + tr("Run solver instead of GUI.") + "\n";
  text += "    <file.js> [parameter1 parameter2 ...]\n\t\t\t" +
          tr("Execute the supplied script. This option is required if running in solver mode. "
             "Any additional parameters will be interpreted as script parameters.") +
          "\n";
  text += "    --chdir-to-script, -c  " +
          tr("Change to script file directory before executing it.") + "\n";
  text += "    --no-gui, -g\t" +
          tr("Run solver without graphical function support. Some scripts, especially the ones "
             "that use plots, need this support (which is on by default). Note that this "
             "switch is needed for the solver to run in pure text mode (without X11 on "
             "X11-based platforms).") +
          "\n";
  text += "    --debug, -d\t\t" +
          tr("Run solver with a graphical script debugger support. Note that this switch "
             "prevents the solver from running in pure text mode (without X11 on X11-based "
             "platforms).") +
          "\n";
  text += "    --verbose, -v\t" +
          tr("Run solver in verbose mode, printing info/dump messages as well (higher level "
             "messages are always printed).") +
          "\n";
  text += "    --quiet, -q\t\t" +
          tr("Run solver in quiet mode (overrides --verbose). This option disables any kind of "
             "output.") +
          "\n";
  text += "\n" + tr("Common options:") + "\n";
  text += "    --delay\t\t" +
          tr("Delay exiting by several seconds. Useful if the console window disappears too "
             "soon.") +
          "\n";
  text += "    --help, -h\t\t" + tr("Display a short help information and exit.") + "\n";
  text += "    --version, -V\t" + tr("Display version information and exit.") + "\n";
  return text;
}

void printVersionText() {
  std::cerr << versionText().toLocal8Bit().constData() << std::flush;
}

void printUsageText(const char* program_path) {
  std::cerr << usageText(program_path).toLocal8Bit().constData() << std::flush;
}
