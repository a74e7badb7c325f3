#pragma once
// The error-report layer every module reports through. A report carries the
// message and its place in the source; it goes to the reporting function the
// process installed last (the start-ups route it into their log).

#include <exception>
#include <string>

using ErrorReportingFunction = void (*)(const char* message, const std::string& function,
                                        const std::string& file, int line);

// Hands the four values to the installed reporting function (none installed:
// the report is dropped). Safe to call from any thread.
void eReportError(const char* message, const std::string& function, const std::string& file,
                  int line);

// Installs a reporting function and returns the one installed before (may be
// null). A null argument removes reporting.
ErrorReportingFunction eSetReportingFunction(ErrorReportingFunction function);

// The message text of an exception. Exceptions nested with
// std::throw_with_nested keep their causes: the messages of the whole chain
// are joined, outermost first: after a message that ends a sentence (".",
// "!" or "?") the cause follows as the next sentence, after one blank;
// otherwise ": " introduces it. A failed allocation (std::bad_alloc) reads
// "Out of memory.".
std::string getExceptionMessages(const std::exception& exception);
