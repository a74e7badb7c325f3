// THRU/NEXT/FEXT systems, folder grouping, aggregations and fail ranges.

#include "core/cat/cat_common.h"
#include "core/cat/tests/cat_test_networks.h"
#include "core/startup/core_meta_types.h"
#include "libraries/support/errors.h"
#include "libraries/support/safe_data_stream.h"
#include "testing/log_capture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace Core;

namespace {

// Covers how channel systems are put together and what is computed from them. The grouping tests
// write small Touchstone files to a temporary folder, load the folder and compare which THRU, NEXT
// and FEXT files ended up together. The other tests build networks in memory to check the stored
// forms, the collection of failing frequency ranges, the combining of aggressors and the
// conversion to differential copies.
void writeFile(const QString& path, const QByteArray& contents) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  // A failed assertion leaves only this helper, not the test that called it.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(contents);
}

// A tiny valid 4-port Touchstone file.
QByteArray touchstone4() {
  QByteArray text = "# GHz S RI R 50\n";
  for (int p = 1; p <= 2; ++p) {
    text += QByteArray::number(p);
    // A 4-port point has 16 complex values; every fifth one, from 0 to 15, lies on the diagonal
    // and gets the larger reflection of 0.1.
    for (int k = 0; k < 16; ++k) text += k % 5 == 0 ? " 0.1 0" : " 0.01 0";
    text += "\n";
  }
  return text;
}

// The names come from the file each network was loaded from, so the result shows which file landed
// in which list.
QStringList names(const QList<PortNetworkPtr>& networks) {
  QStringList result;
  for (const PortNetworkPtr& n : networks) result << QFileInfo(n->getMatrixFile()).fileName();
  return result;
}

}  // namespace

TEST(CatSystemTest, FolderGrouping) {
  struct Case {
    const char* name;
    QStringList files;
    // One entry per expected system: "thru|next1,next2|fext1".
    QStringList systems;
  };
  // These paths mark the depth limit of the search: a file seven folders down is found, one eight
  // folders down is not.
  const QString deep7 = "1/2/3/4/5/6/7/";
  const QString deep8 = "1/2/3/4/5/6/7/8/";
  // The expected texts fix the naming rules. A THRU may carry the suffix or none, letter case does
  // not matter, and a hyphen separates as well as an underscore. "x+y" must be taken literally: as
  // a pattern it would also match "xxy". A suffix with a number, such as NEXT1, is not an
  // aggressor.
  const Case cases[] = {
      {"plain", {"a.s4p", "a_NEXT.s4p", "a_FEXT.s4p"}, {"a.s4p|a_NEXT.s4p|a_FEXT.s4p"}},
      {"letter case", {"A_THRU.S4P", "a-x-next.s4p"}, {"A_THRU.S4P|a-x-next.s4p|"}},
      {"two thrus share",
       {"chan_1_THRU.s4p", "chan_2_THRU.s4p", "chan_agg_NEXT.s4p"},
       {"chan_1_THRU.s4p|chan_agg_NEXT.s4p|", "chan_2_THRU.s4p|chan_agg_NEXT.s4p|"}},
      {"plus literal",
       {"x+y_THRU.s4p", "x+y_NEXT.s4p", "xxy_NEXT.s4p"},
       {"x+y_THRU.s4p|x+y_NEXT.s4p|"}},
      {"prefix base", {"b.s4p", "b_c_NEXT.s4p"}, {"b.s4p|b_c_NEXT.s4p|"}},
      {"next1 ignored", {"a.s4p", "a_NEXT1.s4p"}, {"a.s4p||"}},
      {"subfolders",
       {"t.s4p", deep7 + "t_FEXT.s4p", deep8 + "t_NEXT.s4p", deep8 + "u.s4p"},
       {"t.s4p||t_FEXT.s4p"}},
  };
  for (const Case& c : cases) {
    QTemporaryDir dir;
    for (const QString& file : c.files) writeFile(dir.filePath(file), touchstone4());
    QStringList errors;
    QList<std::pair<int, int>> calls;
    const QList<CatPortNetworkSystemPtr> systems =
        catLoadSystemsFromDirectory(dir.path(), errors, [&calls](int i, int n) {
          calls.append({i, n});
        });
    EXPECT_TRUE(errors.isEmpty()) << c.name << errors.join("\n").toStdString();
    QStringList got;
    for (const CatPortNetworkSystemPtr& s : systems)
      got << QFileInfo(s->thru_pn->getMatrixFile()).fileName() + "|" +
                 names(s->next_pns).join(",") + "|" + names(s->fext_pns).join(",");
    EXPECT_EQ(got, c.systems) << c.name;
    // The progress callback runs once for each listed file, with an index from 0 and the same
    // total each time.
    const int listed = catListS4pFiles(dir.path(), 0).size();
    ASSERT_EQ(calls.size(), listed) << c.name;
    for (int i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i], std::make_pair(i, listed));
    if (QString(c.name) == "two thrus share") {
      ASSERT_EQ(systems.size(), 2);
      // Both systems point to one network object, so a change made through one would be seen in
      // the other.
      EXPECT_EQ(systems[0]->next_pns[0].data(), systems[1]->next_pns[0].data());
    }
  }
}

TEST(CatSystemTest, LoadFailures) {
  QTemporaryDir dir;
  writeFile(dir.filePath("bad.s4p"), "not touchstone\n");
  writeFile(dir.filePath("good.s4p"), touchstone4());
  writeFile(dir.filePath("good_NEXT.s4p"), "broken\n");
  QStringList errors;
  const QList<CatPortNetworkSystemPtr> systems = catLoadSystemsFromDirectory(dir.path(), errors);
  // A THRU that does not load gives no system, while a NEXT that does not load is only left out of
  // its system. Both are reported, so the caller has to look at the errors even when systems come
  // back.
  ASSERT_EQ(systems.size(), 1);
  EXPECT_TRUE(systems[0]->next_pns.isEmpty());
  ASSERT_EQ(errors.size(), 2);
  EXPECT_TRUE(errors[0].startsWith(QString("Error loading THRU file \"%1\": ")
                                       .arg(QDir::toNativeSeparators(dir.filePath("bad.s4p")))));
  EXPECT_TRUE(errors[1].startsWith("Error loading NEXT file \""));

  CatPortNetworkSystem system;
  PortNetworkPtr out;
  EXPECT_FALSE(system.addFext(dir.filePath("missing.s4p"), out).isEmpty());
  // After a failed load the list is unchanged and the output pointer stays null.
  EXPECT_TRUE(system.fext_pns.isEmpty() && !out);
  EXPECT_EQ(system.loadThru(dir.filePath("good.s4p")), "");
  EXPECT_TRUE(system.thru_pn);
}

TEST(CatSystemTest, BinaryForms) {
  registerCoreMetaTypes();  // the port network's factory
  QByteArray bytes;
  {
    SafeDataStream stream(&bytes);
    CatPortNetworkSystem().encode(stream);
  }
  // A system without a THRU is a valid record: the null pointer is encoded too, and encodedSize()
  // has to count it.
  EXPECT_EQ(bytes.size(), 21);
  EXPECT_EQ(CatPortNetworkSystem().encodedSize(), 21);

  CatPortNetworkSystem system;
  system.thru_pn = cat_test::mixedNetwork(
      {1e9, 2e9}, [](int, int, double) { return 0.1; }, "t");
  // One network is both THRU and first NEXT, and the second NEXT is an equal clone. The encoder
  // thus meets the same object twice, and both NEXT entries must still come back.
  system.next_pns = {system.thru_pn, system.thru_pn->clone()};
  QByteArray full;
  {
    SafeDataStream stream(&full);
    system.encode(stream);
  }
  EXPECT_EQ(full.size(), system.encodedSize());
  CatPortNetworkSystem copy;
  SafeDataStream reader(full);
  copy.unserialize(reader);
  ASSERT_EQ(reader.status(), QDataStream::Ok);
  ASSERT_TRUE(copy.thru_pn);
  EXPECT_EQ(copy.next_pns.size(), 2);
  EXPECT_EQ(copy.thru_pn->getMatrix(), system.thru_pn->getMatrix());

  QByteArray range_bytes;
  {
    SafeDataStream stream(&range_bytes);
    CatCriterionFailRange(1, 2, 3).encode(stream);
  }
  EXPECT_EQ(range_bytes.size(), 28);
}

TEST(CatFailRangeTest, CollectionAndText) {
  CatFailRanges ranges;
  CatFailRangeCollector collector(ranges);
  // Against the limit of -10 the points at 2 and 3 GHz fail by 1 dB, and the pass at 4 GHz ends
  // that range, so it is stored as 2 to 4 GHz. The last point fails by 2 dB and opens a range of
  // its own.
  const double curve[] = {-12, -9, -9, -11, -8};
  for (int i = 0; i < 5; ++i) collector.addPoint((i + 1) * 1e9, curve[i], -10.0);
  // No passing point follows the failure at 5 GHz, so only this call can end that range. It gets 5
  // GHz as both start and end.
  collector.finish(5e9);
  ASSERT_EQ(ranges.size(), 2);
  EXPECT_EQ(ranges[0], CatCriterionFailRange(2e9, 4e9, 1.0));
  EXPECT_EQ(ranges[1], CatCriterionFailRange(5e9, 5e9, 2.0));
  // The frequencies are given in hertz and printed in MHz, and the excess is printed to six
  // significant digits.
  EXPECT_EQ(catFailRangeToString(CatCriterionFailRange(50e6, 6e9, 1.0 / 3)),
            "50 - 6000 MHz, 0.333333 dB");
  EXPECT_EQ(catOptionalBoolToString(std::nullopt), "-");
  EXPECT_EQ(catOptionalBoolToString(true), "Yes");
  EXPECT_EQ(catOptionalBoolToString(false), "No");

  // Equal to the limit passes; NaN fails.
  CatFailRanges edge;
  CatFailRangeCollector edge_collector(edge);
  edge_collector.addPoint(1, -10, -10);
  edge_collector.addPoint(2, NAN, -10);
  edge_collector.finish(2);
  ASSERT_EQ(edge.size(), 1);
  EXPECT_EQ(edge[0].start_freq_, 2.0);
}

TEST(CatAggressorTest, MaximumAndPowerSum) {
  const std::vector<double> f = orim_test::linearFreqs(1e9, 1e9, 100);
  // Only element (1, 0) carries the requested level. The others are 0.05, about -26 dB and so
  // above the -30 dB aggressor, which makes reading a wrong element visible.
  auto aggressor = [&f](double db) {
    return cat_test::mixedNetwork(f, [db](int r, int c, double) {
      return r == 1 && c == 0 ? std::complex<double>(cat_test::fromDb(db), 0) : 0.05;
    });
  };
  const PortNetworkPtr one = getTotalFextOrNext({aggressor(-30)});
  ASSERT_TRUE(one);
  // The total is a single curve, so it comes back as a 1-port network, while the maximum below
  // keeps all 4 ports.
  EXPECT_EQ(one->getNumPorts(), 1);
  EXPECT_NEAR(one->getMatrix().getDb(0, 0, 5), -30.0, 1e-9);
  const PortNetworkPtr two = getTotalFextOrNext({aggressor(-30), aggressor(-30)});
  // Powers are added, not amplitudes: two equal aggressors at -30 dB give about -26.99 dB, where
  // adding amplitudes would give about -23.98 dB.
  EXPECT_NEAR(two->getMatrix().getDb(0, 0, 7), -30.0 + 10 * std::log10(2.0), 1e-9);
  const PortNetworkPtr zero = getTotalFextOrNext({cat_test::mixedNetwork(
      f, [](int r, int c, double) { return r == 1 && c == 0 ? 0.0 : 0.1; })});
  // The logarithm of zero would be minus infinity; a sum with no crosstalk reads -200 dB instead.
  EXPECT_EQ(zero->getMatrix().getDb(0, 0, 0), -200.0);

  const PortNetworkPtr max = getMaxFextOrNext({aggressor(-40), aggressor(-30)});
  EXPECT_NEAR(max->getMatrix().getDb(1, 0, 3), -30.0, 1e-9);
  EXPECT_EQ(max->getNumPorts(), 4);
  // Without aggressors there is no network to return, so callers must expect a null pointer.
  EXPECT_FALSE(getMaxFextOrNext({}));

  // Other point counts, and other points at the same count, are refused.
  const PortNetworkPtr longer = cat_test::mixedNetwork(orim_test::linearFreqs(1e9, 1e9, 101),
                                                       [](int, int, double) { return 0.1; });
  // The 100 points from 1.5 to 100.5 GHz match the aggressor in count, so comparing the number of
  // points alone would let this network through.
  const PortNetworkPtr shifted = cat_test::mixedNetwork(orim_test::linearFreqs(1.5e9, 1e9, 100),
                                                        [](int, int, double) { return 0.1; });
  for (const PortNetworkPtr& other : {longer, shifted}) {
    for (bool total : {false, true}) {
      try {
        total ? getTotalFextOrNext({aggressor(-30), other})
              : getMaxFextOrNext({aggressor(-30), other});
        ADD_FAILURE();
      } catch (const ELogicError& error) {
        EXPECT_STREQ(error.what(), "FEXT or NEXT matrices must have the same frequency points.");
      }
    }
  }
}

TEST(CatAggressorTest, DifferentialCopies) {
  // The value depends on row and column, 0.1 at (1, 0) but 0.01 at (0, 1), so ports that are
  // swapped or transposed in the conversion change the result.
  const PortNetworkPtr mixed = cat_test::mixedNetwork({1e9, 2e9}, [](int r, int c, double) {
    return std::complex<double>(0.1 * r + 0.01 * c, 0.02);
  });
  CatPortNetworkSystem system;
  system.thru_pn = cat_test::singleEnded(mixed);
  const PortNetworkPtr diff = system.getThruDiff(PortNetwork::PortOrderSequential);
  ASSERT_TRUE(diff);
  EXPECT_EQ(diff->getMatrix().getPortDefinitionType(), PortDefinitionHybrid);
  EXPECT_NEAR(
      std::abs(diff->getMatrix().getComplex(1, 0, 1) - mixed->getMatrix().getComplex(1, 0, 1)), 0.0,
      1e-12);
  // The conversion works on a copy: the stored THRU has to stay single-ended, or a second call
  // would start from a converted network.
  EXPECT_EQ(system.thru_pn->getMatrix().getPortDefinitionType(), PortDefinitionSingleEnded);

  // A 2-port stays single-ended without a message.
  CatPortNetworkSystem two;
  PortNetworkPtr two_port(new PortNetwork());
  two_port->setMatrix(orim_test::makeMatrix(2, {1e9, 2e9}, [](int, int, double) { return 0.1; }),
                      true);
  two.thru_pn = two_port;
  EXPECT_EQ(two.getThruDiff(0)->getMatrix().getPortDefinitionType(), PortDefinitionSingleEnded);
  orim_test::LogCapture log;
  // A system without a THRU logs a failed assertion and gives a null pointer; it does not throw.
  EXPECT_FALSE(CatPortNetworkSystem().getThruDiff(0));
  EXPECT_TRUE(log.contains("ASSERTION FAILED: thru_pn"));
}
