// COM of the shipped coupled pair moved in time, sampled on a finer sweep, and with one end's
// P/N pair swapped.

#include "core/cat/cat_com_calculation.h"
#include "core/port_network/port_network.h"
#include "testing/log_capture.h"
#include "testing/synthetic_networks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <iterator>

using namespace Core;

namespace {

// 32 samples per UI at the default 12.890625 GBd.
constexpr double kSample = 1.0 / (12.890625e9 * 32);

PortNetworkPtr example(const char* name) {
  PortNetworkPtr network(new PortNetwork());
  EXPECT_EQ(network->loadMatrixFromTouchstone(QString(ORIM_SOURCE_DIR "/examples/") + name), "");
  network->setName(name);
  return network;
}

// The network behind a lossless, matched line of one-way delay `delay` at every port, on its own
// points up to `top` hertz: S'ij = Sij exp(-j w (ti + tj)).
PortNetworkPtr behindDelays(const PortNetworkPtr& network, double delay, double top = INFINITY) {
  const PelzoParameterMatrix& m = network->getMatrix();
  const std::vector<double> own = m.getFreqValues(FrequencyHz);
  std::vector<double> kept;
  std::copy_if(own.begin(), own.end(), std::back_inserter(kept),
               [top](double f) { return f <= top * (1 + 1e-12); });
  PortNetworkPtr out = network->clone();
  out->setMatrix(orim_test::makeMatrix(m.getNumPorts(), kept,
                                       [&](int r, int c, double f) {
                                         const auto k = std::lower_bound(own.begin(), own.end(), f);
                                         return m.getComplex(r, c, size_t(k - own.begin())) *
                                                std::polar(1.0, -2 * M_PI * f * 2 * delay);
                                       }),
                 true);
  return out;
}

// The shipped pairs hold each line's ends as ports 1 and 3 (sequential order), in 50 ohm.
CatComSettings sequentialPorts() {
  CatComSettings settings;
  settings.setParameterValueString("Port Order", "[1 2 3 4]");
  return settings;
}

double com(const PortNetworkPtr& thru, const CatComSettings& settings,
           QStringList* messages = nullptr, CatComResult* kept = nullptr) {
  CatPortNetworkSystem system;
  system.thru_pn = thru;
  CatComResult local;
  CatComResult& result = kept ? *kept : local;
  const QStringList lines =
      orim_test::collectMessages([&] { catComCalculateResult(system, settings, result); });
  if (messages)
    *messages = lines;
  return result.com_db_;
}

}  // namespace

// Without package lines and with matched dies the transfer function is the channel's own through
// path, which a delay at every port only delays: a delay of whole samples keeps COM; a delay of
// part of one moves the whole-sample cursor along the pulse, which the output says. (With the
// package lines the delays also move the echo between the two packages, a change of the channel.)
TEST(CatComSamplingTest, AWholeSampleDelayKeepsComAndAPartOfOneIsSaid) {
  const PortNetworkPtr pair = example("coupled_pair.s4p");
  CatComSettings settings = sequentialPorts();
  settings.setParameterValueString("z_p (TX)", "[0]");
  settings.setParameterValueString("z_p (RX)", "[0]");
  settings.setParameterValueString("C_d", "[0 0]");
  settings.setParameterValueString("C_p", "[0 0]");
  settings.setParameterValueString("R_d", "[50 50]");
  QStringList messages;
  const double base = com(pair, settings, &messages);
  for (const int samples : {1, 4, 82})
    EXPECT_NEAR(com(behindDelays(pair, samples * kSample / 2), settings), base, 0.005) << samples;
  EXPECT_EQ(messages.filter("The pulse responses are read").value(0),
            "The pulse responses are read at 32 samples per UI (2.42424 ps apart) from time 0 of "
            "the inverse transform, with no delay removed, and the main cursor is a whole sample: "
            "a delay of part of a sample (a reference plane moved by less than 2.42424 ps) moves "
            "the cursor along the pulse, and COM with it.");
  EXPECT_EQ(messages.filter("The window of the responses").value(0),
            "The window of the responses is 20 ns, set by the frequency step of 50 MHz, and below "
            "50 MHz the transfer functions are carried to DC from the first 10 points (to 500 "
            "MHz): a finer or coarser sweep of the same channel is windowed and carried to DC "
            "otherwise, and can give another COM.");
}

// IL_TX0 holds every other point of the coupled pair from 100 MHz to 20 GHz: its window of 10 ns
// ends where the response is still above the truncation level, so the response is kept whole and
// what the window misses wraps into it. The pair's own points at 50 MHz up to 20 GHz give twice
// the window, which holds the response. What the output says of the figures, the report's last
// row keeps, so a saved report says it too.
TEST(CatComSamplingTest, AWindowThatMissesPartOfTheResponseIsSaid) {
  const PortNetworkPtr coarse = example("snp_to_smp/IL_TX0.s4p");
  const PortNetworkPtr refined = behindDelays(example("coupled_pair.s4p"), 0.0, 20e9);
  const auto wrapped = [](const QStringList& messages) { return messages.filter("wraps around"); };
  const auto notes = [](const CatComResult& result) {
    EXPECT_EQ(result.rows_.size(), 35);
    EXPECT_EQ(result.rows_.value(34).first, "Notes");
    return result.rows_.value(34).second;
  };
  QStringList messages;
  CatComResult result;
  com(coarse, sequentialPorts(), &messages, &result);
  const QString words =
      "The impulse response of the THRU \"snp_to_smp/IL_TX0.s4p\" is still above 0.1 % of its "
      "peak at the end of its window of 10.0024 ns, set by its frequency step of 100 MHz: what "
      "the window does not hold wraps around and is counted as interference, so COM depends on "
      "the step. A finer frequency step gives a longer window.";
  EXPECT_EQ(wrapped(messages).value(0), words);
  const QStringList sampling =
      messages.filter("The pulse responses are read") + messages.filter("The window of the");
  ASSERT_EQ(sampling.size(), 2);
  EXPECT_EQ(notes(result), sampling.join(' ') + ' ' + words);

  CatComResult fine;
  com(refined, sequentialPorts(), &messages, &fine);
  EXPECT_TRUE(wrapped(messages).isEmpty()) << messages.join('\n').toStdString();
  EXPECT_TRUE(notes(fine).startsWith("The pulse responses are read at 32 samples per UI"));
  EXPECT_FALSE(notes(fine).contains("wraps around"));
}

// A far end whose P/N pair is swapped negates the differential through path: the pulse's main
// lobe lies below 0 V and the THRU is refused in words, not rated as a closed eye.
TEST(CatComSamplingTest, AnInvertedThroughPathIsRefused) {
  const struct {
    const char* file;
    const char* peak;
  } cases[] = {{"coupled_pair.s4p", "-279.7"}, {"line_10in.s4p", "-241.8"}};
  for (const auto& c : cases) {
    const PortNetworkPtr pn = example(c.file);
    PelzoParameterMatrix swapped = pn->getMatrix();
    swapped.reorderPorts({1, 2, 4, 3});
    PortNetworkPtr inverted = pn->clone();
    inverted->setMatrix(std::move(swapped), true);
    EXPECT_TRUE(std::isfinite(com(pn, sequentialPorts()))) << c.file;
    try {
      com(inverted, sequentialPorts());
      ADD_FAILURE() << c.file << " was rated";
    } catch (const std::exception& error) {
      EXPECT_EQ(std::string(error.what()),
                std::string("The pulse response of the THRU \"") + c.file + "\" peaks at " +
                    c.peak +
                    " mV, below 0 V, where a channel's main lobe is above it: its through path "
                    "is inverted. Check the polarity of the THRU (a P/N pair swapped at one end) "
                    "and its port order (\"Port Order\").");
    }
  }
}
