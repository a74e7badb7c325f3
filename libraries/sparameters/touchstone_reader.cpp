#include "libraries/sparameters/touchstone_reader.h"

#include "libraries/sparameters/parallel_loop_p.h"
#include "libraries/sparameters/touchstone_number_lexer.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <thread>
#include <utility>

#include <omp.h>

namespace {

using namespace TouchstoneLexer;

const char kPrefix[] = "Touchstone parser: ";

void report(int level, const std::string& text) {
  const std::string message = kPrefix + text;
  if (errorReportHook != nullptr)
    errorReportHook(level, message.c_str(), nullptr, nullptr, -1);
}

void warn(const std::string& text) {
  report(DebugLevel::Warn, text);
}

std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  out += text;
  out += '"';
  return out;
}

char upper(char c) {
  return char(std::toupper(static_cast<unsigned char>(c)));
}

// Hand-written matcher of the port definition comment form
//   !\s*[SYZ]([0-9]+(_[0-9]+)?)\s*=\s*[SYZ]([DCS][DCS])([0-9]+(_[0-9]+)?)
// against the whole line, case-insensitively. It runs in one linear pass, so a
// long comment line costs no stack. The parameter letters H, G, T and A are
// accepted beside S, Y and Z: the writer names the elements of a mixed-mode
// matrix of any type with its own letter, and those comments must read back
// as the port definitions they are.
bool matchPortDefinition(std::string_view line, std::string_view& se_pair, char& mode1, char& mode2,
                         std::string_view& mm_pair) {
  size_t i = 0;
  const size_t n = line.size();
  auto isDigit = [&](size_t k) { return k < n && line[k] >= '0' && line[k] <= '9'; };
  auto skipSpace = [&]() {
    while (i < n && isCSpace(line[i])) ++i;
  };
  auto parameterLetter = [&]() {
    if (i >= n)
      return false;
    const char c = upper(line[i]);
    if (std::strchr("SYZHGTA", c) == nullptr || c == '\0')
      return false;
    ++i;
    return true;
  };
  auto indexPair = [&](std::string_view& out) {
    const size_t begin = i;
    if (!isDigit(i))
      return false;
    while (isDigit(i)) ++i;
    if (i < n && line[i] == '_' && isDigit(i + 1)) {
      ++i;
      while (isDigit(i)) ++i;
    }
    out = line.substr(begin, i - begin);
    return true;
  };
  auto modeLetter = [&](char& out) {
    if (i >= n)
      return false;
    const char c = upper(line[i]);
    if (c != 'D' && c != 'C' && c != 'S')
      return false;
    out = c;
    ++i;
    return true;
  };

  if (n == 0 || line[0] != '!')
    return false;
  i = 1;
  skipSpace();
  if (!parameterLetter() || !indexPair(se_pair))
    return false;
  skipSpace();
  if (i >= n || line[i] != '=')
    return false;
  ++i;
  skipSpace();
  if (!parameterLetter() || !modeLetter(mode1) || !modeLetter(mode2))
    return false;
  if (!indexPair(mm_pair))
    return false;
  return i == n;
}

CdsType cdsCode(char letter) {
  switch (letter) {
    case 'D':
      return CdsDifferential;
    case 'C':
      return CdsCommon;
    default:
      return CdsSingle;
  }
}

enum class LineKind { Blank, Comment, Keyword, Option, Data };

struct ClassifiedLine {
  LineKind kind;
  // Trimmed; a comment keeps its text, any other line loses its trailing comment.
  std::string_view line;
};

ClassifiedLine classifyLine(std::string_view raw) {
  std::string_view line = trimmed(raw);
  if (line.empty())
    return {LineKind::Blank, line};
  if (line[0] == '!')
    return {LineKind::Comment, line};
  const size_t bang = line.find('!');
  if (bang != std::string_view::npos)
    line = line.substr(0, bang);
  if (line[0] == '[')
    return {LineKind::Keyword, line};
  if (line[0] == '#')
    return {LineKind::Option, line};
  return {LineKind::Data, line};
}

// End of the line starting at `pos`: its line feed, or the end of the text.
size_t lineEndAt(std::string_view text, size_t pos) {
  const void* found = std::memchr(text.data() + pos, '\n', text.size() - pos);
  return found != nullptr ? size_t(static_cast<const char*>(found) - text.data()) : text.size();
}

// Files below this size are read on the calling thread alone: scanning ahead
// would cost more than it saves.
constexpr size_t kScanAheadBytes = size_t(1) << 20;
// Text scanned ahead at a time, which bounds the numbers held in advance.
constexpr size_t kScanAheadStretch = size_t(16) << 20;
// The first stretch, scanned while the reader waits: short, so that the
// reader soon walks lines while the next stretch is scanned beside it.
constexpr size_t kFirstStretch = size_t(2) << 20;
// Smallest piece of a stretch that one thread scans.
constexpr size_t kScanAheadPiece = size_t(64) << 10;
// Text each scanning thread must have before one more is worth waking (about
// a millisecond of scanning).
constexpr size_t kScanBytesPerThread = size_t(256) << 10;

// The numbers of one data line, scanned ahead.
struct LineNumbers {
  const double* values = nullptr;
  size_t count = 0;
  BrokenNumber broken;  // the first that does not read whole
};

// Scanning the numbers of a file's data lines is most of the reading, and one
// line's numbers do not depend on any other line. So a stretch of text is cut
// into pieces at line ends, every thread scans whole pieces, and the reader
// then takes the lines' numbers in text order, with its record logic, checks
// and messages unchanged. The pieces classify lines exactly as the reader
// does, so the k-th data line the reader meets is the k-th one scanned.
class DataLineScan {
 public:
  // Scans the data lines of text[begin, end) on the calling thread's OpenMP
  // threads; begin and end are line boundaries.
  void scan(std::string_view text, size_t begin, size_t end) {
    // Threads in proportion to the text: on a busy machine every thread woken is one more
    // that the stretch may wait for.
    const size_t threads = std::clamp<size_t>((end - begin) / kScanBytesPerThread, 1,
                                              size_t(std::max(omp_get_max_threads(), 1)));
    const size_t wanted = std::max<size_t>(
        1, std::min(threads * 4, (end - begin + kScanAheadPiece - 1) / kScanAheadPiece));
    if (pieces_.size() < wanted)
      pieces_.resize(wanted);
    bounds_.assign(1, begin);
    for (size_t k = 1; k < wanted; ++k) {
      size_t cut = begin + (end - begin) / wanted * k;
      cut = std::max(cut, bounds_.back());
      cut = cut < end ? std::min(lineEndAt(text, cut) + 1, end) : end;
      bounds_.push_back(cut);
    }
    bounds_.push_back(end);
    used_ = wanted;
    piece_ = 0;
    line_ = 0;
    offset_ = 0;
    broken_ = 0;
    SParametersParallel::firstFailure(
        (long long)used_, threads > 1, 1, [] { return 0; },
        [&](long long k, int&) {
          Piece& piece = pieces_[size_t(k)];
          piece.counts.clear();
          piece.numbers.clear();
          piece.broken.clear();
          const size_t piece_end = bounds_[size_t(k) + 1];
          size_t pos = bounds_[size_t(k)];
          while (pos < piece_end) {
            const size_t line_end = std::min(lineEndAt(text, pos), piece_end);
            const ClassifiedLine line = classifyLine(text.substr(pos, line_end - pos));
            if (line.kind == LineKind::Data) {
              BrokenNumber broken;
              piece.counts.push_back(uint32_t(appendNumbers(line.line, piece.numbers, broken)));
              if (broken.at != nullptr)
                piece.broken.push_back({piece.counts.size() - 1, broken});
            }
            pos = line_end + 1;
          }
          return true;
        },
        int(threads));
  }

  // The numbers of the next data line of the stretch.
  LineNumbers next() {
    while (piece_ < used_ && line_ >= pieces_[piece_].counts.size()) {
      ++piece_;
      line_ = 0;
      offset_ = 0;
      broken_ = 0;
    }
    if (piece_ >= used_)
      return {};
    const Piece& piece = pieces_[piece_];
    LineNumbers numbers{piece.numbers.data() + offset_, piece.counts[line_], {}};
    if (broken_ < piece.broken.size() && piece.broken[broken_].line == line_)
      numbers.broken = piece.broken[broken_++].number;
    offset_ += numbers.count;
    ++line_;
    return numbers;
  }

 private:
  struct BrokenLine {
    size_t line;  // index among the piece's data lines
    BrokenNumber number;
  };
  struct Piece {
    std::vector<uint32_t> counts;    // per data line
    std::vector<double> numbers;     // of all its data lines, in order
    std::vector<BrokenLine> broken;  // the few lines with a number that does not read whole
  };
  std::vector<Piece> pieces_;  // kept between stretches for their capacity
  std::vector<size_t> bounds_;
  size_t used_ = 0;
  size_t piece_ = 0;
  size_t line_ = 0;
  size_t offset_ = 0;
  size_t broken_ = 0;  // next entry of the current piece's broken lines
};

// Keeps the reader and the scan of the numbers working at the same time: while
// the reader walks the lines of one stretch (its record logic is serial), a
// helper thread scans the next stretch on the other OpenMP threads. Only the
// first, short stretch is scanned while the reader waits.
class NextStretchScan {
 public:
  NextStretchScan(std::string_view text, int threads) : text_(text), threads_(threads) {}
  ~NextStretchScan() { join(); }
  NextStretchScan(const NextStretchScan&) = delete;
  NextStretchScan& operator=(const NextStretchScan&) = delete;

  // Called when the reader reaches `pos`, the end of the current stretch (or
  // the first data of the file): makes the next stretch current and starts
  // scanning the one after it. Returns the end of the now current stretch.
  size_t advance(size_t pos) {
    if (helper_.joinable()) {
      join();
      if (error_)
        std::rethrow_exception(std::exchange(error_, nullptr));
      current_ ^= 1;
    } else {
      ahead_end_ = stretchEnd(pos, kFirstStretch);
      scans_[current_].scan(text_, pos, ahead_end_);
    }
    const size_t current_end = ahead_end_;
    if (current_end < text_.size()) {
      ahead_end_ = stretchEnd(current_end, kScanAheadStretch);
      DataLineScan* next = &scans_[current_ ^ 1];
      // The reader keeps one core busy; the scan takes the others.
      const int scanners = std::max(threads_ - 1, 1);
      helper_ = std::thread([this, next, scanners, begin = current_end, end = ahead_end_] {
        try {
          omp_set_num_threads(scanners);
          next->scan(text_, begin, end);
        } catch (...) {
          error_ = std::current_exception();
        }
      });
    }
    return current_end;
  }

  DataLineScan& current() { return scans_[current_]; }

 private:
  size_t stretchEnd(size_t from, size_t bytes) const {
    const size_t size = text_.size();
    const size_t end = std::min(size, from + bytes);
    return end < size ? std::min(lineEndAt(text_, end) + 1, size) : size;
  }

  void join() {
    if (helper_.joinable())
      helper_.join();
  }

  std::string_view text_;
  int threads_ = 1;
  DataLineScan scans_[2];
  int current_ = 0;
  size_t ahead_end_ = 0;
  std::thread helper_;
  std::exception_ptr error_;
};

enum class MatrixFormat { Full, Lower, Upper };

class TouchstoneReader {
 public:
  TouchstoneReader(TouchstoneData& data, std::string_view text) : data_(data), text_(text) {}

  TouchstoneResult read();

 private:
  struct Refusal {
    TouchstoneResult code;
  };

  [[noreturn]] void refuse(const std::string& text,
                           TouchstoneResult code = TouchstoneResult::InvalidData) {
    data_.error_message_ = kPrefix + text;
    report(DebugLevel::Error, text);
    throw Refusal{code};
  }

  void setPortCount(int32_t count, const char* source);
  size_t pairsPerRecord() const;
  size_t recordLength() const { return 2 * pairsPerRecord() + 1; }
  void startNetworkData(size_t line_begin);
  void dropIncompleteRecord();
  void handleComment(std::string_view line);
  void handleKeyword(std::string_view line, size_t line_end);
  // One handler per keyword: the trimmed text after "]" and the end of its line.
  void onVersion(std::string_view value, size_t line_end);
  void onNumberOfPorts(std::string_view value, size_t line_end);
  void onTwoPortDataOrder(std::string_view value, size_t line_end);
  void onNumberOfFrequencies(std::string_view value, size_t line_end);
  void onNumberOfNoiseFrequencies(std::string_view value, size_t line_end);
  void onReference(std::string_view value, size_t line_end);
  void onMatrixFormat(std::string_view value, size_t line_end);
  void onMixedModeOrder(std::string_view value, size_t line_end);
  void onBeginInformation(std::string_view value, size_t line_end);
  void onEndInformation(std::string_view value, size_t line_end);
  void onNetworkData(std::string_view value, size_t line_end);
  void onNoiseData(std::string_view value, size_t line_end);
  void onEnd(std::string_view value, size_t line_end);
  // `ahead` holds the line's numbers when they were scanned ahead, else null.
  void handleDataLine(std::string_view line, size_t line_begin, size_t line_end,
                      const LineNumbers* ahead);
  void handleUnscannedLine(std::string_view line, const LineNumbers* ahead);
  // scanNumbers into buffer_[d, size) and hasNumbersBeyond, from the numbers
  // scanned ahead when there are any.
  // A number of the record that does not read whole ends the read, naming it.
  size_t fillBuffer(std::string_view line, const LineNumbers* ahead, size_t d);
  [[noreturn]] void refuseBrokenNumber(const char* at);
  static bool numbersBeyond(std::string_view line, const LineNumbers* ahead, size_t count);
  void storeRecord(size_t record_end);
  // 1-based number of the line starting at `offset`.
  size_t lineNumberAt(size_t offset) const;
  void warnOfExtraNumbers(std::string_view line, const LineNumbers* ahead, size_t used);
  void addReferenceText(std::string_view text);
  void finishReference();
  void finish();
  void readLines();

  TouchstoneData& data_;
  std::string_view text_;

  bool option_seen_ = false;
  bool network_on_ = false;
  bool noise_on_ = false;
  bool record_incomplete_ = false;
  bool reference_pending_ = false;
  bool mixed_mode_order_pending_ = false;
  bool information_on_ = false;
  bool end_seen_ = false;
  bool order_12_21_ = false;
  bool extra_numbers_warned_ = false;
  MatrixFormat keyword_format_ = MatrixFormat::Full;  // from the keyword
  MatrixFormat data_format_ = MatrixFormat::Full;     // of the network data being read
  std::vector<double> buffer_;
  size_t filled_ = 0;  // values in buffer_ of the record being read
  size_t record_begin_ = 0;
  uint64_t frequency_hint_ = 0;
  bool frequency_count_given_ = false;
  bool reserved_ = false;
  std::vector<double> reference_values_;
};

void TouchstoneReader::setPortCount(int32_t count, const char* source) {
  if (count < 1 || count > kTouchstoneMaxPorts) {
    refuse(std::string("Port count ") + quoted(std::to_string(count)) + " " + source +
           " is out of range, expected 1 to " + std::to_string(kTouchstoneMaxPorts) + ".");
  }
  if (!data_.freq_.empty() && count != data_.num_ports_) {
    refuse("[number of ports] encountered after network data of " +
           std::to_string(data_.num_ports_) + " ports.");
  }
  data_.num_ports_ = count;
}

size_t TouchstoneReader::pairsPerRecord() const {
  const size_t n = size_t(std::max(data_.num_ports_, 0));
  return data_format_ == MatrixFormat::Full ? n * n : n * (n + 1) / 2;
}

void TouchstoneReader::startNetworkData(size_t line_begin) {
  network_on_ = true;
  noise_on_ = false;
  record_incomplete_ = false;
  filled_ = 0;
  if (data_.freq_.empty())
    data_format_ = keyword_format_;
  const size_t length = recordLength();
  // One record of L numbers needs at least 2L - 1 characters; refuse a port
  // count whose first record could not stand in the rest of the file before
  // sizing anything by it. Once a record has been stored the count has
  // proven itself (a 1.x file restarts its network data after every keyword).
  const size_t remaining = text_.size() - std::min(line_begin, text_.size());
  if (data_.freq_.empty() && length > 1 && 2 * length - 1 > remaining) {
    refuse("Network data of " + std::to_string(data_.num_ports_) +
           " ports cannot fit the rest of the file.");
  }
  buffer_.assign(length, 0.0);
}

void TouchstoneReader::dropIncompleteRecord() {
  if (network_on_ && record_incomplete_ && filled_ > 0) {
    warn("Incomplete network data record of " + std::to_string(filled_) + " of " +
         std::to_string(buffer_.size()) + " values at line " +
         std::to_string(lineNumberAt(record_begin_)) + " dropped.");
  }
  record_incomplete_ = false;
  filled_ = 0;
}

void TouchstoneReader::handleComment(std::string_view line) {
  PortDefinitionMapping mapping;
  bool malformed = false;
  if (!parsePortDefinitionComment(line, mapping, malformed)) {
    if (!data_.comment_text_.empty())
      data_.comment_text_ += '\n';
    data_.comment_text_ += line;
  } else if (malformed) {
    warn("Cannot parse hybrid mapping specification line: " + quoted(line) + ", ignoring.");
  } else {
    data_.port_definition_mappings_.push_back(mapping);
  }
}

void TouchstoneReader::addReferenceText(std::string_view text) {
  std::string& stored = data_.keyword_texts_[KeywordReference];
  if (!stored.empty())
    stored += '\n';
  stored += text;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
    if (j > i) {
      const std::string_view token = text.substr(i, j - i);
      double value = 0.0;
      if (!readCompleteDouble(token, value) || !std::isfinite(value) || value <= 0.0) {
        refuse("[reference] encountered with invalid value " + quoted(token) + ".");
      }
      reference_values_.push_back(value);
    }
    i = j;
  }
  const size_t wanted = size_t(std::max(data_.num_ports_, 1));
  if (reference_values_.size() >= wanted)
    finishReference();
}

void TouchstoneReader::finishReference() {
  if (!reference_pending_)
    return;
  reference_pending_ = false;
  if (reference_values_.empty())
    refuse("[reference] encountered without a value.");
  for (const double value : reference_values_) {
    if (value != reference_values_.front()) {
      refuse("[reference] gives different impedances per port, which is not supported.");
    }
  }
  data_.ref_impedance_value_ = reference_values_.front();
  data_.ref_impedance_unit_ = Ohm;
}

void TouchstoneReader::handleKeyword(std::string_view line, size_t line_end) {
  noise_on_ = false;
  const size_t close = line.find(']');
  const std::string_view name =
      line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
  const std::string keyword = toLowerCopy(name);
  const std::string_view value =
      close == std::string_view::npos ? trimmed(line) : trimmed(line.substr(close + 1));

  if (keyword == "version") {
    onVersion(value, line_end);
    return;
  }
  if (data_.version_ != 20) {
    warn("An attribute encountered inside version " + quoted(std::to_string(data_.version_)) +
         " file, ignoring.");
    return;
  }
  // A block of reference values ends at the next keyword.
  finishReference();

  using Handler = void (TouchstoneReader::*)(std::string_view value, size_t line_end);
  struct Keyword {
    std::string_view name;  // lower case
    Handler handler;
  };
  static constexpr Keyword kKeywords[] = {
      {"number of ports", &TouchstoneReader::onNumberOfPorts},
      {"two-port data order", &TouchstoneReader::onTwoPortDataOrder},
      {"number of frequencies", &TouchstoneReader::onNumberOfFrequencies},
      {"number of noise frequencies", &TouchstoneReader::onNumberOfNoiseFrequencies},
      {"reference", &TouchstoneReader::onReference},
      {"matrix format", &TouchstoneReader::onMatrixFormat},
      {"mixed-mode order", &TouchstoneReader::onMixedModeOrder},
      {"begin information", &TouchstoneReader::onBeginInformation},
      {"end information", &TouchstoneReader::onEndInformation},
      {"network data", &TouchstoneReader::onNetworkData},
      {"noise data", &TouchstoneReader::onNoiseData},
      {"end", &TouchstoneReader::onEnd},
  };
  for (const Keyword& entry : kKeywords) {
    if (entry.name == keyword) {
      (this->*entry.handler)(value, line_end);
      return;
    }
  }
  warn("Unknown attribute [" + std::string(name) + "] encountered, ignoring.");
}

void TouchstoneReader::onVersion(std::string_view value, size_t) {
  // 2.1 only adds keywords this reader reports as unknown; its data reads like 2.0.
  if (value == "2.0" || value == "2.1") {
    data_.version_ = 20;
    return;
  }
  refuse("Unknown file version " + quoted(value) + " encountered.",
         TouchstoneResult::UnknownVersion);
}

void TouchstoneReader::onNumberOfPorts(std::string_view value, size_t line_end) {
  int32_t count = 0;
  size_t consumed = 0;
  if (!readInt32(value, count, consumed)) {
    warn("[number of ports] encountered with invalid value: " + quoted(value) + ", ignoring.");
    return;
  }
  setPortCount(count, "of [number of ports]");
  if (network_on_) {
    // A record begun with the old count cannot be completed with the new one.
    // Restarting the section also bounds the new record by the text left.
    dropIncompleteRecord();
    startNetworkData(line_end);
  }
}

void TouchstoneReader::onTwoPortDataOrder(std::string_view value, size_t) {
  if (data_.num_ports_ != 2) {
    warn("[two-port data order] encountered with " + quoted(std::to_string(data_.num_ports_)) +
         " ports, ignoring.");
    return;
  }
  data_.keyword_texts_[KeywordTwoPortDataOrder] = std::string(value);
  if (value == "12_21") {
    order_12_21_ = true;
  } else if (value == "21_12") {
    order_12_21_ = false;
  } else {
    warn("[two-port data order] encountered with invalid value " + quoted(value) + ", ignoring.");
  }
}

void TouchstoneReader::onNumberOfFrequencies(std::string_view value, size_t) {
  uint64_t count = 0;
  if (!readUInt64(value, count)) {
    warn("[number of frequencies] encountered with invalid value " + quoted(value) + ", ignoring.");
    return;
  }
  frequency_hint_ = count;
  frequency_count_given_ = true;
}

void TouchstoneReader::onNumberOfNoiseFrequencies(std::string_view value, size_t line_end) {
  uint64_t count = 0;
  if (!readUInt64(value, count)) {
    warn("[number of noise frequencies] encountered with invalid value " + quoted(value) +
         ", ignoring.");
    return;
  }
  // A noise row takes at least ten characters; reserve no more than fit.
  const uint64_t fit = (text_.size() - std::min(line_end, text_.size())) / 10 + 1;
  data_.noise_rows_.reserve(size_t(std::min(count, fit)));
}

void TouchstoneReader::onReference(std::string_view value, size_t) {
  data_.keyword_texts_[KeywordReference].clear();
  reference_values_.clear();
  reference_pending_ = true;
  if (!value.empty())
    addReferenceText(value);
}

void TouchstoneReader::onMatrixFormat(std::string_view value, size_t) {
  data_.keyword_texts_[KeywordMatrixFormat] = std::string(value);
  const std::string lower = toLowerCopy(value);
  if (lower == "full") {
    keyword_format_ = MatrixFormat::Full;
  } else if (lower == "lower") {
    keyword_format_ = MatrixFormat::Lower;
  } else if (lower == "upper") {
    keyword_format_ = MatrixFormat::Upper;
  } else {
    keyword_format_ = MatrixFormat::Full;
    warn("[matrix format] " + quoted(value) + " encountered but unsupported, ignoring.");
  }
}

void TouchstoneReader::onMixedModeOrder(std::string_view value, size_t) {
  warn("[mixed-mode order] encountered but unsupported, ignoring.");
  if (value.empty()) {
    mixed_mode_order_pending_ = true;
  } else {
    data_.keyword_texts_[KeywordMixedModeOrder] = std::string(value);
  }
}

void TouchstoneReader::onBeginInformation(std::string_view value, size_t) {
  const std::string lower = toLowerCopy(value);
  const std::string_view tail = "[end information]";
  if (lower.size() >= tail.size() &&
      std::string_view(lower).substr(lower.size() - tail.size()) == tail) {
    data_.keyword_texts_[KeywordInformation] = std::string(value.substr(0, value.rfind('[')));
    information_on_ = false;
  } else {
    data_.keyword_texts_[KeywordInformation] = std::string(value);
    information_on_ = true;
  }
}

void TouchstoneReader::onEndInformation(std::string_view, size_t) {
  information_on_ = false;
}

void TouchstoneReader::onNetworkData(std::string_view, size_t line_end) {
  startNetworkData(line_end);
}

void TouchstoneReader::onNoiseData(std::string_view, size_t) {
  dropIncompleteRecord();
  network_on_ = false;
  noise_on_ = true;
  buffer_.assign(5, 0.0);
  filled_ = 0;
}

void TouchstoneReader::onEnd(std::string_view, size_t) {
  end_seen_ = true;
}

size_t TouchstoneReader::lineNumberAt(size_t offset) const {
  const size_t end = std::min(offset, text_.size());
  return size_t(std::count(text_.begin(), text_.begin() + end, '\n')) + 1;
}

size_t TouchstoneReader::fillBuffer(std::string_view line, const LineNumbers* ahead, size_t d) {
  if (ahead == nullptr) {
    const char* broken = nullptr;
    d = scanNumbers(line, buffer_.data(), d, buffer_.size(), &broken);
    if (broken != nullptr)
      refuseBrokenNumber(broken);
    return d;
  }
  if (d >= buffer_.size())
    return d;
  const size_t take = std::min(ahead->count, buffer_.size() - d);
  if (ahead->broken.index < take)
    refuseBrokenNumber(ahead->broken.at);
  std::copy_n(ahead->values, take, buffer_.data() + d);
  return d + take;
}

void TouchstoneReader::refuseBrokenNumber(const char* at) {
  // Only a number that would be stored is refused: one on a line the record
  // does not need is dropped with the rest of that line.
  const size_t begin = size_t(at - text_.data());
  size_t end = begin;
  while (end < text_.size() && end - begin < 40 && !isCSpace(text_[end]) && text_[end] != '!')
    ++end;
  refuse("The number " + quoted(text_.substr(begin, end - begin)) + " at line " +
         std::to_string(lineNumberAt(begin)) +
         " does not read whole: the file is cut short inside it, or the number is damaged.");
}

bool TouchstoneReader::numbersBeyond(std::string_view line, const LineNumbers* ahead,
                                     size_t count) {
  return ahead != nullptr ? ahead->count > count : hasNumbersBeyond(line, count);
}

void TouchstoneReader::warnOfExtraNumbers(std::string_view line, const LineNumbers* ahead,
                                          size_t used) {
  // Once per file: a file of the wrong port count would repeat it per line.
  if (extra_numbers_warned_ || !numbersBeyond(line, ahead, used))
    return;
  extra_numbers_warned_ = true;
  warn("Line " + std::to_string(lineNumberAt(size_t(line.data() - text_.data()))) +
       " holds more numbers than its record needs, ignoring the rest.");
}

void TouchstoneReader::storeRecord(size_t record_end) {
  const double frequency = buffer_[0];
  // Negative, NaN and infinite points, and points that do not rise, make no
  // frequency axis; they would only fail later, at save.
  if (!(frequency >= 0.0) || !std::isfinite(frequency)) {
    refuse("Invalid frequency " + quoted(std::to_string(frequency)) + " at line " +
           std::to_string(lineNumberAt(record_begin_)) + ".");
  }
  if (!data_.freq_.empty() && !(data_.freq_.back() < frequency)) {
    refuse("Frequency at line " + std::to_string(lineNumberAt(record_begin_)) +
           " does not rise above the previous one.");
  }
  const size_t n = size_t(data_.num_ports_);
  const size_t block = n * n;
  if (!reserved_) {
    reserved_ = true;
    // Reserve from the announced point count, or estimate it from the size
    // of this first record; neither may exceed what the text can hold.
    const size_t record_bytes = std::max<size_t>(record_end - record_begin_, 1);
    const uint64_t fit = text_.size() / record_bytes + 1;
    const uint64_t min_fit = text_.size() / (2 * buffer_.size() - 1) + 1;
    const uint64_t points =
        frequency_hint_ > 0 ? std::min(frequency_hint_, min_fit) : std::min(fit + fit / 8, min_fit);
    if (block > 0) {
      data_.first_.reserve(size_t(points) * block);
      data_.second_.reserve(size_t(points) * block);
    }
    data_.freq_.reserve(size_t(points));
  }
  data_.freq_.push_back(buffer_[0]);
  if (data_format_ == MatrixFormat::Full) {
    const size_t length = buffer_.size();
    for (size_t k = 1; k + 1 < length; k += 2) {
      data_.first_.push_back(buffer_[k]);
      data_.second_.push_back(buffer_[k + 1]);
    }
    return;
  }
  // Lower and upper triangles: place each pair and mirror it.
  const size_t base = data_.first_.size();
  data_.first_.resize(base + block);
  data_.second_.resize(base + block);
  double* first = data_.first_.data() + base;
  double* second = data_.second_.data() + base;
  size_t k = 1;
  for (size_t r = 0; r < n; ++r) {
    const size_t c_begin = data_format_ == MatrixFormat::Lower ? 0 : r;
    const size_t c_end = data_format_ == MatrixFormat::Lower ? r + 1 : n;
    for (size_t c = c_begin; c < c_end; ++c, k += 2) {
      first[c + n * r] = first[r + n * c] = buffer_[k];
      second[c + n * r] = second[r + n * c] = buffer_[k + 1];
    }
  }
}

void TouchstoneReader::handleUnscannedLine(std::string_view line, const LineNumbers* ahead) {
  if (reference_pending_) {
    addReferenceText(line);
  } else if (mixed_mode_order_pending_) {
    data_.keyword_texts_[KeywordMixedModeOrder] = std::string(line);
    mixed_mode_order_pending_ = false;
  } else if (information_on_) {
    std::string& text = data_.keyword_texts_[KeywordInformation];
    text += '\n';
    text += line;
  } else if (noise_on_) {
    if (filled_ == 5)
      warnOfExtraNumbers(line, ahead, 5);
    if (filled_ != 5) {
      warn("Expected " + std::to_string(5) + " values in noise line, got " +
           std::to_string(filled_) + ", ignoring.");
      return;
    }
    std::array<double, 5> row;
    std::copy(buffer_.begin(), buffer_.begin() + 5, row.begin());
    if (!data_.noise_rows_.empty() && data_.noise_rows_.back()[0] >= row[0]) {
      warn("Noise frequency at index " + std::to_string(data_.noise_rows_.size()) +
           " is less than the next frequency point.");
    }
    data_.noise_rows_.push_back(row);
  }
}

void TouchstoneReader::handleDataLine(std::string_view line, size_t line_begin, size_t line_end,
                                      const LineNumbers* ahead) {
  bool scanned = false;
  size_t values_read = 0;
  auto scan = [&]() {
    const size_t start = (network_on_ && record_incomplete_) ? filled_ : 0;
    filled_ = fillBuffer(line, ahead, start);
    values_read = filled_ - start;
    scanned = true;
  };

  if (network_on_) {
    scan();
  } else if (data_.version_ == 10 && option_seen_ && !reference_pending_ &&
             !mixed_mode_order_pending_ && !information_on_) {
    if (!noise_on_)
      startNetworkData(line_begin);
    scan();
  } else if (noise_on_) {
    scan();
  }

  if (scanned && network_on_) {
    const bool continued = record_incomplete_;
    // A frequency that does not rise starts the noise data of a 1.x 2-port
    // file, but only on a line of exactly the five numbers of a noise
    // record; on a network record it is an error (storeRecord names it).
    if (!continued && data_.version_ == 10 && data_.num_ports_ == 2 && !data_.freq_.empty() &&
        values_read == 5 && !numbersBeyond(line, ahead, 5) && !(data_.freq_.back() < buffer_[0])) {
      network_on_ = false;
      noise_on_ = true;
      buffer_.assign(5, 0.0);
      filled_ = 0;
      filled_ = fillBuffer(line, ahead, 0);
    } else {
      if (!continued)
        record_begin_ = line_begin;
      if (filled_ < buffer_.size()) {
        record_incomplete_ = filled_ > 0;
        return;
      }
      storeRecord(line_end);
      warnOfExtraNumbers(line, ahead, values_read);
      record_incomplete_ = false;
      filled_ = 0;
      return;
    }
  }
  if (!scanned)
    filled_ = 0;
  handleUnscannedLine(line, ahead);
}

void TouchstoneReader::finish() {
  finishReference();
  // Data that end inside a point are damaged: a file cut short (a copy or a download that
  // stopped) or one whose port count is not that of its data. Reading the points before it
  // would hide the loss, and a cut inside the last complete point could not be told at all.
  if (network_on_ && record_incomplete_ && filled_ > 0) {
    refuse("The network data end inside the point that begins at line " +
           std::to_string(lineNumberAt(record_begin_)) + ", with " + std::to_string(filled_) +
           " of its " + std::to_string(buffer_.size()) + " numbers: the file is cut short, or " +
           "its port count (" + std::to_string(data_.num_ports_) + ") is not that of its data.");
  }
  dropIncompleteRecord();
  // A 2.0 file gives its point count, so a file cut on a point boundary
  // (or before its network data) shows: refused rather than read as less.
  if (frequency_count_given_) {
    const uint64_t points = data_.freq_.size();
    const std::string counts = std::to_string(points) + (points == 1 ? " point" : " points");
    const std::string named =
        std::to_string(frequency_hint_) + " that [number of frequencies] gives";
    if (points < frequency_hint_) {
      refuse("The network data hold " + counts + " of the " + named +
             ": the file is cut short, or its count is wrong.");
    }
    if (points > frequency_hint_)
      warn("The network data hold " + counts + ", more than the " + named + "; all are read.");
  }
  const size_t n = size_t(data_.num_ports_);
  const size_t mappings = data_.port_definition_mappings_.size();
  if (mappings == n * n && n > 0) {
    data_.port_definition_type_ = PortDefinitionHybrid;
  } else if (mappings != 0 && mappings < n * n) {
    warn("Port definition mappings do not contain all the ports, treating as single-ended.");
  }
  if (data_.num_ports_ == 2) {
    // The keyword is required of every 2-port 2.0 file, whatever its matrix
    // format; only full matrices have a pair order to exchange.
    if (data_.version_ == 20 && data_.keyword_texts_.count(KeywordTwoPortDataOrder) == 0) {
      warn("Required attribute [two-port data order] not found, using 21_12 data order.");
    }
    if (!order_12_21_ && data_format_ == MatrixFormat::Full) {
      // File order 11, 21, 12, 22 to row-major 11, 12, 21, 22.
      for (size_t i = 0; i + 3 < data_.first_.size(); i += 4) {
        std::swap(data_.first_[i + 1], data_.first_[i + 2]);
        std::swap(data_.second_[i + 1], data_.second_[i + 2]);
      }
    }
  }
}

TouchstoneResult TouchstoneReader::read() {
  try {
    readLines();
  } catch (const Refusal& refusal) {
    return refusal.code;
  }
  return TouchstoneResult::Ok;
}

void TouchstoneReader::readLines() {
  // A leading UTF-8 byte order mark is no part of the first line.
  size_t pos = text_.substr(0, 3) == std::string_view("\xEF\xBB\xBF", 3) ? 3 : 0;
  const size_t size = text_.size();
  const int threads = omp_get_max_threads();
  const bool scan_ahead = size - pos >= kScanAheadBytes && threads > 1;
  NextStretchScan ahead_scan(text_, threads);
  size_t scanned_to = pos;
  while (pos < size) {
    if (scan_ahead && pos >= scanned_to) {
      scanned_to = ahead_scan.advance(pos);
    }
    const size_t line_end = lineEndAt(text_, pos);
    const size_t line_begin = pos;
    pos = line_end + 1;
    const ClassifiedLine classified = classifyLine(text_.substr(line_begin, line_end - line_begin));
    switch (classified.kind) {
      case LineKind::Blank:
        continue;
      case LineKind::Comment:
        handleComment(classified.line);
        continue;
      default:
        break;
    }
    // Taken before anything is skipped, so the scan keeps pace with the lines.
    const LineNumbers ahead = scan_ahead && classified.kind == LineKind::Data
                                  ? ahead_scan.current().next()
                                  : LineNumbers{};
    if (end_seen_)
      continue;
    if (classified.kind == LineKind::Keyword) {
      handleKeyword(classified.line, line_end);
    } else if (classified.kind == LineKind::Option) {
      finishReference();
      if (!option_seen_) {
        parseTouchstoneOptionLine(data_, classified.line);
        option_seen_ = true;
      }
    } else {
      handleDataLine(classified.line, line_begin, line_end, scan_ahead ? &ahead : nullptr);
    }
  }
  finish();
}

}  // namespace

std::string toLowerCopy(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool parsePortIndexPair(std::string_view text, uint64_t& first, uint64_t& second) {
  std::string_view a;
  std::string_view b;
  const size_t underscore = text.find('_');
  if (underscore != std::string_view::npos) {
    a = text.substr(0, underscore);
    b = text.substr(underscore + 1);
  } else {
    if (text.size() % 2 != 0)
      return false;
    a = text.substr(0, text.size() / 2);
    b = text.substr(text.size() / 2);
  }
  auto readIndex = [](std::string_view part, uint64_t& index) {
    int32_t value = 0;
    size_t consumed = 0;
    if (part.empty() || !readInt32(part, value, consumed) || consumed != part.size() || value < 1) {
      return false;
    }
    index = uint64_t(value - 1);
    return true;
  };
  uint64_t i = 0;
  uint64_t j = 0;
  if (!readIndex(a, i) || !readIndex(b, j))
    return false;
  first = i;
  second = j;
  return true;
}

bool parsePortDefinitionComment(std::string_view line, PortDefinitionMapping& mapping,
                                bool& malformed) {
  malformed = false;
  std::string_view se_pair;
  std::string_view mm_pair;
  char mode1 = 0;
  char mode2 = 0;
  if (!matchPortDefinition(line, se_pair, mode1, mode2, mm_pair))
    return false;
  PortDefinitionMapping parsed;
  if (!parsePortIndexPair(se_pair, parsed.row, parsed.col) ||
      !parsePortIndexPair(mm_pair, parsed.mode_row, parsed.mode_col)) {
    malformed = true;
    return true;
  }
  parsed.row_type = cdsCode(mode1);
  parsed.col_type = cdsCode(mode2);
  mapping = parsed;
  return true;
}

void parseTouchstoneOptionLine(TouchstoneData& data, std::string_view line) {
  std::vector<std::string_view> tokens;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    if (j > i)
      tokens.push_back(line.substr(i, j - i));
    i = j;
  }
  for (size_t k = 0; k < tokens.size(); ++k) {
    const std::string token = toLowerCopy(tokens[k]);
    if (token == "hz") {
      data.freq_unit_ = 0;
    } else if (token == "khz") {
      data.freq_unit_ = 1;
    } else if (token == "mhz") {
      data.freq_unit_ = 2;
    } else if (token == "ghz") {
      data.freq_unit_ = 3;
    } else if (token == "s") {
      data.parameter_type_ = ParameterS;
    } else if (token == "y") {
      data.parameter_type_ = ParameterY;
    } else if (token == "z") {
      data.parameter_type_ = ParameterZ;
    } else if (token == "h") {
      data.parameter_type_ = ParameterH;
    } else if (token == "g") {
      data.parameter_type_ = ParameterG;
    } else if (token == "t") {
      data.parameter_type_ = ParameterT;
    } else if (token == "a") {
      data.parameter_type_ = ParameterABCD;
    } else if (token == "db") {
      data.data_format_ = FormatDbAngle;
    } else if (token == "ma") {
      data.data_format_ = FormatMagnAngle;
    } else if (token == "ri") {
      data.data_format_ = FormatReIm;
    } else if (token == "r") {
      if (k + 1 >= tokens.size())
        break;
      const std::string_view value_text = tokens[++k];
      double value = 0.0;
      // A NaN or infinite reference would poison every later conversion.
      if (readCompleteDouble(value_text, value) && std::isfinite(value)) {
        data.ref_impedance_value_ = value;
        data.ref_impedance_unit_ = Ohm;
      } else {
        warn("Invalid reference impedance value encountered: " + quoted(value_text) +
             ", ignoring.");
      }
    }
  }
}

int parseTouchstonePortCountFromSuffix(std::string_view file_name) {
  const size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos)
    return 0;
  const std::string suffix = toLowerCopy(file_name.substr(dot + 1));
  if (suffix.size() <= 2 || suffix.front() != 's' || suffix.back() != 'p')
    return 0;
  const std::string_view middle = std::string_view(suffix).substr(1, suffix.size() - 2);
  if (isCSpace(middle.front()))
    return 0;
  int32_t value = 0;
  size_t consumed = 0;
  if (!readInt32(middle, value, consumed) || consumed != middle.size())
    return 0;
  return value;
}

TouchstoneResult readTouchstone(TouchstoneData& data, std::string_view text, int port_count) {
  if (text.empty())
    return TouchstoneResult::InvalidParameter;
  TouchstoneResult result = TouchstoneResult::Ok;
  try {
    TouchstoneReader reader(data, text);
    data.num_ports_ = 0;
    if (port_count < 0 || port_count > kTouchstoneMaxPorts) {
      const std::string message = "Port count " + quoted(std::to_string(port_count)) +
                                  " of the file name is out of range, expected 1 to " +
                                  std::to_string(kTouchstoneMaxPorts) + ".";
      data.error_message_ = kPrefix + message;
      report(DebugLevel::Error, message);
      result = TouchstoneResult::InvalidData;
    } else {
      data.num_ports_ = port_count;
      result = reader.read();
    }
  } catch (const std::bad_alloc&) {
    data.error_message_ = std::string(kPrefix) + "Not enough memory.";
    result = TouchstoneResult::OutOfMemory;
  }
  if (result != TouchstoneResult::Ok) {
    // Never hand a failed read's partial data to a matrix.
    data.first_.clear();
    data.second_.clear();
    data.freq_.clear();
    data.noise_rows_.clear();
  }
  return result;
}
