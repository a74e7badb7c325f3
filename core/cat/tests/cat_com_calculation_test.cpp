// The COM calculation on synthetic systems built from our own line and crosstalk models.

#include "core/cat/cat_com_calculation.h"
#include "core/cat/tests/cat_test_networks.h"
#include "libraries/support/errors.h"
#include "libraries/support/safe_data_stream.h"
#include "testing/log_capture.h"
#include "testing/thread_count.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Core;

namespace {

// Built once and shared by the THRU and the aggressors, because the calculation refuses an
// aggressor whose frequency points differ from those of the THRU. The end at 30 GHz lies above the
// default baud rate of 12.89 GHz, which is required as well.
const std::vector<double>& grid() {
  static const std::vector<double> f = orim_test::linearFreqs(10e6, 10e6, 3000);  // to 30 GHz
  return f;
}

// A negative extra_db means more loss: -3 is a line with 3 dB more. With aggressors the system
// gets one FEXT and one NEXT network; without them both lists stay empty and the crosstalk figures
// are expected to be 0.
CatPortNetworkSystem system(bool aggressors, double mismatch = 0.05, double extra_db = 0.0) {
  CatPortNetworkSystem s;
  s.thru_pn = cat_test::comFileNetwork(grid(), cat_test::lossyLine(mismatch, extra_db), "thru");
  if (aggressors) {
    s.fext_pns = {cat_test::comFileNetwork(grid(), cat_test::crosstalk(-35, 1.1e-9), "fext")};
    s.next_pns = {cat_test::comFileNetwork(grid(), cat_test::crosstalk(-30, 0.2e-9), "next")};
  }
  return s;
}

// Finds the first row of that name. An absent row gives a text that no expected string equals, so
// the failure message shows that the row is missing and not merely different.
QString row(const CatComResult& r, const char* name) {
  for (const auto& entry : r.rows_)
    if (entry.first == name)
      return entry.second;
  return QString("<missing>");
}

// Comparing these bytes compares every encoded field bit for bit. That is stricter than a
// tolerance, and a NaN with the same bits counts as equal, which == on doubles would not give.
QByteArray encoded(const CatComResult& r) {
  QByteArray bytes;
  SafeDataStream stream(&bytes);
  r.encode(stream);
  return bytes;
}

}  // namespace

TEST(CatComCalculationTest, SystemRows) {
  CatComResult r;
  catComCalculateResult(system(true), CatComSettings(), r);
  const char* names[] = {"Code Version",
                         "levels",
                         "Pkg_len_TX",
                         "Pkg_len_FEXT",
                         "Pkg_len_NEXT",
                         "Pkg_len_RX",
                         "baud rate(GHz)",
                         "Nyquist Freq(GHz)",
                         "COM(dB)",
                         "Peak interference(mV)",
                         "Peak channel interference(mV)",
                         "Peak ISI(mv)",
                         "Peak MDNEXT interference(mV)",
                         "Peak MDFEXT interference (mV)",
                         "Peak MDXTK interference (mV)",
                         "Available signal after eq(mV)",
                         "Steady state voltage(mV)",
                         "VEO(mv)",
                         "VEO normalized",
                         "VEC(dB)",
                         "Fit loss dB at Fnq",
                         "IL dB at Fnq",
                         "ILD RMS",
                         "ICN (mv)",
                         "Equivalent ISI ICN",
                         "Sci noise FD RMS",
                         "CTLE Taps",
                         "CTLE_DC_gain_dB",
                         "DFE Taps",
                         "TXLE Taps",
                         "Cci noise TD BER",
                         "Peak interference at BER",
                         "FOM",
                         "DFE4_RSS"};
  // The 34 rows, then the notes the output gave on the figures.
  ASSERT_EQ(r.rows_.size(), 35);
  // Position matters here, not just presence: the rows are an ordered list, and the size was
  // asserted first so that the indices up to 34 exist.
  for (int i = 0; i < 34; ++i) EXPECT_EQ(r.rows_[i].first, names[i]) << i;
  EXPECT_EQ(r.rows_[34].first, "Notes");
  EXPECT_EQ(row(r, "Code Version"), "1.5");
  EXPECT_EQ(row(r, "levels"), "2");
  EXPECT_EQ(row(r, "Pkg_len_TX"), "12");
  // Figures are shown rounded: 12.890625 GHz reads 12.891, and half of it, 6.4453125 GHz, reads
  // 6.4453.
  EXPECT_EQ(row(r, "baud rate(GHz)"), "12.891");
  EXPECT_EQ(row(r, "Nyquist Freq(GHz)"), "6.4453");
  // With the default settings these are f_b/4, f_b and f_b/4 in Hz at six digits: 12.890625e9 / 4
  // = 3.22265625e9.
  EXPECT_EQ(row(r, "CTLE Taps"), "3.22266e+09;1.28906e+10;3.22266e+09;");
  // Each tap is followed by a semicolon, the last one too, so the count of semicolons is the count
  // of taps: 14 for the DFE and 3 for the transmitter.
  EXPECT_EQ(row(r, "DFE Taps").count(';'), 14);
  EXPECT_EQ(row(r, "TXLE Taps").count(';'), 3);
  EXPECT_TRUE(std::isfinite(r.com_db_)) << r.com_db_;
  EXPECT_TRUE(std::isfinite(r.fom_));
  EXPECT_GT(r.icn_.value, 0.0);
  EXPECT_EQ(r.icn_.unit, 1);
  EXPECT_FALSE(r.bathtub_total_noise_.lists[0].isEmpty());
  EXPECT_TRUE(r.bathtub_isi_.isEmpty());
  EXPECT_EQ(r.ild_db_.size(), r.ild_freqs_.size());
  // One ratio for each frequency point of the grid.
  EXPECT_EQ(r.icr_db_.size(), 3000);
}

TEST(CatComCalculationTest, ClosedFormsOfTheLine) {
  CatComResult r;
  catComCalculateResult(system(false, 0.0), CatComSettings(), r);
  // A matched line exp(-(a1 sqrt(f) + a2 f)) is its own fitted model.
  EXPECT_LT(row(r, "ILD RMS").toDouble(), 1e-6);
  // The grid steps by 10 MHz, so 6.4453 GHz falls between 6.44 and 6.45. The rows hold the value
  // at the upper point without interpolating.
  const double x = 6.45;  // the first point above the Nyquist frequency, GHz
  // The line's exponent is in nepers, and 20 log10(e) = 8.686 turns it into dB. At 6.45 GHz: 0.3 *
  // 2.540 + 0.05 * 6.45 = 1.084 Np, or about 9.42 dB.
  const double loss = 20 * std::log10(std::exp(1.0)) * (0.3 * std::sqrt(x) + 0.05 * x);
  EXPECT_NEAR(row(r, "IL dB at Fnq").toDouble(), loss, 1e-5);
  EXPECT_NEAR(row(r, "Fit loss dB at Fnq").toDouble(), loss, 1e-5);
  // THRU alone: no crosstalk noise, an infinite ratio to it.
  EXPECT_EQ(r.icn_.value, 0.0);
  // Without this check an empty list would let the loop below pass with nothing compared.
  ASSERT_FALSE(r.icr_db_.isEmpty());
  for (double v : r.icr_db_) EXPECT_EQ(v, INFINITY);
  EXPECT_EQ(row(r, "Peak MDXTK interference (mV)"), "0");

  // The same system stored in sequential port order under "Port Order" [1 2 3 4].
  CatPortNetworkSystem swapped;
  swapped.thru_pn = cat_test::comFileNetwork(grid(), cat_test::lossyLine(0.0), "thru", false);
  CatComSettings sequential;
  sequential.setParameterValueString("Port Order", "[1 2 3 4]");
  CatComResult s;
  catComCalculateResult(swapped, sequential, s);
  // Byte equality holds only if the port order does no more than rearrange the matrix entries, and
  // if the result does not carry the order itself.
  EXPECT_EQ(encoded(s), encoded(r));

  // More loss gives a lower channel SNR.
  CatComResult lossier;
  catComCalculateResult(system(false, 0.0, -3.0), CatComSettings(), lossier);
  EXPECT_LT(lossier.snr_db_, r.snr_db_);
}

// Floating-point addition is not associative, so a sum whose order depended on how the work is
// split among threads could differ in the last bits. The byte comparison allows no such
// difference.
TEST(CatComCalculationTest, ThreadCountsGiveTheSameResult) {
  CatComResult one;
  CatComResult eight;
  {
    const orim_test::ThreadCountScope scope(1);
    catComCalculateResult(system(true), CatComSettings(), one);
  }
  {
    const orim_test::ThreadCountScope scope(8);
    catComCalculateResult(system(true), CatComSettings(), eight);
  }
  EXPECT_EQ(encoded(one), encoded(eight));
}

// Three levels of extra loss, three outcomes: at -15 dB both the loss and the bad quality are
// reported, at -30 dB the loss alone, and at -45 dB, past the limit of -40 dB, the calculation
// throws.
TEST(CatComCalculationTest, DcInsertionLoss) {
  {
    const QStringList lines = orim_test::collectMessages([] {
      CatComResult r;
      catComCalculateResult(system(false, 0.05, -15), CatComSettings(), r);
    });
    EXPECT_TRUE(lines.filter("The DC insertion loss of thru is").size() == 1);
    EXPECT_EQ(lines.filter("The quality of thru S-parameters is bad").size(), 1);
  }
  {
    const QStringList lines = orim_test::collectMessages([] {
      CatComResult r;
      catComCalculateResult(system(false, 0.05, -30), CatComSettings(), r);
    });
    // The filter matches part of a line, so digits after the -30 are left open.
    EXPECT_EQ(lines.filter("The DC insertion loss of thru is -30").size(), 1);
    EXPECT_TRUE(lines.filter("The quality of thru").isEmpty());
  }
  // Declared outside the try block so that it can be inspected after the throw: a failed
  // calculation must leave no rows behind.
  CatComResult r;
  try {
    catComCalculateResult(system(false, 0.05, -45), CatComSettings(), r);
    ADD_FAILURE();
  } catch (const ELogicError& error) {
    EXPECT_STREQ(error.what(),
                 "The DC insertion loss is less than -40 dB, please check the port order of the "
                 "Thru or the S-parameters.");
  }
  EXPECT_TRUE(r.rows_.isEmpty());
}

TEST(CatComCalculationTest, Errors) {
  // Flattens an exception and its nested cause into "outer / inner". Errors tied to one channel
  // arrive nested under the channel's name, while the port count error comes alone. The return
  // type is spelled out because the branches return a std::string and a literal, which deduction
  // would reject.
  auto message = [](const CatPortNetworkSystem& s) -> std::string {
    CatComResult r;
    try {
      catComCalculateResult(s, CatComSettings(), r);
    } catch (const std::exception& error) {
      std::string text = error.what();
      try {
        std::rethrow_if_nested(error);
      } catch (const std::exception& inner) {
        text += std::string(" / ") + inner.what();
      }
      return text;
    }
    return "no error";
  };
  CatPortNetworkSystem two_port;
  two_port.thru_pn.reset(new PortNetwork());
  two_port.thru_pn->setMatrix(
      orim_test::makeMatrix(2, grid(), [](int, int, double) { return 0.5; }), true);
  EXPECT_EQ(message(two_port), "The S-parameter matrix must have 4 ports.");

  CatPortNetworkSystem short_list;
  // 40 points up to 40 GHz: the range is wide enough, so the number of points, below 52, is what
  // gets refused.
  short_list.thru_pn = cat_test::comFileNetwork(orim_test::linearFreqs(1e9, 1e9, 40),
                                                cat_test::lossyLine(0.05), "short");
  EXPECT_EQ(message(short_list),
            "Error in channel \"short\". / The S-parameters of \"short\" "
            "need at least 52 frequency points.");

  CatPortNetworkSystem low;
  // The reverse case: 1000 points are plenty, but they end at 10 GHz, below the baud rate of 12.89
  // GHz.
  low.thru_pn = cat_test::comFileNetwork(orim_test::linearFreqs(10e6, 10e6, 1000),
                                         cat_test::lossyLine(0.05), "low");
  EXPECT_EQ(message(low),
            "Error in channel \"low\". / The S-parameters of \"low\" must reach "
            "above the baud rate.");

  CatPortNetworkSystem other = system(false);
  // Same step and same count as the THRU, only shifted by 10 MHz, so comparing sizes or steps
  // alone would not catch it.
  other.fext_pns = {cat_test::comFileNetwork(orim_test::linearFreqs(20e6, 10e6, 3000),
                                             cat_test::crosstalk(-35, 1e-9), "shifted")};
  EXPECT_EQ(message(other),
            "Error in channel \"shifted\". / The S-parameters of \"shifted\" must "
            "have the frequency points of the THRU.");

  CatComSettings empty_cases;
  // The setter stands outside the EXPECT_THROW: an empty list is accepted as a value, and the
  // calculation is what refuses it.
  empty_cases.setParameterValueString("z_p select", "[]");
  CatComResult r;
  EXPECT_THROW(catComCalculateResult(system(false), empty_cases, r), ERuntimeError);
  EXPECT_TRUE(r.rows_.isEmpty());
}

// An ideal pair of 200 ps, lossless and with a flat loss of 1 dB, on 50 MHz .. 40 GHz. At
// 11 GBd the first setting the search meets (g_DC -12 dB, c(-1) -0.18, c(1) -0.19) puts the
// cursor on the undershoot after the pulse, a negative amplitude whose figure of merit is NaN;
// it used to win as the first setting, and COM read -24 dB with every DFE tap at +-1. Now the
// full search is at least as good as any part of it, and that setting alone is refused.
TEST(CatComCalculationTest, AnIdealPairAtThreeRates) {
  const std::vector<double> f = orim_test::linearFreqs(50e6, 50e6, 800);
  for (double loss_db : {0.0, 1.0}) {
    CatPortNetworkSystem pair;
    pair.thru_pn = cat_test::comFileNetwork(f, cat_test::idealPair(loss_db), "ideal");
    for (const char* rate : {"10", "11", "12"}) {
      SCOPED_TRACE(std::to_string(int(loss_db)) + " dB at " + rate + " GBd");
      CatComSettings settings;
      settings.setParameterValueString("f_b", rate);
      CatComResult full;
      catComCalculateResult(pair, settings, full);
      // The flat loss as it stands at the Nyquist frequency.
      EXPECT_NEAR(row(full, "IL dB at Fnq").toDouble(), loss_db, 1e-9);
      EXPECT_TRUE(std::isfinite(full.fom_)) << full.fom_;
      EXPECT_GT(full.com_db_, 0.0);
      EXPECT_GT(row(full, "VEO(mv)").toDouble(), 0.0);
      // The text ends in a semicolon, so a plain split would add an empty last part. The limit is
      // strict because a tap at exactly 1 would mean that it was clipped.
      for (const QString& tap : row(full, "DFE Taps").split(';', Qt::SkipEmptyParts))
        EXPECT_LT(std::abs(tap.toDouble()), 1.0) << tap.toStdString();
      // The search without c(-1) = -0.18 finds nothing better.
      CatComSettings part = settings;
      // Leaves the values -0.12, -0.06 and 0 and keeps the rate, which was copied with the other
      // settings.
      part.setParameterValueString("c(-1)", "[-0.12:0.06:0]");
      CatComResult subset;
      catComCalculateResult(pair, part, subset);
      // A maximum over a larger set cannot be lower than over a part of it. No tolerance is needed
      // as long as a shared setting gives the same figure in both searches.
      EXPECT_GE(full.fom_, subset.fom_);
    }
  }
  CatPortNetworkSystem pair;
  pair.thru_pn = cat_test::comFileNetwork(f, cat_test::idealPair(), "ideal");
  CatComSettings alone;
  alone.setParameterValueString("f_b", "11");
  // A sweep whose minimum equals its maximum holds one value. With all three sweeps pinned this
  // way one setting remains, which is the "1 of 1" in the expected message.
  alone.setParameterValueString("g_DC", "[-12:1:-12]");
  alone.setParameterValueString("c(-1)", "[-0.18:1:-0.18]");
  alone.setParameterValueString("c(1)", "[-0.19:1:-0.19]");
  CatComResult r;
  try {
    catComCalculateResult(pair, alone, r);
    ADD_FAILURE() << "COM " << r.com_db_ << ", FOM " << r.fom_;
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "Error in channel \"ideal\".");
    try {
      std::rethrow_if_nested(error);
      // rethrow_if_nested simply returns when there is no nested exception, so reaching this line
      // means that the cause was lost.
      ADD_FAILURE() << "no cause";
    } catch (const std::exception& cause) {
      EXPECT_STREQ(cause.what(),
                   "No equalizer setting gives a figure of merit: the main cursor of the "
                   "equalized pulse response is not above 0 V at any setting evaluated (1 of 1).");
    }
  }
  EXPECT_TRUE(r.rows_.isEmpty());
}
