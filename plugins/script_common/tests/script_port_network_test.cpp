// The port-network script object: names, data access, conversions checked
// against ideal lines, Touchstone round trips and the failure texts.
#include "solver/public/script_port_network.h"
#include "core/records/fitting_records.h"
#include "core/records/frequency_sweeper.h"
#include "plugins/script_common/tests/script_common_fixture.h"

namespace {

// Runs short scripts against networks generated from formulas and compares the results with values
// computed from the same formulas. A typical test writes a Touchstone file to the temporary
// directory, loads it in the script engine, calls the script object through eval(), and reads back
// script values or the C++ network behind the object. Script globals survive from one eval() to
// the next within a test, so the order of calls matters. errorOf() yields the failure text, or
// "<no error>" for a script that runs through. The lines share the 50 ps delay below, which turns
// the phase by -18 degrees per GHz.
constexpr double kTau = 50e-12;

// Adds generators for line networks to the common fixture. Ports and matrix indices are 0-based in
// these C++ helpers, while script port lists such as reorderPorts([2, 1]) count from 1.
class ScriptPortNetworkTest : public ScriptCommonFixture {
 protected:
  // A 2-port matched line of delay kTau on 1..10 GHz, loaded as `a`.
  void loadLine(const QString& name = "line.s2p") {
    writeTouchstone(name, 2, gigahertz(10, 1.0),
                    [](int r, int c, double hz) { return idealLine(r, c, hz, 0, 1, kTau); });
    // The name is pasted into a quoted script literal, so it must not contain an apostrophe.
    // Calling this again reassigns the global `a`, which replaces whatever network a test held
    // there before.
    eval("var a = loadBlockFromFile(tmp + '/" + name + "');");
  }

  // n/2 matched lines of delay kTau, line k between ports pairs[k].
  QString writeLines(const QString& name, int n, const QVector<QPair<int, int>>& pairs) {
    // The sum describes separate lines only if no port occurs in two pairs. With {0, 2} and {1,
    // 3}, S31 and S13 come from the first line, S42 and S24 from the second, and the other entries
    // stay 0.
    return writeTouchstone(name, n, gigahertz(5, 2.0), [pairs](int r, int c, double hz) {
      Complex v = 0.0;
      for (const auto& p : pairs) v += idealLine(r, c, hz, p.first, p.second, kTau);
      return v;
    });
  }
};

TEST_F(ScriptPortNetworkTest, NamesFollowTheTouchstoneSuffix) {
  loadLine("thru.S2P");
  EXPECT_EQ(eval("a.name").toString(), "thru.S2P");
  // The name is only the file name, while matrixFile keeps the full path it was loaded from. Both
  // keep the upper-case suffix.
  EXPECT_EQ(eval("a.matrixFile").toString(), path("thru.S2P"));
  // Expected split of a name assigned to a 2-port. A suffix counts only at the very end, in any
  // letter case, and its number is not compared with the port count, so ".s12p" is kept. Without a
  // suffix, ".s2p" is appended. Dropping the extension also drops the directory; adding it keeps
  // the directory.
  struct Case {
    const char* name;
    const char* without;
    const char* with;
  } cases[] = {
      {"thru.S2P", "thru", "thru.S2P"},
      {"thru", "thru", "thru.s2p"},
      {"dir/x.y.s12p", "x.y", "dir/x.y.s12p"},
      {"thru.s2p.bak", "thru.s2p.bak", "thru.s2p.bak.s2p"},
  };
  for (const Case& c : cases) {
    eval(QString("a.name = '%1';").arg(c.name));
    EXPECT_EQ(eval("a.nameWithoutExt").toString(), c.without) << c.name;
    EXPECT_EQ(eval("a.nameWithExt").toString(), c.with) << c.name;
  }
  // The loop leaves the name at "thru.s2p.bak", which has no Touchstone suffix at its end. The
  // extension still comes out as ".s2p", the one that nameWithExt appended to that name.
  EXPECT_EQ(eval("a.nameExtOnly").toString(), ".s2p");
  // The clone replaces the plain object held by `e`, and renaming the clone must not reach `a`.
  eval("var e = new Object(); e = a.clone(); e.name = 'other';");
  EXPECT_EQ(eval("a.name").toString(), "thru.s2p.bak");
}

// Script objects show their own API and clear(), none of QObject's members.
TEST_F(ScriptPortNetworkTest, ObjectsShowOnlyTheirOwnMembersAndClear) {
  loadLine();
  // These are script expressions, not variable names, so the scripts below put them in
  // parentheses: member access then applies to the result of `new PortNetwork()` as a whole.
  for (const char* object : {"a", "new PortNetwork()", "Common"}) {
    SCOPED_TRACE(object);
    for (const char* member : {"destroyed", "deleteLater", "objectName"})
      EXPECT_EQ(eval(QString("typeof (%1).%2").arg(object, member)).toString(), "undefined")
          << member;
    EXPECT_FALSE(errorOf(QString("(%1).destroyed()").arg(object)).isEmpty());
  }
  EXPECT_EQ(eval("typeof a.getNumPorts").toString(), "function");
  eval("a.clear();");
  EXPECT_FALSE(errorOf("a.getNumPorts()").isEmpty());
}

// The matched line has S21 = exp(-j 2 pi f tau), so real part, phase and level are known at each
// point. Indices are (row, column) from 0, which makes (1, 0) the component S21.
TEST_F(ScriptPortNetworkTest, DataAccessMatchesAnIdealLine) {
  loadLine();
  EXPECT_EQ(eval("a.getNumPorts()").toInt32(), 2);
  const QVariantList hz =
      eval("Util.createArrayFromDoubleVector(a.getMatrixFreqDataHz())").toVariant().toList();
  // A fatal check, because the following lines index into the list.
  ASSERT_EQ(hz.size(), 10);
  EXPECT_DOUBLE_EQ(hz.at(2).toDouble(), 3e9);
  const QVariantList re = eval("Util.createArrayFromDoubleVector(a.getMatrixComponentReData(1, 0))")
                              .toVariant()
                              .toList();
  const QVariantList phase =
      eval("Util.createArrayFromDoubleVector(a.getMatrixComponentPhaseData(1, 0))")
          .toVariant()
          .toList();
  const QVariantList db = eval("Util.createArrayFromDoubleVector(a.getMatrixComponentDbData(1, 0))")
                              .toVariant()
                              .toList();
  ASSERT_EQ(re.size(), 10);
  for (int i = 0; i < 10; ++i) {
    // Phase in radians, for example -0.3 pi (-54 degrees) at 3 GHz.
    const double w = -2.0 * M_PI * hz.at(i).toDouble() * kTau;
    EXPECT_NEAR(re.at(i).toDouble(), std::cos(w), 1e-12);
    // The remainder drops whole turns, so wrapped and unwrapped phases both pass. This matters at
    // 10 GHz, where the phase is -180 degrees: an answer of +180 differs by 360 and leaves 0.
    EXPECT_NEAR(std::remainder(phase.at(i).toDouble() - w * 180.0 / M_PI, 360.0), 0.0, 1e-9);
    EXPECT_NEAR(db.at(i).toDouble(), 0.0, 1e-9);
  }
  // The maps name every component and hold the same vectors.
  EXPECT_EQ(eval("Object.keys(a.getMatrixReData()).sort().join(',')").toString(),
            "S11,S12,S21,S22");
  // Joining the arrays to text makes this an exact comparison of all values, not one within a
  // tolerance.
  EXPECT_TRUE(eval("var m = a.getMatrixImData(); var v = a.getMatrixComponentImData(1, 0);"
                   "Util.createArrayFromDoubleVector(m.S21).join() == "
                   "Util.createArrayFromDoubleVector(v).join()")
                  .toBool());
  // With two ports, 2 is the first index past the end and -1 the last one before the start. The
  // two calls also show that the text names the offending argument, row or column.
  EXPECT_TRUE(errorOf("a.getMatrixComponentReData(2, 0)")
                  .endsWith("getMatrixComponentReData expects a row index from 0 to 1 as its "
                            "first argument; it is 2."));
  EXPECT_TRUE(errorOf("a.getMatrixComponentPhaseData(0, -1)")
                  .endsWith("getMatrixComponentPhaseData expects a column index from 0 to 1 as "
                            "its second argument; it is -1."));
}

TEST_F(ScriptPortNetworkTest, TouchstoneRoundTripIsIdentical) {
  loadLine();
  // The path has no suffix; the file is found below as first.s2p, so saving adds it.
  eval("a.saveMatrixToTouchstone(tmp + '/first');");
  const QByteArray first = readFile("first.s2p");
  // readFile() gives this marker for an absent file. Without the check, two missing files would
  // compare as equal further down.
  ASSERT_NE(first, "<missing>");
  EXPECT_EQ(eval("a.exportMatrixToTouchstoneString()").toString().toUtf8(), first);
  eval(
      "var b = loadBlockFromFile(tmp + '/first.s2p'); b.saveMatrixToTouchstone(tmp + "
      "'/second.s2p');");
  // Reading the written text and writing it again must give the same bytes, so a save and load
  // cycle loses nothing that the text holds.
  EXPECT_EQ(readFile("second.s2p"), first);
  // An existing suffix is recognised in any letter case.
  eval("b.saveMatrixToTouchstone(tmp + '/upper.S2P');");
  EXPECT_EQ(readFile("upper.S2P"), first);
  EXPECT_EQ(readFile("upper.S2P.s2p"), "<missing>");
  // Loading in place replaces the data of every holder of the wrapper.
  eval("var c = a; c.loadMatrixFromTouchstone(tmp + '/first.s2p');");
  // `c = a` copies only the reference, so the load through `c` also changes the file path seen
  // through `a`.
  EXPECT_EQ(eval("a.matrixFile").toString(), path("first.s2p"));
}

// Converts a copy of the line to each type and back to S, then looks for the largest change.
TEST_F(ScriptPortNetworkTest, ParameterTypesRoundTripThroughS) {
  loadLine();
  const QString s = eval("a.exportMatrixToTouchstoneString()").toString();
  for (const char* type : {"Z", "Y", "T", "A"}) {
    // Each pass starts from a fresh clone of `a`, so errors of one conversion cannot add up in the
    // next.
    eval(QString("var b = a.clone(); b.convertParameterType('%1');").arg(type));
    // Shows that the conversion changed the data. If it did nothing, the way back would pass
    // trivially.
    EXPECT_NE(eval("b.exportMatrixToTouchstoneString()").toString(), s) << type;
    eval("b.convertParameterType('S');");
    // Largest absolute difference of the real parts over all components of `a`. The loop looks up
    // the keys of `a` in `b`, so `b` must carry S names again. A NaN or a shorter vector in `b`
    // makes d NaN, and the comparison below then fails.
    const double diff =
        eval(
            "var d = 0; var x = a.getMatrixReData(), y = b.getMatrixReData();"
            "for (var k in x) { var u = Util.createArrayFromDoubleVector(x[k]),"
            " v = Util.createArrayFromDoubleVector(y[k]);"
            " for (var i = 0; i < u.length; ++i) d = Math.max(d, Math.abs(u[i] - v[i])); } d")
            .toNumber();
    EXPECT_LT(diff, 1e-9) << type;
  }
}

TEST_F(ScriptPortNetworkTest, ReorderingSwapsThePorts) {
  // Port 1 reflects (S11 = 0.5), port 2 does not: the reordering moves it.
  writeTouchstone("r.s2p", 2, gigahertz(3, 1.0), [](int r, int c, double) {
    // The only non-zero diagonal entry marks port 1. Both off-diagonal entries are 0.1, so
    // swapping the ports leaves them alone and just the 0.5 moves.
    return r == 0 && c == 0 ? Complex(0.5) : (r != c ? Complex(0.1) : Complex(0.0));
  });
  // Entry k of the list names the old port that becomes port k: the old port 1 lands on port 2, so
  // the 0.5 moves from (0, 0) to (1, 1).
  eval("var a = loadBlockFromFile(tmp + '/r.s2p'); a.reorderPorts([2, 1]);");
  EXPECT_DOUBLE_EQ(
      eval("Util.createArrayFromDoubleVector(a.getMatrixComponentReData(1, 1))[0]").toNumber(),
      0.5);
  // A list naming every port removes none, so reducePorts() acts as a reordering here and brings
  // the 0.5 back to (0, 0).
  eval("a.reducePorts([2, 1]);");
  EXPECT_DOUBLE_EQ(
      eval("Util.createArrayFromDoubleVector(a.getMatrixComponentReData(0, 0))[0]").toNumber(),
      0.5);
  // The port order code is a label only.
  eval("a.setPortOrderOddEven(true);");
  EXPECT_TRUE(eval("a.getPortOrderOddEven()").toBool());
  EXPECT_DOUBLE_EQ(
      eval("Util.createArrayFromDoubleVector(a.getMatrixComponentReData(0, 0))[0]").toNumber(),
      0.5);
}

TEST_F(ScriptPortNetworkTest, DifferentialConversionPairsLinesOnFourSixAndEightPorts) {
  // Sequential 4-port: lines 1-3 and 2-4; the pair (1,2) leads to (3,4).
  writeLines("seq.s4p", 4, {{0, 2}, {1, 3}});
  // Odd/even 8-port: lines 1-2, 3-4, 5-6, 7-8; in sequential order the pair
  // (1,2) leads to (5,6), which is the third differential port.
  writeLines("oe.s8p", 8, {{0, 1}, {2, 3}, {4, 5}, {6, 7}});
  writeLines("six.s6p", 6, {{0, 3}, {1, 4}, {2, 5}});
  // The odd/even flag must be set before the conversion, which uses it to find the pairs. Left at
  // sequential order, ports 1 and 2 of the 8-port, the two ends of one line, would form a pair.
  eval(
      "var a = loadBlockFromFile(tmp + '/seq.s4p'); a.convertToDifferentialWithDefaultMapping();"
      "var b = loadBlockFromFile(tmp + '/oe.s8p'); b.setPortOrderOddEven(true);"
      "b.convertToDifferentialWithDefaultMapping();"
      "var c = loadBlockFromFile(tmp + '/six.s6p'); c.convertToDifferentialWithDefaultMapping();");
  // Largest distance in dB between one component of a script network and the expected level. The
  // parentheses around %3 keep the script valid for a negative level, which would otherwise follow
  // the minus sign directly.
  auto maxDev = [this](const QString& net, const QString& key, double expected_db) {
    return eval(QString("var v = Util.createArrayFromDoubleVector(%1.getMatrixDbData().%2);"
                        "var d = 0; for (var i = 0; i < v.length; ++i)"
                        " d = Math.max(d, Math.abs(v[i] - (%3))); d")
                    .arg(net, key)
                    .arg(expected_db))
        .toNumber();
  };
  // With both lines at full transmission T, SDD21 = (S31 - S32 - S41 + S42) / 2 = (T + T) / 2 = T,
  // which is 0 dB. The common-mode term adds the same entries with plus signs and also gives T.
  EXPECT_LT(maxDev("a", "SDD21", 0.0), 1e-9);
  EXPECT_LT(maxDev("a", "SCC21", 0.0), 1e-9);
  // In sequential order the 8-port's lines run 1-5, 2-6, 3-7 and 4-8. Pair (1,2) therefore feeds
  // (5,6) as SDD31, and pair (3,4) feeds (7,8) as SDD42.
  EXPECT_LT(maxDev("b", "SDD31", 0.0), 1e-9);
  EXPECT_LT(maxDev("b", "SDD42", 0.0), 1e-9);
  // The conversion clears the flag, since its result is in sequential order.
  EXPECT_FALSE(eval("b.getPortOrderOddEven()").toBool());
  EXPECT_TRUE(eval("'SDD11' in c.getMatrixReData()").toBool());
  // Two ports stay as they are, without error.
  loadLine();
  eval(
      "var before = a.exportMatrixToTouchstoneString(); "
      "a.convertToDifferentialWithDefaultMapping();");
  EXPECT_TRUE(eval("a.exportMatrixToTouchstoneString() == before").toBool());
  // Back to single-ended: the original matrix.
  eval(
      "var s = loadBlockFromFile(tmp + '/seq.s4p'); var t = s.clone();"
      "t.convertToDifferentialWithDefaultMapping(); t.convertToSingleEnded();");
  const double diff =
      eval(
          "var d = 0; var x = s.getMatrixReData(), y = t.getMatrixReData();"
          "for (var k in x) { var u = Util.createArrayFromDoubleVector(x[k]),"
          " v = Util.createArrayFromDoubleVector(y[k]);"
          " for (var i = 0; i < u.length; ++i) d = Math.max(d, Math.abs(u[i] - v[i])); } d")
          .toNumber();
  EXPECT_LT(diff, 1e-12);
}

TEST_F(ScriptPortNetworkTest, SharedNetworksSeeChangesAndClonesDoNot) {
  loadLine();
  // Reaches the C++ object behind the script variable, to get at the network data it holds.
  ScriptPortNetwork* a = qobject_cast<ScriptPortNetwork*>(eval("a").toQObject());
  ASSERT_NE(a, nullptr);
  // Builds a second script object around the same network data, which is different from two script
  // variables naming one object.
  engine_->globalObject().setProperty(
      "shared", ScriptPortNetwork::toScriptValue(engine_.get(), a->getData()));
  // The clone is taken before the changes, so it must keep the old name while `shared` shows the
  // new one.
  eval("var copy = a.clone(); a.reorderPorts([2, 1]); a.name = 'changed';");
  EXPECT_EQ(eval("shared.name").toString(), "changed");
  EXPECT_EQ(eval("copy.name").toString(), "line.s2p");
  // clear() detaches only this object from the data: `shared` still has its two ports. Cloning a
  // cleared object is no error either and gives another empty one.
  eval("a.clear(); var empty = a.clone();");
  EXPECT_EQ(eval("shared.getNumPorts()").toInt32(), 2);
  // Methods and properties fail alike on an empty object, with the name of the member in front of
  // the text.
  EXPECT_EQ(errorOf("empty.getNumPorts()"), "getNumPorts: Condition data_ failed.");
  EXPECT_EQ(errorOf("a.name"), "name: Condition data_ failed.");
}

TEST_F(ScriptPortNetworkTest, FailuresCarryTheMethodNameAndTheWrap) {
  loadLine();
  writeLines("four.s4p", 4, {{0, 2}, {1, 3}});
  ASSERT_TRUE(QDir(dir_.path()).mkdir("taken.s2p"));  // a folder where the file would go
  eval("var f = loadBlockFromFile(tmp + '/four.s4p');");
  // Each text is compared as a prefix, so a row may stop before a part that varies, such as the
  // path in the save error, or before a reason that this test does not fix, as for 'H'.
  struct Case {
    const char* script;
    QString error;
  } cases[] = {
      {"loadBlockFromFile()",
       "loadBlockFromFile: loadBlockFromFile expects a file name as its first argument."},
      {"loadBlockFromFile(1, 2, 3, 4, 5, 6, 7)",
       "loadBlockFromFile: loadBlockFromFile takes at most six arguments; it was given 7."},
      {"a.convertParameterType('ABCD')",
       "convertParameterType: Error converting parameter type in matrix \"line.s2p\". Invalid "
       "parameter type \"ABCD\" given; expected one of S, Y, Z, H, G, T, A."},
      {"a.convertParameterType('H')",
       "convertParameterType: Error converting parameter type in matrix \"line.s2p\". "},
      {"a.convertReferenceImpedance(75)",
       "convertReferenceImpedance: Error converting to new reference impedance in matrix "
       "\"line.s2p\". Converting reference impedance is not implemented."},
      {"a.reorderPorts([1, 1])",
       "reorderPorts: Error reordering ports for matrix \"line.s2p\". Invalid ports given for "
       "reordering"},
      {"a.reorderPorts([1])",
       "reorderPorts: Error reordering ports for matrix \"line.s2p\". Invalid ports given for "
       "reordering"},
      {"f.reducePorts([])",
       "reducePorts: Error reducing the number of ports for matrix \"four.s4p\". reducePorts "
       "expects a list of port numbers as its first argument; the list is empty."},
      {"f.reducePorts([1, 2])",
       "reducePorts: Error reducing the number of ports for matrix \"four.s4p\". Reducing "
       "ports is not implemented."},
      {"a.saveMatrixToTouchstone(tmp + '/taken')",
       "saveMatrixToTouchstone: Error saving matrix \"line.s2p\". Error saving file \""},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(errorOf(c.script).startsWith(c.error))
        << "script " << c.script << "\n  got " << errorOf(c.script).toStdString();
  // The file path follows the quote in this text, so the comparison stops there.
  const QString missing = errorOf("loadBlockFromFile(tmp + '/absent.s2p')");
  EXPECT_TRUE(
      missing.startsWith("loadBlockFromFile: Error loading Touchstone file. Error "
                         "loading file \""))
      << missing.toStdString();
  // Refused conversions leave the network as it was; accepted no-ops too.
  EXPECT_EQ(errorOf("a.convertReferenceImpedance(50); f.reducePorts([2, 1, 4, 3])"), "<no error>");
  // 2 + 4 = 6: neither the refused nor the accepted calls removed a port.
  EXPECT_EQ(eval("a.getNumPorts() + f.getNumPorts()").toInt32(), 6);
}

}  // namespace

namespace {

// |S21| = |S12| = g on 1..10 GHz: the largest singular value is g.
Complex gainLine(int r, int c, double hz, const QVector<double>& gains) {
  if (r == c)
    return 0.0;
  // Maps 1 GHz to index 0, 4 GHz to index 3 and so on. Rounding absorbs floating-point error in
  // the frequency. The grid must hold whole GHz values from 1 up to gains.size(), or the index
  // leaves the list.
  const int point = static_cast<int>(std::lround(hz / 1e9)) - 1;
  // S12 and S21 get the same value and the diagonal is 0, so both singular values equal the gain.
  return std::polar(gains.at(point), -2.0 * M_PI * hz * kTau);
}

TEST_F(ScriptPortNetworkTest, PassivityCheckFindsTheViolationBand) {
  // Gains above 1 sit at 4, 5 and 10 GHz: one band inside the sweep and one at its last point.
  const QVector<double> gains = {0.5, 0.5, 0.5, 1.2, 1.2, 0.5, 0.5, 0.5, 0.5, 1.1};
  writeTouchstone("g.s2p", 2, gigahertz(10, 1.0),
                  [&](int r, int c, double hz) { return gainLine(r, c, hz, gains); });
  // The threshold of 1.5 lies above the largest gain, 1.2, so the second check passes on the same
  // data.
  eval(
      "var a = loadBlockFromFile(tmp + '/g.s2p'); var p = a.checkPassivity();"
      "var q = a.checkPassivity(1.5);");
  EXPECT_FALSE(eval("p.passive").toBool());
  EXPECT_TRUE(eval("q.passive").toBool());
  ScriptPortNetwork* a = qobject_cast<ScriptPortNetwork*>(eval("a").toQObject());
  ASSERT_NE(a, nullptr);
  // The network holds the last check; the first result object kept its own copy.
  EXPECT_TRUE(a->getData()->getPassivityInfo().passive_);
  // Runs the default check again, because the stored result is still that of the 1.5 threshold.
  eval("a.checkPassivity();");
  const Core::PassivityInfo& info = a->getData()->getPassivityInfo();
  ASSERT_EQ(info.sigma_max_.size(), 10);
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(info.sigma_max_.at(i), gains.at(i), 1e-8);
  // A band starts at its first violating point and ends at the first point that passes again: 4
  // and 5 GHz violate, so it ends at 6 GHz. A violation at the last point has no such successor
  // and ends where it starts, at 10 GHz.
  EXPECT_EQ(info.violation_starts_, (QVector<double>{4e9, 10e9}));
  EXPECT_EQ(info.violation_ends_, (QVector<double>{6e9, 10e9}));
  // A threshold must be a finite number above zero; negative zero is refused like zero.
  for (const char* threshold : {"'x'", "0", "-0", "-1", "NaN", "Infinity", "-Infinity"}) {
    SCOPED_TRACE(threshold);
    EXPECT_EQ(errorOf(QString("a.checkPassivity(%1)").arg(threshold)),
              "checkPassivity: Error checking passivity for matrix \"g.s2p\". Invalid passivity "
              "threshold given.");
  }
}

TEST_F(ScriptPortNetworkTest, InterpolationKeepsTheLineDelay) {
  loadLine();
  // 19 points from 1 to 10 GHz give a step of 0.5 GHz, so every second point lies midway between
  // two points of the file.
  eval(
      "var b = a.clone(); b.interpolateMatrix(1e9, 10e9, 19, 'lin');"
      "var c = a.clone(); c.interpolateMatrix(1e9, 10e9, 19, 'linear');");
  const QVariantList hz =
      eval("Util.createArrayFromDoubleVector(b.getMatrixFreqDataHz())").toVariant().toList();
  const QVariantList im = eval("Util.createArrayFromDoubleVector(b.getMatrixComponentImData(1, 0))")
                              .toVariant()
                              .toList();
  ASSERT_EQ(hz.size(), 19);
  for (int i = 0; i < 19; ++i) {
    EXPECT_NEAR(hz.at(i).toDouble(), 1e9 + i * 0.5e9, 1.0);
    // The tolerance is tight enough to tell the methods apart. Averaging the complex neighbours,
    // 18 degrees apart, would shrink the midpoint by cos(9 degrees) = 0.988: at 1.5 GHz that is
    // about 0.448 instead of 0.454.
    EXPECT_NEAR(im.at(i).toDouble(), std::sin(-2.0 * M_PI * hz.at(i).toDouble() * kTau), 1e-6);
  }
  // 'lin' and 'linear' name the same scale and must give identical text.
  EXPECT_EQ(
      eval("b.exportMatrixToTouchstoneString() == c.exportMatrixToTouchstoneString()").toBool(),
      true);
  eval("var before = a.exportMatrixToTouchstoneString();");
  // Scale names are case-sensitive, the stop must lie above the start, both must be finite, and
  // the number of points has an upper limit.
  const struct {
    const char* call;
    const char* reason;
  } refused[] = {
      {"a.interpolateMatrix(1e9, 10e9, 19, 'Log')", "Invalid scale given."},
      {"a.interpolateMatrix(10e9, 1e9, 19, 'lin')", "Invalid frequency range given."},
      {"a.interpolateMatrix(1e9, 1e9, 19, 'lin')", "Invalid frequency range given."},
      {"a.interpolateMatrix(NaN, 10e9, 19, 'lin')", "Invalid frequency range given."},
      {"a.interpolateMatrix(1e9, Infinity, 19, 'log')", "Invalid frequency range given."},
      {"a.interpolateMatrix(1e9, 10e9, 2000000000, 'lin')",
       "Too many frequency points given: 2000000000."},
  };
  // The whole message is compared here, with the reason directly after the common part.
  for (const auto& c : refused)
    EXPECT_EQ(errorOf(c.call),
              QString("interpolateMatrix: Parameter matrix interpolation failed for matrix "
                      "\"line.s2p\". ") +
                  c.reason)
        << c.call;
  // A refused call leaves the network as it was.
  EXPECT_EQ(eval("a.exportMatrixToTouchstoneString() == before").toBool(), true);
}

TEST_F(ScriptPortNetworkTest, DbDifferenceIsAQueryOnBothNetworks) {
  // Half the gain is 20 log10(2) dB below; the other grid is resampled onto ours.
  loadLine();
  // 20 points in steps of 0.5 GHz against 10 in steps of 1 GHz, so the networks cannot be compared
  // point by point without resampling.
  writeTouchstone("half.s2p", 2, gigahertz(20, 0.5),
                  [](int r, int c, double hz) { return 0.5 * idealLine(r, c, hz, 0, 1, kTau); });
  eval(
      "var h = loadBlockFromFile(tmp + '/half.s2p');"
      "var before = [a.exportMatrixToTouchstoneString(), h.exportMatrixToTouchstoneString()];");
  // The result is a positive distance in both directions, about 6.02 dB, whichever network is the
  // receiver.
  EXPECT_NEAR(eval("a.getDbMaxDifference(h, 0)").toNumber(), 20.0 * std::log10(2.0), 1e-6);
  EXPECT_NEAR(eval("h.getDbMaxDifference(a, 3e9)").toNumber(), 20.0 * std::log10(2.0), 1e-6);
  EXPECT_TRUE(eval("a.exportMatrixToTouchstoneString() == before[0] &&"
                   " h.exportMatrixToTouchstoneString() == before[1]")
                  .toBool());
  // Single-ended 4-ports compare SDD21: two lines at full gain against one at half.
  writeLines("full.s4p", 4, {{0, 2}, {1, 3}});
  writeTouchstone("mixed.s4p", 4, gigahertz(5, 2.0), [](int r, int c, double hz) {
    return idealLine(r, c, hz, 0, 2, kTau) + 0.5 * idealLine(r, c, hz, 1, 3, kTau);
  });
  eval("var f = loadBlockFromFile(tmp + '/full.s4p'), m = loadBlockFromFile(tmp + '/mixed.s4p');");
  // SDD21 = (T + T/2) / 2 = 0.75 T.
  EXPECT_NEAR(eval("f.getDbMaxDifference(m, 0)").toNumber(), -20.0 * std::log10(0.75), 1e-6);
  // The comparison formed SDD21 without converting the network itself, which still shows its
  // single-ended names.
  EXPECT_TRUE(eval("'S31' in f.getMatrixReData()").toBool());
  EXPECT_TRUE(errorOf("a.getDbMaxDifference(null, 0)")
                  .endsWith("getDbMaxDifference expects a network as its first argument."));
  // A 1-port has only S11, so there is no S21 to compare.
  writeTouchstone("one.s1p", 1, gigahertz(10, 1.0), [](int, int, double) { return 0.1; });
  EXPECT_TRUE(errorOf("var one = loadBlockFromFile(tmp + '/one.s1p'); a.getDbMaxDifference(one, 0)")
                  .endsWith("getDbMaxDifference compares the through path S21, which the network "
                            "\"one.s1p\" does not have."));
}

TEST_F(ScriptPortNetworkTest, FittingRefusesAnOddPoleCount) {
  loadLine();
  // Five poles are refused, so the matrix must not reach the fit with an odd count.
  const QString error =
      errorOf("var s = a.getMatrixFreqDataHz(); a.fitMatrix(5, true, false, null)");
  EXPECT_TRUE(error.startsWith("fitMatrix: Error fitting matrix for matrix \"line.s2p\". "))
      << error.toStdString();
  EXPECT_TRUE(error.contains("Number of poles must be even.")) << error.toStdString();
}

}  // namespace

namespace {

TEST_F(ScriptPortNetworkTest, PassivityEnforcementClipsOnlyTheViolations) {
  // Same gains as in the passivity check: 1.2 at 4 and 5 GHz and 1.1 at 10 GHz must come down to
  // 1, the 0.5 points must stay.
  const QVector<double> gains = {0.5, 0.5, 0.5, 1.2, 1.2, 0.5, 0.5, 0.5, 0.5, 1.1};
  writeTouchstone("g.s2p", 2, gigahertz(10, 1.0),
                  [&](int r, int c, double hz) { return gainLine(r, c, hz, gains); });
  eval("var a = loadBlockFromFile(tmp + '/g.s2p'); a.checkPassivity();");
  EXPECT_TRUE(eval("a.enforcePassivity()").toBool());
  ScriptPortNetwork* a = qobject_cast<ScriptPortNetwork*>(eval("a").toQObject());
  ASSERT_NE(a, nullptr);
  // The stored check result belonged to the old matrix.
  EXPECT_TRUE(a->getData()->getPassivityInfo().sigma_max_.isEmpty());
  EXPECT_TRUE(eval("a.checkPassivity().passive").toBool());
  const QVariantList db = eval("Util.createArrayFromDoubleVector(a.getMatrixComponentDbData(1, 0))")
                              .toVariant()
                              .toList();
  // min(gain, 1) is the expected gain: 1.2 and 1.1 become 0 dB, and 0.5 stays at about -6.02 dB,
  // so scaling the whole matrix down would fail.
  for (int i = 0; i < 10; ++i)
    EXPECT_NEAR(db.at(i).toDouble(), 20.0 * std::log10(std::min(gains.at(i), 1.0)), 1e-6) << i;
}

// A network stored as Z, Y, T or ABCD (here read from its own Touchstone file)
// is checked and enforced in its S form and stays of its type: the violating
// points end at gain 1, the others keep theirs.
TEST_F(ScriptPortNetworkTest, PassivityEnforcementOfEveryStoredTypeReadFromDisk) {
  // 1 to 9 GHz: the 50 ps line's phase stays clear of 0 and 180 degrees, where
  // the unit-gain line has no Z, Y or ABCD matrix.
  const QVector<double> gains = {0.5, 0.5, 1.2, 1.2, 0.5, 0.5, 0.5, 0.5, 1.1};
  writeTouchstone("g.s2p", 2, gigahertz(9, 1.0),
                  [&](int r, int c, double hz) { return gainLine(r, c, hz, gains); });
  // "S" is the plain case without a real conversion; the other types have to go to S and back.
  for (const char* type : {"S", "Z", "Y", "T", "A"}) {
    SCOPED_TRACE(type);
    const QString file = QString("%1/g_%2.s2p").arg(dir_.path(), type);
    // Both values are filled in by one arg() call, so a percent sequence in the temporary path is
    // not taken for another placeholder.
    eval(QString("var g = loadBlockFromFile(tmp + '/g.s2p'); g.convertParameterType('%1');"
                 "g.saveMatrixToTouchstone('%2'); var a = loadBlockFromFile('%2');")
             .arg(type, file));
    // The type letter in the Touchstone option line shows that the file was read back in its own
    // type, not as S.
    EXPECT_TRUE(eval("a.exportMatrixToTouchstoneString()")
                    .toString()
                    .contains(QString(" %1 RI").arg(type)));
    EXPECT_FALSE(eval("a.checkPassivity().passive").toBool());
    EXPECT_TRUE(eval("a.enforcePassivity()").toBool());
    EXPECT_TRUE(eval("a.exportMatrixToTouchstoneString()")
                    .toString()
                    .contains(QString(" %1 RI").arg(type)));
    EXPECT_TRUE(eval("a.checkPassivity().passive").toBool());
    // Needed before reading levels: the expected gains describe S entries, not those of Z, Y, T or
    // ABCD.
    eval("a.convertParameterType('S');");
    EXPECT_EQ(eval("a.checkQualityPassivity(true)").toNumber(), 100.0);
    // Checks S21 and S12, since both carry the gain and both had to be clipped.
    for (const auto& [row, col] : {std::pair{1, 0}, std::pair{0, 1}}) {
      const QVariantList db = eval(QString("Util.createArrayFromDoubleVector("
                                           "a.getMatrixComponentDbData(%1, %2))")
                                       .arg(row)
                                       .arg(col))
                                  .toVariant()
                                  .toList();
      ASSERT_EQ(db.size(), gains.size());
      for (int i = 0; i < gains.size(); ++i)
        EXPECT_NEAR(db.at(i).toDouble(), 20.0 * std::log10(std::min(gains.at(i), 1.0)), 1e-6) << i;
    }
  }
}

TEST_F(ScriptPortNetworkTest, ANetworkNeverLoadedIsRefusedInWords) {
  eval("var e = new PortNetwork();");
  const QString none =
      QStringLiteral(" has nothing to work on: the network holds no parameter data.");
  // The text ends with the method's own name and the shared reason, so only that ending is
  // compared. The arguments themselves are ordinary ones, which leaves the missing data as the
  // cause.
  struct Case {
    const char* script;
    QString ending;
  } cases[] = {
      {"e.getMatrixComponentDbData(0, 0)", "getMatrixComponentDbData" + none},
      {"e.checkQualityCausality(true)", "checkQualityCausality" + none},
      {"e.checkQualityCausalityPulse(true, 30e-12, 10e9)", "checkQualityCausalityPulse" + none},
      {"e.checkQuality(true, false, false, false, 0, 0)", "checkQuality" + none},
      {"e.checkCausality(0, 0)", "checkCausality" + none},
      {"e.convertToTimeParameters()", "convertToTimeParameters" + none},
      {"e.getDbMaxDifference(e, 0)", "getDbMaxDifference" + none},
  };
  for (const Case& c : cases) {
    const QString error = errorOf(c.script);
    EXPECT_TRUE(error.endsWith(c.ending)) << c.script << "\n  got " << error.toStdString();
  }
  // Nothing was checked, so there is nothing to enforce.
  EXPECT_EQ(errorOf("if (e.enforceCausality() !== false) throw new Error('enforced')"),
            "<no error>");
}

// Enforcement works from the records of an earlier check and needs one for each component;
// otherwise it returns false without an error.
TEST_F(ScriptPortNetworkTest, CausalityEnforcementNeedsACompleteCheck) {
  writeTouchstone("line.s2p", 2, gigahertz(100, 0.1),
                  [](int r, int c, double hz) { return idealLine(r, c, hz, 0, 1, kTau); });
  // Checks the single component (0, 1) and so leaves three of the four without a record.
  eval("var a = loadBlockFromFile(tmp + '/line.s2p'); var one = a.checkCausality(0, 1);");
  EXPECT_EQ(eval("one.length").toInt32(), 1);
  EXPECT_FALSE(eval("a.enforceCausality()").toBool());
  // -1 for row and column selects all of them: 2 x 2 = 4 records.
  eval("var all = a.checkCausality(-1, -1, CausalityMethod.FrequencyDomain);");
  EXPECT_EQ(eval("all.length").toInt32(), 4);
  EXPECT_EQ(eval("typeof all[3].causal").toString(), "boolean");
  EXPECT_TRUE(eval("a.enforceCausality()").toBool());
  // The records are used up by the enforcement.
  EXPECT_FALSE(eval("a.enforceCausality()").toBool());
  // A matrix without low-frequency data cannot be checked.
  writeTouchstone("high.s2p", 2, gigahertz(20, 1.0),
                  [](int r, int c, double hz) { return idealLine(r, c, hz, 0, 1, kTau); });
  EXPECT_EQ(errorOf("loadBlockFromFile(tmp + '/high.s2p').checkCausality(-1, -1)"),
            "checkCausality: Error checking causality for matrix \"high.s2p\". There is no low "
            "frequency data in this matrix, causality can't be checked.");
}

}  // namespace

namespace {

TEST_F(ScriptPortNetworkTest, QualityPercentagesAndTheirPacking) {
  // Two of ten points at 1.2: each costs (1.2 - 1.00001) / 0.1 of the ten
  // points, 1 - 3.9998 / 10 = 60.00 % passive; the line is reciprocal.
  const QVector<double> gains = {0.5, 0.5, 0.5, 1.2, 1.2, 0.5, 0.5, 0.5, 0.5, 0.5};
  writeTouchstone("g.s2p", 2, gigahertz(10, 1.0),
                  [&](int r, int c, double hz) { return gainLine(r, c, hz, gains); });
  eval("var a = loadBlockFromFile(tmp + '/g.s2p');");
  EXPECT_DOUBLE_EQ(eval("a.checkQualityPassivity(true)").toNumber(), 60.0);
  EXPECT_DOUBLE_EQ(eval("a.checkQualityReciprocity(true)").toNumber(), 100.0);
  // A check that is switched off contributes 0, and with all flags false the combined figure is 0
  // as well.
  for (const char* call :
       {"a.checkQualityPassivity(false)", "a.checkQualityReciprocity(false)",
        "a.checkQualityCausality(false)", "a.checkQualityCausalityPulse(false, 1e-11, 1e10)",
        "a.checkQuality(false, false, false, false, 0, 0)"})
    EXPECT_EQ(eval(call).toNumber(), 0.0) << call;
  // Each figure is rounded to whole percent and takes three decimal digits, enough for 100.
  // Passivity is counted in units of 1e6 and reciprocity in units of 1e9: 100 * 1e9 + 60 * 1e6 =
  // 100060000000.
  EXPECT_EQ(eval("a.checkQuality(false, false, true, true, 0, 0)").toNumber(), 100060000000.0);
  // No exact value is known for this response, so only its range and its rounding are checked.
  const double c = eval("a.checkQualityCausality(true)").toNumber();
  EXPECT_GE(c, 0.0);
  EXPECT_LE(c, 100.0);
  // Whole hundredths of a percent, nothing beyond.
  EXPECT_EQ(std::round(c * 100.0) / 100.0, c);
  const double packed = eval("a.checkQuality(true, false, true, false, 0, 0)").toNumber();
  // Causality fills the lowest digits, rounded half up from its two decimals, with 60 percent
  // passivity above it.
  EXPECT_EQ(packed, 60000000.0 + std::floor(c + 0.5));
}

}  // namespace

namespace {

// S21 = 0.9 / (1 + j f / 5 GHz), S11 = 0.1: a rational response a few poles fit.
Complex lowPass(int r, int c, double hz) {
  if (r == c)
    return 0.1;
  // One real pole: at 5 GHz the denominator is 1 + j, so the magnitude falls from 0.9 to about
  // 0.64.
  return 0.9 / Complex(1.0, hz / 5e9);
}

TEST_F(ScriptPortNetworkTest, FittingReplacesTheMatrixByTheModel) {
  writeTouchstone("lp.s2p", 2, gigahertz(100, 0.1), lowPass);
  // The sweep on which the fitted model is evaluated: (9.5 - 0.5) / 0.25 + 1 = 37 points, the
  // count expected below.
  FrequencySweeper sweep;
  sweep.start_ = 0.5;
  sweep.stop_ = 9.5;
  sweep.step_ = 0.25;
  sweep.freq_unit_ = 3;
  // The C++ records enter the script as variant values and are passed on to the methods unchanged.
  engine_->globalObject().setProperty("sweep", engine_->newVariant(QVariant::fromValue(sweep)));
  Core::FittingOptions options;
  // The number of poles must be even; starting at 4 with a step of 2 keeps it so.
  options.num_poles_ = 4;
  options.poles_step_ = 2;
  engine_->globalObject().setProperty("options", engine_->newVariant(QVariant::fromValue(options)));
  // `a` only calculates and stores the fitting parameters. Its clone `b` has its matrix replaced
  // by the model on the sweep's grid.
  eval(
      "var a = loadBlockFromFile(tmp + '/lp.s2p'); a.calculateFittingParameters(options);"
      "var b = a.clone(); b.fitMatrix(4, true, true, sweep);");
  ScriptPortNetwork* a = qobject_cast<ScriptPortNetwork*>(eval("a").toQObject());
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(a->getData()->getFittingParameters().poles_.isEmpty());
  const QVariantList hz =
      eval("Util.createArrayFromDoubleVector(b.getMatrixFreqDataHz())").toVariant().toList();
  const QVariantList re = eval("Util.createArrayFromDoubleVector(b.getMatrixComponentReData(1, 0))")
                              .toVariant()
                              .toList();
  const QVariantList im = eval("Util.createArrayFromDoubleVector(b.getMatrixComponentImData(1, 0))")
                              .toVariant()
                              .toList();
  ASSERT_EQ(hz.size(), 37);
  // Compares the complex difference, so errors in magnitude and in phase both count. The reference
  // is computed at the returned frequencies.
  for (int i = 0; i < hz.size(); ++i)
    EXPECT_LT(std::abs(Complex(re.at(i).toDouble(), im.at(i).toDouble()) -
                       lowPass(1, 0, hz.at(i).toDouble())),
              1e-4)
        << hz.at(i).toDouble();
}

TEST_F(ScriptPortNetworkTest, PortDefinitionsFollowTheMappingList) {
  writeLines("four.s4p", 4, {{0, 2}, {1, 3}});
  eval(
      "var f = loadBlockFromFile(tmp + '/four.s4p'); var plain = "
      "f.exportMatrixToTouchstoneString();"
      "f.convertToDifferentialWithDefaultMapping();");
  EXPECT_TRUE(eval("'SDD21' in f.getMatrixReData()").toBool());
  // An empty list (or a value that is no mapping list) means single-ended.
  eval("f.convertPortDefinitionType([]);");
  EXPECT_TRUE(eval("'S31' in f.getMatrixReData()").toBool());
  // Three mappings are too many for a 4-port, which has ports for two pairs only.
  PelzoParameterMatrix::PortDefinitionMappings three(3);
  engine_->globalObject().setProperty("three", engine_->newVariant(QVariant::fromValue(three)));
  EXPECT_EQ(errorOf("f.convertPortDefinitionType(three)"),
            "convertPortDefinitionType: Error converting to hybrid-mode in matrix \"four.s4p\". "
            "Invalid port mapping given for port definition conversion.");
}

}  // namespace

namespace {

// Quality figures rate the S form, lie between 0 and 100, and what cannot
// be rated is a script error, never NaN or an out-of-range number.
TEST_F(ScriptPortNetworkTest, QualityFiguresAreRatedOnSWithinTheirRange) {
  // Z = 50 ohm against 50 ohm is S = 0: fully passive.
  writeFile("z.s1p", "# GHz Z RI R 50\n1 50 0\n2 50 0\n3 50 0\n");
  eval("var z = loadBlockFromFile(tmp + '/z.s1p');");
  EXPECT_EQ(eval("z.checkQualityPassivity(true)").toNumber(), 100.0);
  // |S21| = 10 is far from passive, but no less than 0 percent.
  writeFile("gain.s2p", "# GHz S RI\n1 0 0 10 0 10 0 0 0\n2 0 0 10 0 10 0 0 0\n");
  eval("var g = loadBlockFromFile(tmp + '/gain.s2p');");
  EXPECT_EQ(eval("g.checkQualityPassivity(true)").toNumber(), 0.0);
  writeFile("nan.s1p", "# GHz S RI\n1 nan 0\n2 0.5 0\n");
  eval("var n = loadBlockFromFile(tmp + '/nan.s1p'); var e = new PortNetwork();");
  loadLine();

  const char* refused[] = {
      "e.checkQualityPassivity(true)",
      "e.checkQualityReciprocity(true)",
      "n.checkQualityPassivity(true)",
      "z.checkQualityCausality(true)",  // a 1-port has no through path
      "a.checkQualityCausalityPulse(true, -1e-12, 1e9)",
      "a.checkQualityCausalityPulse(true, NaN, 1e9)",
      "a.checkQualityCausalityPulse(true, Infinity, 1e9)",
      "a.checkQualityCausalityPulse(true, 1e300, 1e9)",
      "a.checkQualityCausalityPulse(true, 20e-12, -1)",
      "a.checkQuality(false, true, false, false, -1, -1)",
      "a.checkCausality(0, 0, 99)",
      "a.checkCausality(0, 0, -1)",
      "a.checkCausality(0, 0, NaN)",
  };
  for (const char* call : refused) {
    SCOPED_TRACE(call);
    EXPECT_FALSE(errorOf(call).isEmpty());
  }
  // With a usable pulse and frequency the figure is only known to be a percentage, so just its
  // range is checked.
  const double pulse = eval("a.checkQualityCausalityPulse(true, 20e-12, 10e9)").toNumber();
  EXPECT_GE(pulse, 0.0);
  EXPECT_LE(pulse, 100.0);
}

}  // namespace
