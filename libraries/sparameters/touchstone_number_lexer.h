#pragma once
// The lexing of Touchstone text: blanks, integers as strtol and strtoull read
// them and decimal numbers as strtod reads them in the C locale, without the
// locale and without copying the text.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace TouchstoneLexer {

inline bool isLineBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// White space as the C library and the ECMAScript \s class see it in ASCII.
inline bool isCSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// The text without leading and trailing line blanks.
std::string_view trimmed(std::string_view text);

// strtol semantics for a 32-bit int: false when nothing was read or on a
// range error; `consumed` is the length read (also on a range error).
bool readInt32(std::string_view text, int32_t& value, size_t& consumed);

// strtoull semantics, except that a minus sign counts as a range error.
bool readUInt64(std::string_view text, uint64_t& value);

// Reads a decimal number at `p` the way strtod reads one in the C locale
// (leading white space, one sign, decimal or hexadecimal mantissa, exponent,
// inf and nan). Returns the end of the number, or nullptr when none stands
// there.
const char* readDouble(const char* p, const char* end, double& value);

// Whether the whole token is one number (no leading white space).
bool readCompleteDouble(std::string_view token, double& value);

// Whether a number's text goes on where reading it stopped: an exponent
// without its digits ("9.98e-", a file cut inside its last number), a second
// decimal point, a Fortran exponent ("1.0D-05"). Taking the part that reads
// would store a value off by its lost exponent; any other character after a
// number is a separator.
inline bool continuesNumber(char c) {
  switch (c) {
    case 'e':
    case 'E':
    case 'd':
    case 'D':
    case 'p':
    case 'P':
    case '.':
      return true;
    default:
      return false;
  }
}

// A number of a line that does not read whole (continuesNumber): its index
// among the numbers of the line and where its text starts.
struct BrokenNumber {
  size_t index = SIZE_MAX;
  const char* at = nullptr;
};

// Scans numbers from a data line into buf[d..cap) and returns the new fill: a
// number that cannot be read skips one character; after a number the one
// character that follows it (normally the blank) is skipped. `broken` is set
// to the start of the first stored number that does not read whole, else left
// as it is.
size_t scanNumbers(std::string_view line, double* buf, size_t d, size_t cap, const char** broken);
// Appends every number of a data line to `out`, in the order scanNumbers reads
// them, and returns how many it appended; `broken` gets the first of them that
// does not read whole, if any.
size_t appendNumbers(std::string_view line, std::vector<double>& out, BrokenNumber& broken);
// Whether the line holds at least one number after the first `count` it
// holds (those a record took).
bool hasNumbersBeyond(std::string_view line, size_t count);

}  // namespace TouchstoneLexer
