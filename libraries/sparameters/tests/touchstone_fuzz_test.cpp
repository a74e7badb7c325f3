// Mutated Touchstone texts, seeded: the reader never crashes or hangs, every
// text it accepts has a proper frequency axis, and a file cut short loads
// exactly the points before the cut.

#include "libraries/sparameters/touchstone_reader.h"
#include "libraries/support/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

struct Sample {
  const char* name;
  std::string text;
  int ports;  // from the file name; 0 for version 2
};

std::string number(std::mt19937& random) {
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value(random));
  return text;
}

// Valid files in the shapes engineers meet, with rising frequencies.
std::vector<Sample> samples(std::mt19937& random) {
  std::vector<Sample> out;
  std::string one = "! 1-port\n# GHz S RI R 50\n";
  for (int p = 1; p <= 20; ++p)
    one += std::to_string(p) + " " + number(random) + " " + number(random) + "\n";
  out.push_back({"1-port v1", one, 1});
  std::string two = "# MHz S MA R 50\n";
  for (int p = 1; p <= 20; ++p) {
    two += std::to_string(p * 10);
    for (int k = 0; k < 8; ++k) two += " " + number(random);
    two += "\n";
  }
  two += "! noise\n5 1.5 0.5 45 0.3\n15 1.6 0.5 40 0.3\n";
  out.push_back({"2-port v1 with noise", two, 2});
  std::string four = "# Hz Y RI R 1\n";
  for (int p = 1; p <= 10; ++p) {
    four += std::to_string(p * 1000);
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) four += " " + number(random) + " " + number(random);
      four += "\n";
    }
  }
  out.push_back({"4-port v1", four, 4});
  std::string lower =
      "[Version] 2.0\n# GHz Z RI R 50\n[Number of Ports] 3\n[Number of Frequencies] 10\n"
      "[Matrix Format] Lower\n[Network Data]\n";
  for (int p = 1; p <= 10; ++p) {
    lower += std::to_string(p);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c <= r; ++c) lower += " " + number(random) + " " + number(random);
      lower += "\n";
    }
  }
  lower += "[End]\n";
  out.push_back({"3-port v2 lower", lower, 0});
  return out;
}

std::string mutate(const std::string& text, std::mt19937& random, bool& truncated) {
  std::uniform_int_distribution<int> kind(0, 5);
  std::uniform_int_distribution<size_t> at(0, text.size() - 1);
  static const char kAlphabet[] = "0123456789.-+eE \t\n\r!#[]_xnaNIf";
  std::uniform_int_distribution<int> letter(0, int(sizeof kAlphabet) - 2);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string out = text;
  truncated = false;
  switch (kind(random)) {
    case 0:  // cut short
      out.resize(at(random));
      truncated = true;
      break;
    case 1:  // one character changed
      out[at(random)] = kAlphabet[letter(random)];
      break;
    case 2:  // one raw byte changed
      out[at(random)] = char(byte(random));
      break;
    case 3: {  // one line repeated
      const size_t begin = out.rfind('\n', at(random));
      const size_t start = begin == std::string::npos ? 0 : begin + 1;
      const size_t end = out.find('\n', start);
      if (end != std::string::npos)
        out.insert(start, out.substr(start, end - start + 1));
      break;
    }
    case 4: {  // one line dropped
      const size_t begin = out.rfind('\n', at(random));
      const size_t start = begin == std::string::npos ? 0 : begin + 1;
      const size_t end = out.find('\n', start);
      out.erase(start, end == std::string::npos ? std::string::npos : end - start + 1);
      break;
    }
    default:  // a few characters inserted
      for (int i = 0; i < 4; ++i)
        out.insert(out.begin() + long(at(random) % (out.size() + 1)), kAlphabet[letter(random)]);
      break;
  }
  return out;
}

TEST(TouchstoneFuzz, MutatedFilesLoadOnlyWhatIsValid) {
  // The reader's warnings are not the subject here.
  const ErrorReportFunction saved = errorReportHook;
  errorReportHook = [](int, const char*, const char*, const char*, int) {};
  std::mt19937 random(20201218);
  const std::vector<Sample> files = samples(random);
  int accepted = 0;
  for (const Sample& sample : files) {
    TouchstoneData original;
    ASSERT_EQ(readTouchstone(original, sample.text, sample.ports), TouchstoneResult::Ok)
        << sample.name;
    const size_t n = size_t(original.num_ports_);
    for (int round = 0; round < 1000; ++round) {
      bool truncated = false;
      const std::string text = mutate(sample.text, random, truncated);
      TouchstoneData data;
      const TouchstoneResult result = readTouchstone(data, text, sample.ports);
      if (result != TouchstoneResult::Ok)
        continue;
      ++accepted;
      SCOPED_TRACE(std::string(sample.name) + ", round " + std::to_string(round));
      const size_t ports = size_t(std::max(data.num_ports_, 0));
      ASSERT_EQ(data.first_.size(), data.freq_.size() * ports * ports);
      ASSERT_EQ(data.second_.size(), data.first_.size());
      for (size_t i = 0; i < data.freq_.size(); ++i) {
        ASSERT_TRUE(std::isfinite(data.freq_[i]) && data.freq_[i] >= 0.0);
        if (i > 0) {
          ASSERT_LT(data.freq_[i - 1], data.freq_[i]);
        }
      }
      if (truncated && data.num_ports_ == original.num_ports_) {
        // The valid part is a prefix: the same points with the same values.
        // Only the last point may differ, when the cut fell inside its last
        // number ("0.125" cut to "0.12" is a number too).
        ASSERT_LE(data.freq_.size(), original.freq_.size());
        const size_t whole = data.freq_.empty() ? 0 : data.freq_.size() - 1;
        for (size_t i = 0; i < whole * n * n; ++i) {
          ASSERT_EQ(data.first_[i], original.first_[i]);
          ASSERT_EQ(data.second_[i], original.second_[i]);
        }
        for (size_t i = 0; i < whole; ++i) ASSERT_EQ(data.freq_[i], original.freq_[i]);
      }
    }
  }
  errorReportHook = saved;
  // Most mutations still leave a readable file; the checks above saw them.
  EXPECT_GT(accepted, 1000);
}

}  // namespace
