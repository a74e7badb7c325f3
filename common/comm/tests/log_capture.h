#pragma once
// Collects log lines for single-threaded tests (the log stream is not shared
// safely with worker threads).

#include "libraries/support/log.h"

#include <sstream>
#include <string>

class LogCapture {
 public:
  LogCapture() : previous_(debugPrimaryStream), previous_map_(DebugDestinationMap) {
    debugPrimaryStream = &stream_;
    setDebugLevelDestinations(31, DebugDestination::Primary);
  }
  ~LogCapture() {
    debugPrimaryStream = previous_;
    DebugDestinationMap = previous_map_;
  }
  std::string text() const { return stream_.str(); }
  bool contains(const std::string& part) const { return text().find(part) != std::string::npos; }
  void clear() { stream_.str(std::string()); }

 private:
  std::ostringstream stream_;
  std::ostream* previous_;
  std::map<int, int> previous_map_;
};
