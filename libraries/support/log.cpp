/*
 * Formats levelled messages and writes them to up to three places: two streams and a log file per
 * level. A call first resolves its destination flags, against the level's defaults when asked,
 * then builds one line, writes it and, for levels in the fatal mask, throws. The destination and
 * log-file maps are global and read without a lock, so the setters belong before other threads
 * start logging. Separately, a relay object carries user-visible messages as a Qt signal.
 */
#include "libraries/support/log.h"

#include "libraries/support/errors.h"
#include "libraries/support/fs_path.h"

#include <QDir>
#include <QMetaType>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <limits>
#include <vector>

#include <omp.h>

bool debugOutputEnabled = true;
std::map<int, std::string> debugLevelNames = {
    {1, "dump"}, {2, "info"}, {4, "warn"}, {8, "error"}, {16, "fatal"}};
std::map<int, std::string> debugLevelColors = {{1, "\x1b[1;32m"},
                                               {2, "\x1b[1;36m"},
                                               {4, "\x1b[1;35m"},
                                               {8, "\x1b[1;31m"},
                                               {16, "\x1b[1;4;31m"}};
std::map<int, int> DebugDestinationMap;
std::map<int, DebugLogFile> debugLevelLogFiles;
std::ostream* debugPrimaryStream = nullptr;
std::ostream* debugSecondaryStream = nullptr;
std::string debugProgramName;
// Level bits after whose output debug_send_to_stream throws: 24 covers error and fatal, 0 none.
int debugFatalMask = 0;

namespace {

const char kColourReset[] = "\x1b[0m";

// Any thread may log, and an in-memory stream does no locking of its own: one lock keeps
// the two streams' lines whole.
std::mutex& streamMutex() {
  // Function-local, so it is built on first use, even for a line logged during static
  // initialisation.
  static std::mutex mutex;
  return mutex;
}

void writeToLogFile(int level, const std::string& line, int flags) {
  // setDebugLevelLogFile stores single-bit keys, so a combined level such as 6 does not match its
  // entries.
  auto it = debugLevelLogFiles.find(level);
  if (it == debugLevelLogFiles.end() || it->second.path.empty() || !it->second.mutex)
    return;
  const DebugLogFile& entry = it->second;
  std::lock_guard<std::mutex> lock(*entry.mutex);
  std::ofstream file(entry.path, std::ios::out | std::ios::app | std::ios::binary);
  if (!file.is_open()) {
    // 0x1D removes the LogFile bit, so the report cannot come back here and wait on the mutex this
    // thread still holds. Flags 3 become 1; flags 2 become 0 and the report is dropped.
    debug_send_to_stream(
        8, "debug_send_to_stream(): Could not open log file \"" + entry.path + "\" for writing.",
        flags & 0x1D);
  }
  file << line << "\n";
  // Closed explicitly because buffered text may reach the file only now; the check below then sees
  // that failure too.
  file.close();
  if (file.fail()) {
    debug_send_to_stream(
        8, "debug_send_to_stream(): Could not write/close log file \"" + entry.path + "\".",
        flags & 0x1D);
  }
}

}  // namespace

void debug_send_to_stream(int level, const std::string& text, int flags) {
  if (!debugOutputEnabled)
    return;
  if (flags & DebugDestination::Default) {
    auto it = DebugDestinationMap.find(level);
    if (it == DebugDestinationMap.end()) {
      // The text of an unmapped level is dropped and the gap reported with flags 1, which skips
      // this lookup. An unmapped level 8 returns silently.
      if (level != 8)
        debug_send_to_stream(
            8, "debug_send_to_stream(): Debug level not found in default destinations map.", 1);
      return;
    }
    // The other bits given are taken away from the defaults: defaults 3 with flags 17 give 3 & ~17
    // = 2, the log file only.
    flags = it->second & 0x1F & ~flags;
  }
  flags &= 0x1F;
  if (flags == 0)
    return;
  if ((flags & DebugDestination::Primary) || (flags & DebugDestination::Secondary) ||
      (flags & DebugDestination::LogFile)) {
    // 13 is Time, LevelTag and ProgramName without Colour. Streams and file get the same string,
    // so their times agree.
    const std::string line = formatLogLine(level, 13, text);
    if (((flags & DebugDestination::Primary) && debugPrimaryStream != nullptr) ||
        ((flags & DebugDestination::Secondary) && debugSecondaryStream != nullptr)) {
      // Released before the file is written. A failed file write takes this lock while holding the
      // file's mutex, so taking a file mutex under this lock could deadlock.
      std::lock_guard<std::mutex> lock(streamMutex());
      if ((flags & DebugDestination::Primary) && debugPrimaryStream != nullptr) {
        *debugPrimaryStream << line << "\n";
        debugPrimaryStream->flush();
      }
      if ((flags & DebugDestination::Secondary) && debugSecondaryStream != nullptr)
        *debugSecondaryStream << line << "\n";
    }
    if (flags & DebugDestination::LogFile)
      writeToLogFile(level, line, flags);
  }
  // Comes last, so the text has been written before the exception leaves.
  if (level & debugFatalMask)
    throw DebugFatalException(text);
}

void debug_send_to_stream(int level, const QString& text, int flags) {
  debug_send_to_stream(level, text.toUtf8().toStdString(), flags);
}

namespace {

// The set bits of a level mask, lowest first (all 32 of them for -1).
std::vector<int> levelBits(int level_mask) {
  std::vector<int> bits;
  // Unsigned, so that shifting into bit 31 is well defined. Mask 6 gives {2, 4}.
  const unsigned mask = static_cast<unsigned>(level_mask);
  for (unsigned i = 0; i < 32; ++i)
    if (mask & (1u << i))
      bits.push_back(static_cast<int>(1u << i));
  return bits;
}

}  // namespace

void setDebugLevelDestinations(int level_mask, int flags) {
  for (int bit : levelBits(level_mask)) DebugDestinationMap[bit] = flags;
}

void setDebugLevelLogFile(int level_mask, const std::string& path) {
  std::string absolute = path;
  if (kd::FsPath::rootLength(path) == 0) {
    kd::FsPath fs_path(path);
    fs_path.makeAbsolute(QDir::currentPath().toUtf8().toStdString());
    absolute = fs_path.path();
  } else {
    // Locks are shared by comparing path texts, so the spelling is normalised before the search
    // below.
    absolute = kd::FsPath::normalize(path);
  }
  // One lock per file: levels that share a file share its lock.
  std::shared_ptr<std::mutex> mutex;
  for (const auto& entry : debugLevelLogFiles)
    if (entry.second.path == absolute)
      mutex = entry.second.mutex;
  if (!mutex)
    mutex = std::make_shared<std::mutex>();
  for (int bit : levelBits(level_mask)) debugLevelLogFiles[bit] = DebugLogFile{absolute, mutex};
}

std::string formatLogLine(int level, int prefix_flags, const std::string& text) {
  // An empty text gets no prefix and is logged as a blank line.
  if (text.empty())
    return text;
  std::string line;
  // Tag and colour appear only together with the time: flags 4 alone give the bare text.
  if (prefix_flags & LinePrefix::Time) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    if (prefix_flags & LinePrefix::LevelTag) {
      const bool colour = (prefix_flags & LinePrefix::Colour) != 0;
      if (colour) {
        auto c = debugLevelColors.find(level);
        if (c != debugLevelColors.end())
          line += c->second;
      }
      auto n = debugLevelNames.find(level);
      std::string tag = "<" + (n != debugLevelNames.end() ? n->second : std::string()) + ">";
      // Pads to eight columns so the times line up: "<info>" gets two spaces, "<error>" one.
      if (tag.size() < 8)
        tag.append(8 - tag.size(), ' ');
      line += tag;
      if (colour)
        line += kColourReset;
    }
    line += formatString("%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    line += ' ';
  }
  if (prefix_flags & LinePrefix::ProgramName)
    line += "[" + debugProgramName + "] ";
  line += text;
  return line;
}

std::string formatString(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::string result = formatStringV(format, arguments);
  va_end(arguments);
  return result;
}

std::string formatStringV(const char* format, va_list arguments) {
  size_t size = 32;
  for (;;) {
    std::vector<char> buffer(size);
    va_list copy;
    // vsnprintf uses up the list it is given, and a second pass may be needed, so each pass works
    // on a copy.
    va_copy(copy, arguments);
    errno = 0;
    const int needed = std::vsnprintf(buffer.data(), size, format, copy);
    va_end(copy);
    if (needed < 0) {
      // No output can exceed INT_MAX bytes: stop growing long before that.
      if (errno != 0 || size > (std::numeric_limits<int>::max() >> 2))
        return std::string();
      size *= 4;
      continue;
    }
    // Strictly less, because the terminator needs a byte too: 31 characters fit the first 32-byte
    // buffer, 32 do not.
    if (static_cast<size_t>(needed) < size) {
      return std::string(buffer.data(), static_cast<size_t>(needed));
    }
    // Format once more into exactly the needed length.
    std::vector<char> exact(static_cast<size_t>(needed) + 1);
    va_copy(copy, arguments);
    std::vsnprintf(exact.data(), exact.size(), format, copy);
    va_end(copy);
    return std::string(exact.data(), static_cast<size_t>(needed));
  }
}

MessageOutputRegisterer& MessageOutputRegisterer::instance() {
  // Never deleted, so the relay stays valid during static destruction. The type is registered so
  // that queued connections can carry the level.
  static MessageOutputRegisterer* registerer = [] {
    qRegisterMetaType<MessageLevel::Type>("MessageLevel::Type");
    return new MessageOutputRegisterer();
  }();
  return *registerer;
}

namespace {
// Created during static initialisation, so the relay belongs to the main thread whichever
// thread emits first.
const bool kRelayCreated = (MessageOutputRegisterer::instance(), true);
}  // namespace

void emitMessageOutput(MessageLevel::Type level, const QString& text) {
  // Outside a parallel region the number is 0, so ordinary threads do emit. Inside one, a message
  // reached only by worker 3 is dropped.
  if (omp_get_thread_num() != 0)
    return;
  emit MessageOutputRegisterer::instance().messageReceived(level, text);
}
