#pragma once
// Pieces of the process entry: option scan, standard-stream files, the Qt
// run-time check and the version and usage texts.

#include <QString>

#include <string>

struct EntryOptions {
  bool solver = false;   // "--solver", "-s"
  bool delay = false;    // "--delay"
  bool help = false;     // "--help", "-h"
  bool version = false;  // "--version", "-V"
};

// Exact comparisons over the whole vector (program path included); flags
// only accumulate.
EntryOptions scanEntryOptions(int argc, char** argv);

// Renames "<name>" to the old name, replacing an older copy; a missing file
// is no error, and a file that a running instance writes into is kept.
void rotateStreamFile(const std::string& current, const std::string& old);

// Sends standard output (line-buffered) and standard error (unbuffered)
// into the files, each only when that stream is not a terminal and its file
// opens as a regular file with one name. A file another running instance
// writes into is appended to; otherwise it is emptied first. An empty name means the default
// "<program>-stdout.txt" /
// "<program>-stderr.txt". True when at least one stream now writes into its
// file; closeStandardStreamLogs is then registered with atexit.
bool redirectStandardStreams(std::string stdout_name, std::string stderr_name);

// Flushes both streams and deletes the redirection files that stayed empty
// and that no other running instance writes into.
void closeStandardStreamLogs();

// The program's path without its extension, a hyphen and the base name.
std::string getDefaultStreamLogName(const std::string& base_name);

// "5.15.2" -> 5*65536 + 15*256 + 2; missing or non-numeric sections count 0.
int qtVersionValue(const QString& version);

// found = the run time's version, required = the one built against.
bool checkQtVersion(QString* found, QString* required);

QString versionText();
QString usageText(const char* program_path);
// Both write to std::cerr in the local 8-bit encoding.
void printVersionText();
void printUsageText(const char* program_path);
