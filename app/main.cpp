// Process entry of orim. For now it answers the version query only; the
// workbench and the solver modes start here once they exist.

#include "app/version.h"
#include "libraries/support/log.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  int status = 0;
  bool handled = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-V") == 0) {
      std::printf("%s (%s) %s\n", ORIM_PROGRAM_NAME, ORIM_DISPLAY_NAME, ORIM_VERSION);
      handled = true;
    }
  }
  if (!handled) {
    std::fprintf(stderr, "%s: only --version is available in this build.\n", ORIM_PROGRAM_NAME);
    status = 2;
  }
  debugOutputEnabled = false;
  return status;
}
