/*
 * Reads the solver's command line in two ways: a raw scan for the two GUI flags over argv, and a
 * full parse of a QStringList into SolverOptions. It also tells from the environment whether a
 * display can be used.
 */
#include "solver/solver_arguments.h"

#include <QtGlobal>

#include <cstring>

namespace {
const char kFromIdePrefix[] = "--from-ide=";
}  // namespace

// Only ever writes true, so the caller must set both flags to false beforehand.
void scanSolverGuiOptions(int argc, char** argv, bool* debug, bool* no_gui) {
  for (int i = 0; i < argc; ++i) {
    if (argv[i] == nullptr)
      continue;
    if (std::strcmp(argv[i], "--debug") == 0 || std::strcmp(argv[i], "-d") == 0)
      *debug = true;
    if (std::strcmp(argv[i], "--no-gui") == 0 || std::strcmp(argv[i], "-g") == 0)
      *no_gui = true;
  }
}

SolverOptions parseSolverArguments(const QStringList& arguments) {
  SolverOptions options;
  for (const QString& argument : arguments) {
    if (argument.startsWith(QLatin1String(kFromIdePrefix))) {
      options.client_mode = true;
      // sizeof counts the terminating NUL, so 12 - 1 = 11 characters are cut: "--from-ide=abc"
      // gives "abc".
      options.server_name = argument.mid(int(sizeof(kFromIdePrefix)) - 1);
      break;
    }
  }
  options.debug = arguments.contains("--debug") || arguments.contains("-d");
  options.no_gui = arguments.contains("--no-gui") || arguments.contains("-g");
  options.verbose = arguments.contains("--verbose") || arguments.contains("-v");
  options.quiet = arguments.contains("--quiet") || arguments.contains("-q");
  options.chdir_to_script = arguments.contains("--chdir-to-script") || arguments.contains("-c");
  if (!options.client_mode) {
    // "-d a.js x -v" gives script a.js with arguments x and -v; that -v has set verbose as well.
    for (const QString& argument : arguments) {
      if (options.script_file.isEmpty()) {
        if (argument.endsWith(QLatin1String(".js"), Qt::CaseInsensitive))
          options.script_file = argument;
      } else {
        options.script_arguments << argument;
      }
    }
  }
  return options;
}

bool displayAvailable() {
  // An explicit platform plugin (offscreen, minimal, ...) brings its own.
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    return true;
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}
