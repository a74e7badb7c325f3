#include "libraries/sparameters/touchstone_writer.h"

#include "libraries/support/errors.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <omp.h>

namespace {

// Longest number text: sign, 17 digits, point, "e-308".
constexpr size_t kMaxNumberChars = 25;

const char* unitName(pelzo_int32 unit) {
  switch (unit) {
    case 0:
      return "Hz";
    case 1:
      return "KHz";
    case 2:
      return "MHz";
    default:
      return "GHz";
  }
}

const char* formatName(DataFormat format) {
  switch (format) {
    case FormatDbAngle:
      return "DB";
    case FormatMagnAngle:
      return "MA";
    default:
      return "RI";
  }
}

// Below this many numbers a file is formatted on the calling thread alone
// (about a megabyte of text).
constexpr size_t kParallelNumbers = size_t(1) << 16;
// Text of one block of points that one thread formats at a time.
constexpr size_t kBlockChars = size_t(256) << 10;
// Points whose text may exceed this are formatted on the calling thread: a
// round of blocks would hold too much text at once.
constexpr size_t kParallelPointChars = size_t(4) << 20;

void appendNumber(QByteArray& out, double value) {
  char text[32];
  out.append(text, int(writeRoundTripNumber(text, value) - text));
}

}  // namespace

char* writeRoundTripNumber(char* out, double value) {
  if (!std::isfinite(value))
    return std::to_chars(out, out + 32, value).ptr;
  if (value == 0.0) {
    if (std::signbit(value))
      *out++ = '-';
    *out++ = '0';
    return out;
  }
  if (std::fabs(value) < DBL_MIN) {
    // Subnormals have fewer significant bits, so their shortest text can be
    // shorter than 15 digits; keep the plain rule for them.
    for (int precision = 15;; ++precision) {
      char* end = std::to_chars(out, out + 32, value, std::chars_format::general, precision).ptr;
      double back = 0.0;
      std::from_chars(out, end, back);
      if (back == value || precision == 17)
        return end;
    }
  }
  // The shortest digits that read back exactly are the digits printf's %.15g,
  // %.16g or %.17g gives for the first precision that reads back, so only the
  // %g layout remains to be applied to them.
  char sci[32];
  const char* end = std::to_chars(sci, sci + sizeof(sci), value, std::chars_format::scientific).ptr;
  const char* p = sci;
  if (*p == '-')
    *out++ = *p++;
  const char* mantissa = p;
  char digits[20];
  int count = 0;
  while (*p != 'e') {
    if (*p != '.')
      digits[count++] = *p;
    ++p;
  }
  ++p;
  const bool negative_exponent = *p == '-';
  ++p;
  int exponent = 0;
  for (; p < end; ++p) exponent = exponent * 10 + (*p - '0');
  if (negative_exponent)
    exponent = -exponent;

  const int precision = std::max(count, 15);
  if (exponent < -4 || exponent >= precision) {
    const size_t length = size_t(end - mantissa);
    std::memcpy(out, mantissa, length);
    return out + length;
  }
  if (exponent >= 0) {
    const int integer_digits = exponent + 1;
    if (count <= integer_digits) {
      std::memcpy(out, digits, size_t(count));
      out += count;
      for (int i = count; i < integer_digits; ++i) *out++ = '0';
    } else {
      std::memcpy(out, digits, size_t(integer_digits));
      out += integer_digits;
      *out++ = '.';
      std::memcpy(out, digits + integer_digits, size_t(count - integer_digits));
      out += count - integer_digits;
    }
    return out;
  }
  *out++ = '0';
  *out++ = '.';
  for (int i = 1; i < -exponent; ++i) *out++ = '0';
  std::memcpy(out, digits, size_t(count));
  return out + count;
}

QByteArray writeTouchstoneOptionLine(const PelzoParameterMatrix& matrix) {
  QByteArray line("# ");
  line += unitName(matrix.getFreqUnit());
  line += ' ';
  line += PelzoParameterMatrix::getParameterTypeLetter(matrix.getParameterType());
  line += ' ';
  line += formatName(matrix.getDataFormat());
  line += " R ";
  appendNumber(line, matrix.getRefImpedance().ohms());
  line += '\n';
  return line;
}

QByteArray writeTouchstone(const PelzoParameterMatrix& matrix) {
  QByteArray out;
  const std::string& comment = matrix.getComment();
  if (!comment.empty()) {
    // Comment lines keep their text; a line without its '!' would otherwise
    // be read as an option, keyword or data line and corrupt the file.
    size_t begin = 0;
    while (begin <= comment.size()) {
      size_t end = comment.find('\n', begin);
      if (end == std::string::npos)
        end = comment.size();
      const std::string_view line(comment.data() + begin, end - begin);
      size_t first = 0;
      while (first < line.size() &&
             (line[first] == ' ' || line[first] == '\t' || line[first] == '\r')) {
        ++first;
      }
      if (first < line.size() && line[first] != '!')
        out += '!';
      out.append(line.data(), int(line.size()));
      out += '\n';
      begin = end + 1;
    }
    out += '\n';
  }
  const pelzo_int32 num_ports = matrix.getNumPorts();
  if (matrix.getPortDefinitionType() == PortDefinitionHybrid) {
    const char* letter = PelzoParameterMatrix::getParameterTypeLetter(matrix.getParameterType());
    for (const PortDefinitionMapping& mapping : matrix.getPortDefinitionMappings()) {
      out += "! ";
      out += letter;
      out +=
          PelzoParameterMatrix::formatComponentIndices(num_ports, mapping.row, mapping.col, false)
              .c_str();
      out += " = ";
      out += letter;
      out += PelzoParameterMatrix::getCdsTypeName(mapping.row_type);
      out += PelzoParameterMatrix::getCdsTypeName(mapping.col_type);
      out += PelzoParameterMatrix::formatComponentIndices(num_ports, mapping.mode_row,
                                                          mapping.mode_col, false)
                 .c_str();
      out += '\n';
    }
    out += "\n\n";
  }
  out += writeTouchstoneOptionLine(matrix);
  out += '\n';

  const size_t n = size_t(std::max(num_ports, 0));
  const size_t block = n * n;
  const std::vector<double>& freq = matrix.getFreq();
  const std::vector<double>& first = matrix.getFirstValues();
  const std::vector<double>& second = matrix.getSecondValues();
  // Write only points whose values are all present.
  size_t points = freq.size();
  if (block > 0)
    points = std::min({points, first.size() / block, second.size() / block});
  if (points == 0)
    return out;

  // Upper bound of one point's text: every number at its longest with its
  // blank, plus one line feed per line.
  const size_t point_bound = (1 + 2 * block) * (kMaxNumberChars + 1) + block + 2;
  size_t pos = size_t(out.size());
  // A byte array holds a little less than 2 GiB.
  const size_t limit = size_t(INT_MAX) - 4096;
  auto reserve = [&](size_t needed) {
    if (needed <= size_t(out.size()))
      return;
    if (needed > limit) {
      PELZO_THROW_RUNTIME_ERROR("The Touchstone text of this matrix is too large.");
    }
    out.resize(int(std::min(std::max(needed, size_t(out.size()) * 2), limit)));
  };
  reserve(std::min(pos + points * point_bound, limit));

  const double* freq_values = freq.data();
  const double* re_values = first.data();
  const double* im_values = second.data();
  // One point's text at `w`, which has room for point_bound characters.
  const auto writePoint = [&](size_t p, char* w) {
    w = writeRoundTripNumber(w, freq_values[p]);
    const double* re = re_values + p * block;
    const double* im = im_values + p * block;
    auto pair = [&](size_t index) {
      *w++ = ' ';
      w = writeRoundTripNumber(w, re[index]);
      *w++ = ' ';
      w = writeRoundTripNumber(w, im[index]);
    };
    if (n == 2) {
      // Two-port files keep the order 11, 21, 12, 22.
      pair(0);
      pair(2);
      pair(1);
      pair(3);
      *w++ = '\n';
    } else {
      for (size_t row = 0; row < n; ++row) {
        for (size_t col = 0; col < n; ++col) {
          if (col > 0 && col % 4 == 0)
            *w++ = '\n';
          pair(col + n * row);
        }
        *w++ = '\n';
      }
      if (n == 0)
        *w++ = '\n';
    }
    return w;
  };

  const size_t threads = size_t(std::max(omp_get_max_threads(), 1));
  if (threads > 1 && points * (1 + 2 * block) >= kParallelNumbers &&
      point_bound <= kParallelPointChars) {
    // Points do not depend on each other, and formatting their numbers is
    // most of the work: each round formats a few blocks of points per thread,
    // each into a buffer of its own, and appends them in order. The text is
    // the one the serial loop writes; the extra memory is one round's text.
    const size_t block_points = std::max<size_t>(1, kBlockChars / point_bound);
    const size_t round_blocks = threads * 4;
    std::vector<std::vector<char>> buffers(round_blocks,
                                           std::vector<char>(block_points * point_bound));
    std::vector<size_t> lengths(round_blocks);
    std::vector<size_t> offsets(round_blocks + 1);
    for (size_t round_begin = 0; round_begin < points; round_begin += round_blocks * block_points) {
      const size_t blocks =
          std::min(round_blocks, (points - round_begin + block_points - 1) / block_points);
#pragma omp parallel for schedule(dynamic, 1)
      for (long long b = 0; b < (long long)blocks; ++b) {
        const size_t begin = round_begin + size_t(b) * block_points;
        const size_t end = std::min(points, begin + block_points);
        char* start = buffers[size_t(b)].data();
        char* w = start;
        for (size_t p = begin; p < end; ++p) w = writePoint(p, w);
        lengths[size_t(b)] = size_t(w - start);
      }
      // The copies go out in parallel too: they are a pass over the whole
      // text, and the first touch of each page of the output costs as much.
      offsets[0] = pos;
      for (size_t b = 0; b < blocks; ++b) offsets[b + 1] = offsets[b] + lengths[b];
      reserve(offsets[blocks]);
      char* const text = out.data();
#pragma omp parallel for schedule(dynamic, 1)
      for (long long b = 0; b < (long long)blocks; ++b)
        std::memcpy(text + offsets[size_t(b)], buffers[size_t(b)].data(), lengths[size_t(b)]);
      pos = offsets[blocks];
    }
  } else {
    for (size_t p = 0; p < points; ++p) {
      reserve(pos + point_bound);
      pos = size_t(writePoint(p, out.data() + pos) - out.data());
    }
  }
  out.resize(int(pos));
  return out;
}
