#include "libraries/sparameters/touchstone_writer.h"

#include "libraries/support/errors.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <future>
#include <memory>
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

// Numbers each formatting thread must have before one more is worth waking
// (about 0.3 ms of formatting): a thread sleeps between regions, and waking it
// costs as much as formatting a few hundred numbers; a thread of a busy
// machine may start late, which its share must outweigh. Below two threads'
// worth a file is formatted on the calling thread alone.
constexpr size_t kNumbersPerThread = size_t(1) << 13;
// Most text of one block of points that one thread formats at a time.
constexpr size_t kBlockChars = size_t(256) << 10;
// Blocks per thread in a round: enough for the dynamic schedule to even out
// threads that are slowed by other work on the machine.
constexpr size_t kBlocksPerThread = 4;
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

void appendTouchstoneCommentLine(PelzoParameterMatrix& matrix, const std::string& text) {
  std::string line = "! " + text;
  std::replace_if(
      line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  std::string comment = matrix.getComment();
  if (!comment.empty())
    comment += '\n';
  matrix.setComment(comment + line);
}

namespace {

// The comment, port definition and option lines with the blank line after them.
QByteArray touchstoneHeader(const PelzoParameterMatrix& matrix) {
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

  return out;
}

// The formatted text of one parallel round: one buffer per block, left uninitialised (the
// formatting writes every byte that is read), and the length each block used.
struct TextBlocks {
  void make(size_t count, size_t capacity) {
    data.clear();
    for (size_t b = 0; b < count; ++b) data.emplace_back(new char[capacity]);
    lengths.assign(count, 0);
    this->capacity = capacity;
  }
  std::vector<std::unique_ptr<char[]>> data;
  std::vector<size_t> lengths;
  size_t capacity = 0;
};

// The network data of every point after the header, written through `output`: the in-memory
// text appends to a byte array, a save hands the pieces to a file as they are formatted.
// Output offers begin(header, bound) with the upper bound of the text to come, serialPoint(
// bound) giving room for one point's text and used(end) after it, and round(blocks, count,
// threads, last) for the first `count` blocks of one parallel round, in order, formatted on
// `threads` threads; `last` marks the round that ends the text.
template <class Output>
void writeTouchstoneData(const PelzoParameterMatrix& matrix, Output& output) {
  const pelzo_int32 num_ports = matrix.getNumPorts();
  const size_t n = size_t(std::max(num_ports, 0));
  const size_t block = n * n;
  const std::vector<double>& freq = matrix.getFreq();
  const std::vector<double>& first = matrix.getFirstValues();
  const std::vector<double>& second = matrix.getSecondValues();
  // Write only points whose values are all present.
  size_t points = freq.size();
  if (block > 0)
    points = std::min({points, first.size() / block, second.size() / block});
  if (points == 0) {
    output.begin(0);
    return;
  }

  // Upper bound of one point's text: every number at its longest with its
  // blank, plus one line feed per line.
  const size_t point_bound = (1 + 2 * block) * (kMaxNumberChars + 1) + block + 2;
  output.begin(points * point_bound);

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

  // Threads in proportion to the numbers to write: a mid-sized file on every thread of a
  // large machine spends more on waking them and on their buffers than it gains.
  const size_t numbers = points * (1 + 2 * block);
  const size_t threads =
      std::min(size_t(std::max(omp_get_max_threads(), 1)), numbers / kNumbersPerThread);
  if (threads > 1 && point_bound <= kParallelPointChars) {
    // Points do not depend on each other, and formatting their numbers is
    // most of the work: each round formats a few blocks of points per thread,
    // each into a buffer of its own, and appends them in order. The text is
    // the one the serial loop writes; the extra memory is one round's text.
    // Blocks are cut so that a file of a round or less still gives every
    // thread its share.
    const size_t round_blocks = threads * kBlocksPerThread;
    const size_t block_points = std::max<size_t>(
        1, std::min(kBlockChars / point_bound, (points + round_blocks - 1) / round_blocks));
    const size_t all_blocks = (points + block_points - 1) / block_points;
    TextBlocks blocks;
    blocks.make(std::min(round_blocks, all_blocks), block_points * point_bound);
    for (size_t round_begin = 0; round_begin < points; round_begin += round_blocks * block_points) {
      const size_t count =
          std::min(round_blocks, (points - round_begin + block_points - 1) / block_points);
#pragma omp parallel for num_threads(int(threads)) schedule(dynamic, 1)
      for (long long b = 0; b < (long long)count; ++b) {
        const size_t begin = round_begin + size_t(b) * block_points;
        const size_t end = std::min(points, begin + block_points);
        char* start = blocks.data[size_t(b)].get();
        char* w = start;
        for (size_t p = begin; p < end; ++p) w = writePoint(p, w);
        blocks.lengths[size_t(b)] = size_t(w - start);
      }
      const bool last = round_begin + round_blocks * block_points >= points;
      output.round(blocks, count, threads, last);
    }
  } else {
    for (size_t p = 0; p < points; ++p) output.used(writePoint(p, output.serialPoint(point_bound)));
  }
  output.end();
}

// The whole text in one byte array.
class ByteArrayOutput {
 public:
  explicit ByteArrayOutput(QByteArray header) : out_(std::move(header)) {}

  void begin(size_t bound) {
    pos_ = size_t(out_.size());
    reserve(std::min(pos_ + bound, kLimit));
  }
  char* serialPoint(size_t bound) {
    reserve(pos_ + bound);
    return out_.data() + pos_;
  }
  void used(char* end) { pos_ = size_t(end - out_.data()); }
  void round(const TextBlocks& blocks, size_t count, size_t threads, bool) {
    std::vector<size_t> offsets(count + 1);
    offsets[0] = pos_;
    for (size_t b = 0; b < count; ++b) offsets[b + 1] = offsets[b] + blocks.lengths[b];
    reserve(offsets[count]);
    char* const text = out_.data();
    // The copies of a large round go out in parallel too: they are a pass over the whole
    // text, and the first touch of each page of the output costs as much.
    const bool parallel = offsets[count] - offsets[0] >= kParallelCopyChars;
#pragma omp parallel for num_threads(int(threads)) schedule(dynamic, 1) if (parallel)
    for (long long b = 0; b < (long long)count; ++b)
      std::memcpy(text + offsets[size_t(b)], blocks.data[size_t(b)].get(),
                  blocks.lengths[size_t(b)]);
    pos_ = offsets[count];
  }
  void end() {
    out_.resize(int(pos_));
  }
  QByteArray take() {
    return std::move(out_);
  }

 private:
  // Below this much text a round is copied on the calling thread.
  static constexpr size_t kParallelCopyChars = size_t(4) << 20;
  // A byte array holds a little less than 2 GiB.
  static constexpr size_t kLimit = size_t(INT_MAX) - 4096;
  void reserve(size_t needed) {
    if (needed <= size_t(out_.size()))
      return;
    if (needed > kLimit) {
      PELZO_THROW_RUNTIME_ERROR("The Touchstone text of this matrix is too large.");
    }
    out_.resize(int(std::min(std::max(needed, size_t(out_.size()) * 2), kLimit)));
  }

  QByteArray out_;
  size_t pos_ = 0;
};

// The text handed to a sink piece by piece. A round's blocks go to the sink on a thread of
// their own while the next round is formatted, so writing a file overlaps the formatting;
// two sets of buffers take turns.
class SinkOutput {
 public:
  explicit SinkOutput(const TouchstoneSink& sink) : sink_(sink) {}
  ~SinkOutput() {
    if (pending_.valid())
      pending_.wait();
  }

  void begin(size_t) {}
  char* serialPoint(size_t bound) {
    if (serial_.size() - serial_used_ < bound) {
      flushSerial();
      if (serial_.size() < bound)
        serial_.resize(std::max(bound, kSerialChars));
    }
    return serial_.data() + serial_used_;
  }
  void used(char* end) { serial_used_ = size_t(end - serial_.data()); }
  void round(TextBlocks& blocks, size_t count, size_t, bool last) {
    if (pending_.valid())
      pending_.get();
    if (last) {
      // Nothing is formatted after the last round: it goes out on this thread, and a file of
      // one round never needs a second set of buffers.
      for (size_t b = 0; b < count; ++b) sink_(blocks.data[b].get(), blocks.lengths[b]);
      return;
    }
    // The formatted round moves to the writer; its other set comes back for the next round.
    std::swap(spare_, blocks);
    if (blocks.data.size() != spare_.data.size())
      blocks.make(spare_.data.size(), spare_.capacity);
    pending_ = std::async(std::launch::async, [this, count] {
      for (size_t b = 0; b < count; ++b) sink_(spare_.data[b].get(), spare_.lengths[b]);
    });
  }
  void end() {
    if (pending_.valid())
      pending_.get();
    flushSerial();
  }

 private:
  static constexpr size_t kSerialChars = size_t(1) << 20;
  void flushSerial() {
    if (serial_used_ > 0)
      sink_(serial_.data(), serial_used_);
    serial_used_ = 0;
  }

  const TouchstoneSink& sink_;
  std::vector<char> serial_;
  size_t serial_used_ = 0;
  TextBlocks spare_;
  std::future<void> pending_;
};

}  // namespace

QByteArray writeTouchstone(const PelzoParameterMatrix& matrix) {
  ByteArrayOutput output(touchstoneHeader(matrix));
  writeTouchstoneData(matrix, output);
  return output.take();
}

void writeTouchstone(const PelzoParameterMatrix& matrix, const TouchstoneSink& sink) {
  const QByteArray header = touchstoneHeader(matrix);
  if (!header.isEmpty())
    sink(header.constData(), size_t(header.size()));
  SinkOutput output(sink);
  writeTouchstoneData(matrix, output);
}
