// Process entry of orim: the workbench, or the script solver with --solver.

#include "app/process_entry.h"
#include "common/application/application.h"
#include "ide/ide_application.h"
#include "libraries/math/parallel_threads.h"
#include "libraries/support/log.h"
#include "platform/stack_trace.h"
#include "solver/script_runner.h"
#include "solver/solver_application.h"

#include <QApplication>
#include <QMessageBox>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>

namespace {

std::atomic<bool> g_main_started{false};

}  // namespace

// The OpenMP build of the linear-algebra library sizes its start-up buffers
// (128 MiB of address space each) by the OpenMP thread count, that of
// OMP_NUM_THREADS or else the CPU count, while the libraries load, before
// main, and retries a reservation that fails for ever: under an address-space
// limit a count that does not fit never got past loading. The program's getenv
// comes first for every library, so while they load OMP_NUM_THREADS reads as
// 1 unless it names a count and no limit bounds the process; the entry then
// sets the user's count, or the CPU count, bounded by what the limit leaves. A
// value the OpenMP run time rejects ("", "abc", "0": a batch script's
// OMP_NUM_THREADS=$N with N unset) names no count. Otherwise it is the C
// library's lookup.
extern "C" char* getenv(const char* name) {
  if (environ == nullptr)
    return nullptr;
  size_t length = 0;
  while (name[length] != '\0' && name[length] != '=') ++length;
  if (name[length] == '=')
    return nullptr;
  char* value = nullptr;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, name, length) == 0 && (*entry)[length] == '=') {
      value = *entry + length + 1;
      break;
    }
  }
  static char kOneThread[] = "1";
  if (!g_main_started.load(std::memory_order_relaxed) &&
      std::strcmp(name, "OMP_NUM_THREADS") == 0 &&
      !ParallelThreads::librariesLoadWithThreadCountSetting(value))
    return kOneThread;
  return value;
}

namespace {

// A write past the file-size limit (ulimit -f) raises SIGXFSZ, which ends a
// process by default: a save ended the solver or the workbench without a
// word. With the signal caught the write fails with EFBIG and the save
// reports it. Caught rather than ignored: an ignored signal stays ignored in
// the programs the process starts, a handler ends with their exec.
void onFileSizeLimitExceeded(int) {}

void failWritesPastTheFileSizeLimit() {
  struct sigaction action {};
  action.sa_handler = &onFileSizeLimitExceeded;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGXFSZ, &action, nullptr);
}

// The workbench needs a display; without one Qt would abort.
int runWorkbench(int& argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
      qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    std::cerr << "Cannot start the workbench: no display is available." << std::endl;
    return 1;
  }
  IdeApplication application(argc, argv);
  return application.run();
}

void reportIncompatibleQt(int& argc, char** argv, bool workbench, const QString& found,
                          const QString& required) {
  std::cerr << "Error: Executable \"" << (argv[0] ? argv[0] : "") << "\" requires Qt "
            << required.toStdString() << ", found Qt " << found.toStdString() << ".\n";
  if (!workbench)
    return;
  QApplication application(argc, argv);
  QMessageBox::critical(
      nullptr, QCoreApplication::translate("ProcessEntry", "Incompatible Qt Library Error"),
      QCoreApplication::translate("ProcessEntry", "Executable \"%1\" requires Qt %2, found Qt %3.")
          .arg(qAppName(), required, found),
      QMessageBox::Abort);
}

int runMain(int& argc, char** argv) {
  const EntryOptions options = scanEntryOptions(argc, argv);
  // Before any parallel work; the solver keeps room for a script engine.
  ParallelThreads::limitParallelThreads(options.solver ? kScriptEngineAddressSpace : 0);

  const char* stdout_name = options.solver ? "stdout_solver.txt" : "stdout_ide.txt";
  const char* stderr_name = options.solver ? "stderr_solver.txt" : "stderr_ide.txt";
  // A person running orim from a shell keeps that stream on the terminal;
  // its file is then neither rotated nor written.
  if (!::isatty(STDOUT_FILENO))
    rotateStreamFile(stdout_name, options.solver ? "stdout_solver.old.txt" : "stdout_ide.old.txt");
  if (!::isatty(STDERR_FILENO))
    rotateStreamFile(stderr_name, options.solver ? "stderr_solver.old.txt" : "stderr_ide.old.txt");
  redirectStandardStreams(stdout_name, stderr_name);

  QString found;
  QString required;
  int result = 0;
  if (checkQtVersion(&found, &required)) {
    if (options.help) {
      printVersionText();
      printUsageText(argv[0]);
    } else if (options.version) {
      printVersionText();
    } else if (options.solver) {
      SolverApplication application(argc, argv);
      result = application.run();
    } else {
      result = runWorkbench(argc, argv);
    }
  } else {
    reportIncompatibleQt(argc, argv, !options.solver, found, required);
    result = 255;
  }

  if (options.delay)
    ::sleep(5);
  debugOutputEnabled = false;
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  g_main_started.store(true);
  installFatalSignalHandlers();
  failWritesPastTheFileSizeLimit();
  try {
    return runMain(argc, argv);
  } catch (const std::exception& exception) {
    std::cerr << "main(): Unhandled exception: " << exception.what() << std::endl;
  } catch (...) {
    std::cerr << "main(): Unhandled unknown exception." << std::endl;
  }
  return 1;
}
