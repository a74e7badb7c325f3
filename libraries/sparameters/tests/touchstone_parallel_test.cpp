// Large Touchstone files are read and written on all threads. The result must
// not tell: the same matrices to the bit, the same text to the byte, and the
// same warnings and refusals with the same line numbers as on one thread.

#include "libraries/sparameters/touchstone_reader.h"
#include "libraries/sparameters/touchstone_writer.h"
#include "libraries/support/errors.h"
#include "testing/thread_count.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// Every report of one read, in order.
std::vector<std::string> g_reports;

void captureReport(int level, const char* text, const char*, const char*, int) {
  g_reports.push_back(std::to_string(level) + " " + text);
}

struct Outcome {
  TouchstoneResult result = TouchstoneResult::Ok;
  TouchstoneData data;
  std::vector<std::string> reports;
};

Outcome readOn(int threads, const std::string& text, int ports) {
  orim_test::ThreadCountScope scope(threads);
  const ErrorReportFunction saved = errorReportHook;
  errorReportHook = captureReport;
  g_reports.clear();
  Outcome outcome;
  outcome.result = readTouchstone(outcome.data, text, ports);
  outcome.reports = g_reports;
  errorReportHook = saved;
  return outcome;
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

void expectSameRead(const std::string& name, const std::string& text, int ports) {
  SCOPED_TRACE(name);
  ASSERT_GE(text.size(), size_t(1) << 20) << "too small to take the parallel path";
  const Outcome serial = readOn(1, text, ports);
  const Outcome parallel = readOn(8, text, ports);
  EXPECT_EQ(int(serial.result), int(parallel.result));
  EXPECT_EQ(serial.reports, parallel.reports);
  EXPECT_EQ(serial.data.error_message_, parallel.data.error_message_);
  EXPECT_EQ(serial.data.num_ports_, parallel.data.num_ports_);
  EXPECT_EQ(serial.data.comment_text_, parallel.data.comment_text_);
  EXPECT_EQ(serial.data.keyword_texts_, parallel.data.keyword_texts_);
  EXPECT_TRUE(sameBits(serial.data.freq_, parallel.data.freq_));
  EXPECT_TRUE(sameBits(serial.data.first_, parallel.data.first_));
  EXPECT_TRUE(sameBits(serial.data.second_, parallel.data.second_));
  ASSERT_EQ(serial.data.noise_rows_.size(), parallel.data.noise_rows_.size());
  for (size_t i = 0; i < serial.data.noise_rows_.size(); ++i)
    EXPECT_EQ(serial.data.noise_rows_[i], parallel.data.noise_rows_[i]);
}

std::string number(std::mt19937& random) {
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value(random));
  return text;
}

// A 1.x n-port file of `points` points, four pairs a line.
std::string networkText(int ports, int points, std::mt19937& random) {
  std::string text = "! generated\n# GHz S RI R 50\n";
  for (int p = 1; p <= points; ++p) {
    text += std::to_string(0.01 * p);
    for (int r = 0; r < ports; ++r) {
      for (int c = 0; c < ports; ++c) {
        if (c > 0 && c % 4 == 0)
          text += "\n";
        text += " " + number(random) + " " + number(random);
      }
      text += "\n";
    }
  }
  return text;
}

// The text with an "e" after the number that follows `fraction` of it: a number cut inside its
// exponent.
std::string withBrokenNumberAt(std::string text, double fraction) {
  const size_t at = text.find(' ', text.find(' ', size_t(double(text.size()) * fraction)) + 1);
  text.insert(at, "e");
  return text;
}

// The text with `insert` put at the start of the line holding `fraction` of it.
std::string withLineAt(std::string text, double fraction, const std::string& insert) {
  size_t at = size_t(double(text.size()) * fraction);
  at = text.find('\n', at) + 1;
  text.insert(at, insert);
  return text;
}

TEST(TouchstoneParallel, ReadsLikeOneThread) {
  std::mt19937 random(7);
  const std::string eight = networkText(8, 1200, random);
  std::string two = "# MHz S MA R 50\n";
  for (int p = 1; p <= 16000; ++p) {
    two += std::to_string(p);
    for (int k = 0; k < 8; ++k) two += " " + number(random);
    two += "\n";
  }
  std::string two_with_noise = two + "! noise\n5 1.5 0.5 45 0.3\n15 1.6 0.5 40 0.3\n";
  std::string lower =
      "[Version] 2.0\n# GHz Z RI R 50\n[Number of Ports] 6\n[Matrix Format] Lower\n"
      "[Network Data]\n";
  for (int p = 1; p <= 2500; ++p) {
    lower += std::to_string(p);
    for (int r = 0; r < 6; ++r) {
      for (int c = 0; c <= r; ++c) lower += " " + number(random) + " " + number(random);
      lower += "\n";
    }
  }
  const std::string lower_end = lower + "[End]\n1e9 1 2 3 4\n! after the end\n";

  struct Case {
    const char* name;
    std::string text;
    int ports;
  };
  const std::vector<Case> cases = {
      {"8-port", eight, 8},
      {"comments, inline comments and blanks",
       withLineAt(withLineAt(eight, 0.3, "! a\n\n  \t\n"), 0.7, "! b ! c\n"), 8},
      {"stray characters and extra numbers",
       withLineAt(withLineAt(eight, 0.4, "x y z\n"), 0.6,
                  "0.5 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25\n"),
       8},
      {"frequency that does not rise late in the file", withLineAt(eight, 0.9, "0.001 1 2\n"), 8},
      {"a number that does not read whole", withBrokenNumberAt(eight, 0.6), 8},
      {"a broken number beyond a record",
       withLineAt(eight, 0.6,
                  "0.5 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 "
                  "26e-\n"),
       8},
      {"invalid frequency", withLineAt(eight, 0.5, "nan 1 2\n"), 8},
      {"record cut short before a keyword", withLineAt(eight, 0.8, "[Reference] 50\n"), 8},
      {"2-port with noise data", two_with_noise, 2},
      {"2-port noise line inside the data", withLineAt(two, 0.5, "3 1.5 0.5 45 0.3\n"), 2},
      {"lower matrix, data after the end", lower_end, 0},
      {"fewer points than the file gives",
       "[Version] 2.0\n[Number of Frequencies] 2501\n" + lower.substr(14), 0},
      {"wrong port count", eight, 5},
      {"CRLF line ends",
       [&] {
         std::string crlf;
         for (char c : eight) {
           if (c == '\n')
             crlf += '\r';
           crlf += c;
         }
         return crlf;
       }(),
       8},
  };
  for (const Case& c : cases) expectSameRead(c.name, c.text, c.ports);
}

// Stretches of text are scanned ahead one at a time, the next beside the
// reader's walk over the current one; records and lines must continue across
// their ends.
TEST(TouchstoneParallel, ReadsLikeOneThreadAcrossScanStretches) {
  std::mt19937 random(11);
  const std::string big = networkText(16, 3600, random);
  ASSERT_GT(big.size(), size_t(32) << 20);
  expectSameRead("16-port over several stretches", big, 16);
  expectSameRead("fault in the last stretch", withLineAt(big, 0.97, "0.0001 1\n"), 16);
  // Refused while the next stretch is still being scanned beside the reader.
  expectSameRead("fault in the first stretch", withLineAt(big, 0.02, "nan 1 2\n"), 16);
}

// Seeded mutations of a large file: whatever the reader makes of a broken
// text, it makes the same of it on all threads.
TEST(TouchstoneParallel, MutatedTextsReadLikeOneThread) {
  std::mt19937 random(3);
  const std::string base = networkText(4, 9000, random);
  const char junk[] = " \n!#[]-+.eE0x\t\rnai9";
  for (int round = 0; round < 6; ++round) {
    std::string text = base;
    std::uniform_int_distribution<size_t> where(0, text.size() - 1);
    std::uniform_int_distribution<size_t> what(0, sizeof junk - 2);
    for (int k = 0; k < 40; ++k) text[where(random)] = junk[what(random)];
    expectSameRead("mutation round " + std::to_string(round), text, 4);
  }
}

TEST(TouchstoneParallel, WritesLikeOneThread) {
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> value(-1e3, 1e3);
  const double specials[] = {0.0,
                             -0.0,
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::infinity(),
                             1e-5,
                             123456789012345680.0};
  // The 2-port of 3000 points is a mid-sized file that takes fewer threads than it is offered.
  const std::pair<int, size_t> sizes[] = {{1, 30000}, {2, 30000}, {2, 3000}, {3, 30000}, {16, 700}};
  for (const auto& [ports, points] : sizes) {
    SCOPED_TRACE(std::to_string(ports) + " ports, " + std::to_string(points) + " points");
    const size_t block = size_t(ports * ports);
    std::vector<double> re(block * points);
    std::vector<double> im(re.size());
    for (size_t i = 0; i < re.size(); ++i) {
      re[i] = i % 97 == 0 ? specials[i % 8] : value(random);
      im[i] = value(random) * 1e-9;
    }
    std::vector<double> freq(points);
    for (size_t p = 0; p < points; ++p) freq[p] = 1e6 * double(p + 1) + 0.1;
    PelzoParameterMatrix matrix;
    matrix.setNumPorts(ports);
    matrix.setFreq(freq, 0);
    matrix.setReIm(re, im);
    QByteArray serial;
    {
      orim_test::ThreadCountScope scope(1);
      serial = writeTouchstone(matrix);
    }
    ASSERT_GT(serial.size(), 1 << 19);
    // The text handed out in pieces, on one thread and on several: the same bytes, and the
    // pieces of a large text come in more than one round.
    for (const int threads : {1, 3, 8}) {
      orim_test::ThreadCountScope scope(threads);
      EXPECT_TRUE(writeTouchstone(matrix) == serial) << threads;
      QByteArray pieces;
      int count = 0;
      writeTouchstone(matrix, [&](const char* data, size_t size) {
        pieces.append(data, int(size));
        ++count;
      });
      EXPECT_TRUE(pieces == serial) << threads;
      EXPECT_GT(count, threads == 1 ? 1 : 10) << threads;
    }
  }
  // An exception of the sink leaves the writer, with no round left running.
  PelzoParameterMatrix small;
  small.setNumPorts(4);
  small.setFreq(std::vector<double>(20000, 0.0), 0);
  small.setReIm(std::vector<double>(320000, 0.5), std::vector<double>(320000, 0.25));
  orim_test::ThreadCountScope scope(4);
  int calls = 0;
  EXPECT_THROW(writeTouchstone(small,
                               [&](const char*, size_t) {
                                 if (++calls == 3)
                                   throw std::runtime_error("full");
                               }),
               std::runtime_error);
}

}  // namespace
