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

// Scans numbers from a data line into buf[d..cap) and returns the new fill: a
// number that cannot be read skips one character; after a number the one
// character that follows it (normally the blank) is skipped.
size_t scanNumbers(std::string_view line, double* buf, size_t d, size_t cap);
// Appends every number of a data line to `out`, in the order scanNumbers reads
// them, and returns how many it appended.
size_t appendNumbers(std::string_view line, std::vector<double>& out);
// Whether the line holds at least one number after the first `count` it
// holds (those a record took).
bool hasNumbersBeyond(std::string_view line, size_t count);

}  // namespace TouchstoneLexer
