/*
 * Turns failures into a report and, except for soft assertions, an exception that carries the same
 * place. The throw helpers and hardAssertFailed reduce the compiler's function text with
 * qualifiedFunctionName, pass the message to eReportError and then throw. softAssert writes to the
 * log itself and returns to its caller. forwardReportedError links the report layer to
 * errorReportHook, which other code may replace and which starts out as the printer to standard
 * error.
 */
#include "libraries/support/errors.h"

#include "libraries/support/log.h"
#include "platform/error_report.h"

#include <cstdio>
#include <sstream>

// Set from a constant address, so a report raised while other static objects are still being built
// already finds a target. forwardReportedError calls it without a test, so it must not be set to
// null.
ErrorReportFunction errorReportHook = &defaultErrorReportCallback;

ELogicError::ELogicError(const std::string& message, const std::string& function,
                         const std::string& file, int line)
    : std::logic_error(message), ErrorPlace(function, file, line) {}

ELogicError::ELogicError(const QString& message, const std::string& function,
                         const std::string& file, int line)
    : ELogicError(message.toUtf8().toStdString(), function, file, line) {}

ERuntimeError::ERuntimeError(const std::string& message, const std::string& function,
                             const std::string& file, int line)
    : std::runtime_error(message), ErrorPlace(function, file, line) {}

ERuntimeError::ERuntimeError(const QString& message, const std::string& function,
                             const std::string& file, int line)
    : ERuntimeError(message.toUtf8().toStdString(), function, file, line) {}

// std::exception takes no text, so the message is stored here; the pointer from what() is valid
// only while this object lives.
EWrapperMessageError::EWrapperMessageError(const QString& message, const std::string& function,
                                           const std::string& file, int line)
    : ErrorPlace(function, file, line), message_(message.toUtf8().toStdString()) {}

// Cuts the text at its first '(' and drops what stands before the first blank or '>'. "void
// A::f(int)" has end 9 and k 4, so four characters from index 5 are kept: "A::f". A text with
// neither blank nor '>' is kept from its beginning.
QByteArray formatFunctionName(const QByteArray& name, bool with_colon) {
  const int len = name.size();
  int end = name.indexOf('(');
  if (end < 0)
    end = len;
  int k = -1;
  for (int i = 0; i < len; ++i) {
    if (name[i] == ' ' || name[i] == '>') {
      k = i;
      break;
    }
  }
  QByteArray result;
  if (k < 0) {
    result = name.left(end);
  } else {
    // After a '>' three characters are skipped, the bracket and the "::" behind it:
    // "Box<int>::get(int)" leaves "get".
    const int start = name[k] == '>' ? k + 3 : k + 1;
    // In "f(int a)" the only blank lies among the parameters: end is 1 and start 6, so copying
    // goes back to index 0 and the whole text is kept.
    const int copy_from = start < end ? start : 0;
    // Unsigned difference on purpose: a start beyond the end copies the rest.
    const size_t wanted =
        static_cast<size_t>(static_cast<unsigned>(end) - static_cast<unsigned>(start));
    const size_t remaining = copy_from < len ? static_cast<size_t>(len - copy_from) : 0;
    const size_t count = wanted < remaining ? wanted : remaining;
    result = name.mid(copy_from, static_cast<int>(count));
  }
  result += with_colon ? "(): " : "()";
  return result;
}

namespace {

bool isIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Start of the keyword "operator" that names the function whose parameter list opens at
// `open`, or npos. Its symbol ("<", ">>", "->", "()", a conversion type) holds angle
// brackets and blanks that must not be read as a template list or a return type.
size_t operatorKeyword(const std::string& text, size_t open) {
  static const std::string keyword = "operator";
  for (size_t at = text.rfind(keyword, open); at != std::string::npos;
       at = at > 0 ? text.rfind(keyword, at - 1) : std::string::npos) {
    const size_t after = at + keyword.size();
    if (after > open)
      continue;
    // Both neighbours must be other than identifier characters, so that names such as
    // "my_operator" or "operators" are not taken for the keyword.
    const bool starts = at == 0 || !isIdentifierChar(text[at - 1]);
    const bool ends = after == open || !isIdentifierChar(text[after]);
    if (starts && ends)
      return at;
    if (at == 0)
      break;
  }
  return std::string::npos;
}

}  // namespace

// Reduces "std::vector<int> N::A::f(int) const [with T = int]" to "N::A::f": the template note
// goes first, then the last parameter list is found, and the name is read backwards from it to the
// blank after the return type. A null text gives an empty name, and a text without a complete
// parameter list comes back as it stands after the cuts.
std::string qualifiedFunctionName(const char* pretty_function) {
  std::string text = pretty_function != nullptr ? pretty_function : "";
  const size_t with = text.find(" [with ");
  if (with != std::string::npos)
    text.erase(with);
  // Inside a lambda the report names the enclosing function.
  const size_t lambda = text.find("::<lambda");
  if (lambda != std::string::npos)
    text.erase(lambda);
  // The parameter list is the parenthesised group that closes last.
  const size_t close = text.rfind(')');
  if (close == std::string::npos)
    return text;
  int depth = 0;
  size_t open = std::string::npos;
  // Counts nested groups on the way back, so that in "f(void (*)(int))" the scan ends at the
  // bracket after "f". Testing before decrementing lets the unsigned index reach 0 without
  // wrapping.
  for (size_t i = close + 1; i-- > 0;) {
    if (text[i] == ')')
      ++depth;
    else if (text[i] == '(' && --depth == 0) {
      open = i;
      break;
    }
  }
  if (open == std::string::npos)
    return text;
  // Walk back over the name, skipping template argument lists.
  size_t begin = open;
  // Starting at the keyword keeps operator symbols out of the bracket count. In "bool
  // A::operator<(int)" the '<' would otherwise bring angle to -1, and the blank after "bool" would
  // no longer stop the walk.
  const size_t keyword = operatorKeyword(text, open);
  if (keyword != std::string::npos)
    begin = keyword;
  // Blanks count as the end only outside template arguments, so "void Map<int, long>::put(int)"
  // yields "Map<int, long>::put".
  int angle = 0;
  while (begin > 0) {
    const char c = text[begin - 1];
    if (c == '>')
      ++angle;
    else if (c == '<')
      --angle;
    else if (c == ' ' && angle == 0)
      break;
    --begin;
  }
  std::string name = text.substr(begin, open - begin);
  // Anonymous namespaces say nothing useful in a report.
  const std::string anonymous = "{anonymous}::";
  for (size_t at; (at = name.find(anonymous)) != std::string::npos;)
    name.erase(at, anonymous.size());
  return name;
}

std::ostream& writeSourceLocation(std::ostream& stream, const SourceLocation& location) {
  stream << "(function: " << location.function.constData()
         << ", file: " << location.file.constData() << ":" << location.line << ")";
  return stream;
}

// A null text prints nothing at all. A level other than the three below is still printed, with an
// empty word between the brackets; a null function leaves out the location line.
void defaultErrorReportCallback(int level, const char* text, const char* function, const char* file,
                                int line) {
  if (text == nullptr)
    return;
  const char* word = "";
  switch (level) {
    case 2:
      word = "info";
      break;
    case 4:
      word = "warn";
      break;
    case 8:
      word = "error";
      break;
    default:
      break;
  }
  std::fprintf(stderr, "[PELZO] <%s> %s\n", word, text);
  if (function != nullptr)
    std::fprintf(stderr, "[PELZO] <%s> Location: %s (file: %s, line %d)\n", word, function,
                 file != nullptr ? file : "", line);
}

void forwardReportedError(const char* message, const std::string& function, const std::string& file,
                          int line) {
  // c_str() is never null, so an empty function or file reaches the hook as empty text, and the
  // default callback still prints its location line.
  errorReportHook(8, message, function.c_str(), file.c_str(), line);
}

void reportErrorQString(const QString& message, const std::string& function,
                        const std::string& file, int line) {
  const QByteArray utf8 = message.toUtf8();
  eReportError(utf8.constData(), function, file, line);
}

bool softAssert(const char* expression, bool condition, const char* pretty_function,
                const char* file, int line) {
  if (condition)
    return true;
  SourceLocation location;
  location.function =
      formatFunctionName(QByteArray::fromStdString(qualifiedFunctionName(pretty_function)), false);
  location.file = file;
  location.line = static_cast<unsigned>(line);
  std::ostringstream text;
  text << "ASSERTION FAILED: " << expression << " at ";
  writeSourceLocation(text, location);
  text << ".";
  debug_send_to_stream(8, text.str(), 16);
  return false;
}

void hardAssertFailed(const char* expression, const char* pretty_function, const char* file,
                      int line) {
  const std::string function = qualifiedFunctionName(pretty_function);
  const std::string report = std::string("ASSERTION FAILED: ") + expression;
  // Reporting must come before the throw, so that the failure is on record even if a caller
  // catches the exception and drops it.
  eReportError(report.c_str(), function, file, line);
  throw ELogicError(std::string("Condition ") + expression + " failed.", function, file, line);
}

void throwLogicError(const QString& message, const char* pretty_function, const char* file,
                     int line) {
  const std::string function = qualifiedFunctionName(pretty_function);
  reportErrorQString(message, function, file, line);
  throw ELogicError(message, function, file, line);
}

void throwLogicError(const std::string& message, const char* pretty_function, const char* file,
                     int line) {
  const std::string function = qualifiedFunctionName(pretty_function);
  eReportError(message.c_str(), function, file, line);
  throw ELogicError(message, function, file, line);
}

// A plain literal could convert to QString or to std::string, so this overload settles the choice.
// The message must not be null, because a std::string is built from it.
void throwLogicError(const char* message, const char* pretty_function, const char* file, int line) {
  throwLogicError(std::string(message), pretty_function, file, line);
}

void throwRuntimeError(const QString& message, const char* pretty_function, const char* file,
                       int line) {
  const std::string function = qualifiedFunctionName(pretty_function);
  reportErrorQString(message, function, file, line);
  throw ERuntimeError(message, function, file, line);
}

void throwRuntimeError(const std::string& message, const char* pretty_function, const char* file,
                       int line) {
  const std::string function = qualifiedFunctionName(pretty_function);
  eReportError(message.c_str(), function, file, line);
  throw ERuntimeError(message, function, file, line);
}

void throwRuntimeError(const char* message, const char* pretty_function, const char* file,
                       int line) {
  // The explicit std::string selects the overload above; passing the pointer on unchanged would
  // call this function again without end.
  throwRuntimeError(std::string(message), pretty_function, file, line);
}
