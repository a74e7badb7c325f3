#include "ide/ide_logging.h"

#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/log_files.h"
#include "platform/error_report.h"

#include <iostream>

void configureIdeLogging(const IdeLogOptions& options) {
  debugFatalMask = DebugLevel::Fatal;
  if (options.first_instance) {
    rotateLogFile("log_ide");
    setDebugLevelLogFile(31, "log_ide.txt");
  }
  setDebugLevelDestinations(
      31, DebugDestination::Primary | DebugDestination::LogFile | DebugDestination::Secondary);
  debugPrimaryStream = &std::cerr;
  debugSecondaryStream = options.secondary_stream;
  debugProgramName = "ide";
  errorReportHook = &logErrorReport;
  eSetReportingFunction(&forwardReportedError);
}
