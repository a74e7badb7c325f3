#pragma once
// What both processes do with their log files and error reports.

// errorReportHook target of both start-ups: logs the text at its level with
// the default destinations; the place is not used.
void logErrorReport(int level, const char* text, const char* function, const char* file, int line);

// Moves "<base>.txt" to "<base>.old.txt" (replacing an older copy).
void rotateLogFile(const char* base_name);
