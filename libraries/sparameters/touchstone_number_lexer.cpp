#include "libraries/sparameters/touchstone_number_lexer.h"

#include "libraries/support/csv.h"

#include <charconv>
#include <limits>
#include <string>
#include <system_error>

namespace TouchstoneLexer {

namespace {

int digitValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z')
    return c - 'A' + 10;
  return 99;
}

bool isHexDigit(char c) {
  return digitValue(c) < 16;
}

// An integer in C syntax with automatic base, as strtol/strtoull read it:
// leading white space and one sign, "0x" + hex digit for base 16, a leading 0
// for base 8. `consumed` is 0 when no number stands there.
struct CInteger {
  bool negative = false;
  bool overflow = false;
  uint64_t magnitude = 0;
  size_t consumed = 0;
};

CInteger readCInteger(std::string_view text) {
  CInteger result;
  size_t i = 0;
  while (i < text.size() && isCSpace(text[i])) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    result.negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && text[i] == '0') {
    if (i + 2 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        isHexDigit(text[i + 2])) {
      base = 16;
      i += 2;
    } else {
      base = 8;
    }
  }
  const size_t digits_begin = i;
  while (i < text.size() && digitValue(text[i]) < base) {
    const uint64_t digit = uint64_t(digitValue(text[i]));
    if (result.magnitude > (std::numeric_limits<uint64_t>::max() - digit) / uint64_t(base)) {
      result.overflow = true;
    } else {
      result.magnitude = result.magnitude * uint64_t(base) + digit;
    }
    ++i;
  }
  if (i == digits_begin)
    return CInteger{};
  result.consumed = i;
  return result;
}

}  // namespace

std::string_view trimmed(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && isLineBlank(text[begin])) ++begin;
  while (end > begin && isLineBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

bool readInt32(std::string_view text, int32_t& value, size_t& consumed) {
  const CInteger number = readCInteger(text);
  if (number.consumed == 0)
    return false;
  consumed = number.consumed;
  if (number.overflow)
    return false;
  if (number.negative) {
    if (number.magnitude > uint64_t(std::numeric_limits<int32_t>::max()) + 1)
      return false;
    value = int32_t(-int64_t(number.magnitude));
  } else {
    if (number.magnitude > uint64_t(std::numeric_limits<int32_t>::max()))
      return false;
    value = int32_t(number.magnitude);
  }
  return true;
}

bool readUInt64(std::string_view text, uint64_t& value) {
  const CInteger number = readCInteger(text);
  if (number.consumed == 0 || number.overflow || number.negative)
    return false;
  value = number.magnitude;
  return true;
}

const char* readDouble(const char* p, const char* end, double& value) {
  const char* start = p;
  while (p < end && isCSpace(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
    if (p < end && (*p == '+' || *p == '-'))
      return nullptr;
  }
  if (p == end)
    return nullptr;
  std::chars_format format = std::chars_format::general;
  const char* body = p;
  if (*p == '0' && p + 1 < end && (p[1] == 'x' || p[1] == 'X') && p + 2 < end &&
      (isHexDigit(p[2]) || (p[2] == '.' && p + 3 < end && isHexDigit(p[3])))) {
    format = std::chars_format::hex;
    body = p + 2;
  }
  double parsed = 0.0;
  const std::from_chars_result result = std::from_chars(body, end, parsed, format);
  if (result.ptr == body) {
    // "0x" not followed by a hex mantissa reads as the number 0.
    if (format == std::chars_format::hex) {
      value = negative ? -0.0 : 0.0;
      return p + 1;
    }
    return nullptr;
  }
  if (result.ec == std::errc::result_out_of_range) {
    // Overflow and underflow: take the C library's rounding (inf, 0 or a
    // subnormal) from a bounded copy of the token.
    const std::string token(start, size_t(result.ptr - start));
    value = strtodCLocale(token.c_str(), nullptr);
    return result.ptr;
  }
  value = negative ? -parsed : parsed;
  return result.ptr;
}

bool readCompleteDouble(std::string_view token, double& value) {
  if (token.empty() || isCSpace(token.front()))
    return false;
  const char* end = token.data() + token.size();
  return readDouble(token.data(), end, value) == end;
}

namespace {

// Walks the numbers of a data line in order and hands each to `take` with
// the start of its text when it does not read whole (continuesNumber), else
// null; `take` returns false to stop. A number that cannot be read skips one
// character; after a number the one character that follows it (normally the
// blank) is skipped. Every scan of a line goes through here, so a line reads as
// the same sequence of numbers whichever of them asks.
template <typename Take>
void forEachNumber(std::string_view line, Take take) {
  const char* p = line.data();
  const char* end = p + line.size();
  while (p < end) {
    double value;
    const char* next = readDouble(p, end, value);
    if (next == nullptr) {
      // A read starting anywhere in a run of blanks skips the whole run and
      // fails on the same character, so jump past it at once: a long run of
      // blanks before a stray character would otherwise cost quadratic time.
      while (p < end && isCSpace(*p)) ++p;
      if (p < end)
        ++p;
      continue;
    }
    const char* broken = nullptr;
    if (next < end && continuesNumber(*next)) {
      broken = p;
      while (isCSpace(*broken)) ++broken;
    }
    if (!take(value, broken))
      return;
    p = next;
    if (p == end)
      break;
    ++p;
  }
}

}  // namespace

size_t scanNumbers(std::string_view line, double* buf, size_t d, size_t cap, const char** broken) {
  if (d >= cap)
    return d;
  forEachNumber(line, [&](double value, const char* broken_at) {
    if (broken_at != nullptr && *broken == nullptr)
      *broken = broken_at;
    buf[d++] = value;
    return d < cap;
  });
  return d;
}

size_t appendNumbers(std::string_view line, std::vector<double>& out, BrokenNumber& broken) {
  const size_t before = out.size();
  forEachNumber(line, [&](double value, const char* broken_at) {
    if (broken_at != nullptr && broken.at == nullptr)
      broken = {out.size() - before, broken_at};
    out.push_back(value);
    return true;
  });
  return out.size() - before;
}

bool hasNumbersBeyond(std::string_view line, size_t count) {
  // A second scan of one line, only at the end of a record: cheap enough.
  size_t seen = 0;
  bool beyond = false;
  forEachNumber(line, [&](double, const char*) {
    beyond = ++seen > count;
    return !beyond;
  });
  return beyond;
}

}  // namespace TouchstoneLexer
