#include "core/port_network/port_network.h"

#include <gtest/gtest.h>

#include <complex>

#include "common/progress/progress_relay.h"
#include "core/utilities/passivity_enforce.h"
#include "libraries/support/log.h"

using cd = std::complex<double>;

namespace {

// A two-port whose through gain 1.2 at the middle points is not passive.
PelzoParameterMatrix gainTwoPort(int points) {
  std::vector<double> f(points), re(4 * points, 0.0), im(4 * points, 0.0);
  for (int p = 0; p < points; ++p) {
    f[p] = 1e8 * (p + 1);
    const double gain = (p > 2 && p < 7) ? 1.2 : 0.9;
    re[2 + 4 * p] = gain;  // S21
    re[1 + 4 * p] = gain;  // S12
    im[0 + 4 * p] = 0.1;   // S11
  }
  PelzoParameterMatrix m;
  m.setNumPorts(2);
  m.setFreq(f, 0);
  m.setReIm(re, im);
  return m;
}

}  // namespace

TEST(PassivityEnforce, ClipsEveryPointAndReportsProgress) {
  PelzoParameterMatrix m = gainTwoPort(10);
  setGlobalProgress(ProgressState::Stopped, 0.0, false, QString(), false);
  QStringList messages;
  QList<double> progress;
  QObject context;
  QObject::connect(&MessageOutputRegisterer::instance(), &MessageOutputRegisterer::messageReceived,
                   &context, [&](MessageLevel::Type, QString text) { messages << text; });
  QObject::connect(&ProgressValueRegisterer::instance(), &ProgressValueRegisterer::progressSet,
                   &context, [&](ProgressState::Type, double value, bool, QString text) {
                     EXPECT_EQ(text, "%p%");
                     progress << value;
                   });
  EXPECT_TRUE(Core::Utilities::passivityEnforce(m));
  EXPECT_EQ(messages, QStringList{"Passivity enforced successfully."});
  // 0 and every tenth: all whole percents differ, so none is dropped.
  ASSERT_EQ(progress.size(), 11);
  EXPECT_DOUBLE_EQ(progress.last(), 1.0);
  for (int p = 0; p < 10; ++p) {
    // |S11| = 0.1 and |S21| = g on orthogonal vectors: singular values
    // hypot(0.1, g) clipped at 1 where they exceed it.
    const double sigma = std::hypot(0.1, p > 2 && p < 7 ? 1.2 : 0.9);
    const double expected = sigma > 1.0 ? 1.0 : sigma;
    const double s = std::hypot(std::abs(m.getComplex(0, 0, p)), std::abs(m.getComplex(1, 0, p)));
    EXPECT_NEAR(s, expected, 1e-12) << p;
  }
}
