#pragma once
// The process-wide levelled log and the relay of user-visible messages.
//
// Levels are bits: 1 dump, 2 info, 4 warn, 8 error, 16 fatal. Destination
// flags: 1 primary stream, 2 the level's log file, 8 secondary stream,
// 16 "the level's defaults minus the other bits given". A line reads
//   <info>  12:34:56 [solver] text
// Lines carry no colour codes; formatLogLine can add them for a console.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdarg>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>

namespace DebugLevel {
enum : int { Dump = 1, Info = 2, Warn = 4, Error = 8, Fatal = 16 };
}

namespace DebugDestination {
enum : int { Primary = 1, LogFile = 2, Secondary = 8, Default = 16 };
}

namespace LinePrefix {
enum : int { Time = 1, Colour = 2, LevelTag = 4, ProgramName = 8 };
}

struct DebugLogFile {
  std::string path;  // absolute, UTF-8
  std::shared_ptr<std::mutex> mutex;
};

extern bool debugOutputEnabled;
extern std::map<int, std::string> debugLevelNames;
extern std::map<int, std::string> debugLevelColors;
extern std::map<int, int> DebugDestinationMap;
extern std::map<int, DebugLogFile> debugLevelLogFiles;
extern std::ostream* debugPrimaryStream;
extern std::ostream* debugSecondaryStream;
extern std::string debugProgramName;
extern int debugFatalMask;

void debug_send_to_stream(int level, const std::string& text, int flags);
void debug_send_to_stream(int level, const QString& text, int flags);
inline void debug_send_to_stream(int level, const char* text, int flags) {
  debug_send_to_stream(level, std::string(text != nullptr ? text : ""), flags);
}
inline void debug_send_to_stream(int level, const QByteArray& text, int flags) {
  debug_send_to_stream(level, text.toStdString(), flags);
}

void setDebugLevelDestinations(int level_mask, int flags);
// A relative path is made absolute against the current directory. Levels that
// name the same file share one lock, so their lines never interleave.
void setDebugLevelLogFile(int level_mask, const std::string& path);

std::string formatLogLine(int level, int prefix_flags, const std::string& text);

std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatStringV(const char* format, va_list arguments);

// Shorthands with the level's default destinations.
inline void logDump(const QString& text) {
  debug_send_to_stream(DebugLevel::Dump, text, DebugDestination::Default);
}
inline void logInfo(const QString& text) {
  debug_send_to_stream(DebugLevel::Info, text, DebugDestination::Default);
}
inline void logWarning(const QString& text) {
  debug_send_to_stream(DebugLevel::Warn, text, DebugDestination::Default);
}
inline void logError(const QString& text) {
  debug_send_to_stream(DebugLevel::Error, text, DebugDestination::Default);
}

namespace MessageLevel {
enum Type { Info = 0, Important = 1, Warning = 2, Error = 3 };
}

// Carries user-visible messages to the output pane (workbench) or to the
// workbench over the job channel (solver).
class MessageOutputRegisterer : public QObject {
  Q_OBJECT
 public:
  static MessageOutputRegisterer& instance();

 signals:
  void messageReceived(MessageLevel::Type type, QString msg);

 private:
  MessageOutputRegisterer() = default;
};

// Emits messageReceived unless called from an OpenMP worker other than
// thread 0 of its parallel region.
void emitMessageOutput(MessageLevel::Type level, const QString& text);
