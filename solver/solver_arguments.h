#pragma once
// The solver's command line: its options and how they are read.

#include <QString>
#include <QStringList>

struct SolverOptions {
  bool client_mode = false;
  bool no_gui = false;
  bool debug = false;
  bool verbose = false;
  bool quiet = false;
  bool chdir_to_script = false;
  QString server_name;
  QString script_file;
  QStringList script_arguments;
};

// Whether a Qt widget application can start: an explicit QT_QPA_PLATFORM, or
// an X11 or Wayland display.
bool displayAvailable();

// "--debug"/"-d" and "--no-gui"/"-g" anywhere in the raw argument vector.
void scanSolverGuiOptions(int argc, char** argv, bool* debug, bool* no_gui);

// The options of the argument list without the program path. The first
// "--from-ide=" argument selects client mode; outside it the first argument
// ending in ".js" (any case) is the script and every later one a script
// argument.
SolverOptions parseSolverArguments(const QStringList& arguments);
