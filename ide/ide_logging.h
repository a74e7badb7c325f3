#pragma once
// Log set-up of the workbench process.

#include <ostream>

struct IdeLogOptions {
  bool first_instance = true;
  std::ostream* secondary_stream = nullptr;  // the in-memory log of the window
};

// Fatal mask, log file (first instance only, after rotation), destinations,
// streams, program name and the two reporting callbacks.
void configureIdeLogging(const IdeLogOptions& options);
