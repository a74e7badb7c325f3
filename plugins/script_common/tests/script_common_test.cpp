// The Common plugin's globals and value conversions.
#include "core/records/frequency_sweeper.h"
#include "plugins/script_common/tests/script_common_fixture.h"
#include "solver/public/script_check_results.h"

namespace {

using ScriptCommonTest = ScriptCommonFixture;

TEST_F(ScriptCommonTest, PluginIdentityAndGlobals) {
  EXPECT_EQ(plugin_.getName(), "Common Scripting Functionality");
  EXPECT_EQ(plugin_.getKind(), "script");
  EXPECT_EQ(plugin_.getOrder(), 100);
  EXPECT_TRUE(plugin_.init());
  // Checks the type of the globals as well as their presence, since the other tests call them
  // directly.
  EXPECT_TRUE(eval("typeof Common == 'object' && typeof loadBlockFromFile == 'function'"
                   " && typeof sendDataCausalityInfoQVector == 'function'")
                  .toBool());
  // Scripts see the causality methods as plain numbers, so a reordered enum would change the
  // meaning of existing scripts.
  EXPECT_EQ(eval("CausalityMethod.FrequencyDomain").toInt32(), 0);
  EXPECT_EQ(eval("CausalityMethod.TimeDomain").toInt32(), 1);
}

// The three calls reach three successive checks: the argument count, the type of the list
// elements, and the sending itself.
TEST_F(ScriptCommonTest, SendingCausalityInfosChecksItsArguments) {
  EXPECT_EQ(errorOf("sendDataCausalityInfoQVector([])"),
            "sendDataCausalityInfoQVector: Invalid number of arguments, exactly 2 arguments "
            "required.");
  // The number 1 is no causality info. The error names its index and comes before any attempt to
  // send, which with the same ID 3 would fail with the text expected below.
  EXPECT_EQ(errorOf("sendDataCausalityInfoQVector([1], 3)"),
            "sendDataCausalityInfoQVector: No causality info at index 0.");
  // No channel in a command-line run: nothing can be sent.
  EXPECT_EQ(errorOf("sendDataCausalityInfoQVector([], 3)"),
            "sendDataCausalityInfoQVector: Error sending message with data ID 3.");
}

// Wrappers made without a data object must raise on a property read instead of returning a default
// such as false, which a script could take for a real result.
TEST_F(ScriptCommonTest, ResultObjectsWithoutDataRaise) {
  engine_->globalObject().setProperty(
      "p", engine_->newQObject(new ScriptPassivityInfo(), QScriptEngine::ScriptOwnership));
  engine_->globalObject().setProperty(
      "c", engine_->newQObject(new ScriptCausalityInfo(), QScriptEngine::ScriptOwnership));
  // The two classes word the failed condition differently, and both texts are compared in full.
  EXPECT_EQ(errorOf("p.passive"), "passive: Condition failed.");
  EXPECT_EQ(errorOf("c.causal"), "causal: Condition data_ failed.");
  // The counterpart with data: the same property now returns its value, so the error above comes
  // from the missing data and not from the property.
  auto info = QSharedPointer<Core::PassivityInfo>::create();
  info->passive_ = true;
  engine_->globalObject().setProperty(
      "q", engine_->newQObject(new ScriptPassivityInfo(info), QScriptEngine::ScriptOwnership));
  EXPECT_TRUE(eval("q.passive").toBool());
}

}  // namespace

namespace {

// Loads one 4-port as the script variable `t`. Its two lines are not coupled to each other, so an
// extracted half can be recognised by its gain alone.
class CommonNamespaceTest : public ScriptCommonFixture {
 protected:
  // The delay turns the phase and leaves the magnitude alone, so the dB checks do not depend on
  // it.
  static constexpr double kTau = 40e-12;
  void SetUp() override {
    ScriptCommonFixture::SetUp();
    // Lines 1-2 and 3-4, the second at half gain, so the halves differ.
    writeTouchstone("thru.s4p", 4, gigahertz(5, 2.0), [](int r, int c, double hz) {
      // The sum works because the two lines occupy different ports: an element belongs to one line
      // or the other, or is zero when it joins ports of both.
      return idealLine(r, c, hz, 0, 1, kTau) + 0.5 * idealLine(r, c, hz, 2, 3, kTau);
    });
    eval("var t = loadBlockFromFile(tmp + '/thru.s4p');");
  }
  // Reads S21 in dB at the first frequency point. One point is enough, as the gains of these lines
  // do not change with frequency.
  double s21Db(const QString& net) {
    return eval("Util.createArrayFromDoubleVector(" + net + ".getMatrixComponentDbData(1, 0))[0]")
        .toNumber();
  }
};

// The flag selects the pairs: true takes ports 1-2 and 3-4, false takes 1-3 and 2-4. The pair is
// appended to the base name of the input, so the results can be told apart.
TEST_F(CommonNamespaceTest, ExtractionNamesAndSplitsThePairs) {
  eval("var p = Common.extractSubmatrices(t, true);");
  EXPECT_EQ(eval("p.length").toInt32(), 2);
  EXPECT_EQ(eval("p[0].name + ',' + p[1].name").toString(), "thru_p1_p2,thru_p3_p4");
  EXPECT_NEAR(s21Db("p[0]"), 0.0, 1e-9);
  // Half gain is 20 log10(0.5), about -6.02 dB. The first pair has full gain and gives 0 dB, so
  // swapped halves would fail.
  EXPECT_NEAR(s21Db("p[1]"), 20.0 * std::log10(0.5), 1e-9);
  eval("var q = Common.extractSubmatrices(t, false);");
  EXPECT_EQ(eval("q[0].name + ',' + q[1].name").toString(), "thru_p1_p3,thru_p2_p4");
  // Extraction leaves its input a 4-port.
  EXPECT_EQ(eval("t.getNumPorts()").toInt32(), 4);
}

// Runs faulty calls through the Common functions and checks the wording a script author gets to
// see. The bad inputs are null, plain numbers, a cleared wrapper, a network without data and one
// with a single point.
TEST_F(CommonNamespaceTest, ErrorTexts) {
  writeTouchstone("two.s2p", 2, gigahertz(3, 1.0),
                  [](int r, int c, double hz) { return idealLine(r, c, hz, 0, 1, kTau); });
  // `empty` is still a wrapper object, but without a network. It is cleared on a clone so that `t`
  // stays usable.
  eval("var two = loadBlockFromFile(tmp + '/two.s2p'); var empty = t.clone(); empty.clear();");
  // One frequency point loads without trouble but gives no frequency step, which the conversion to
  // time needs.
  writeTouchstone("point.s2p", 2, gigahertz(1, 1.0),
                  [](int r, int c, double hz) { return idealLine(r, c, hz, 0, 1, kTau); });
  eval("var point = loadBlockFromFile(tmp + '/point.s2p');");
  // A valid sweep, so that the combineMatrices row using it fails because of its empty list and
  // not because of the sweep. The `{}` row tests the opposite case.
  FrequencySweeper sweep;
  sweep.start_ = 1.0;
  sweep.stop_ = 5.0;
  sweep.step_ = 1.0;
  sweep.freq_unit_ = 3;
  engine_->globalObject().setProperty("sweep", engine_->newVariant(QVariant::fromValue(sweep)));
  // `error` is the start of the expected text. The row for extractSubmatrices(two, true) gives
  // just the fixed prefix and leaves the detail open.
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"Common.cascadePortNetworks([two])",
       "cascadePortNetworks: Error cascading matrices. At least two matrices must be given for "
       "cascading."},
      {"Common.cascadePortNetworks([two, null, two])",
       "cascadePortNetworks: Error cascading matrices. Empty port network at index 1 "
       "encountered while cascading."},
      {"Common.cascadePortNetworks([two, empty])",
       "cascadePortNetworks: Error cascading matrices. Empty port network at index 1 "
       "encountered while cascading."},
      {"Common.deembedPortNetworks([], two, 0)",
       "deembedPortNetworks: Error performing de-embedding. No matrices given for "
       "de-embedding."},
      {"Common.deembedPortNetworks([two], null, 0)",
       "deembedPortNetworks: Error performing de-embedding. Empty cascaded matrix encountered "
       "while de-embedding."},
      {"Common.deembedPortNetworks([two, 5], two, 0)",
       "deembedPortNetworks: Error performing de-embedding. Empty port network at index 1 "
       "encountered while de-embedding."},
      {"Common.extractSubmatrices(null, true)",
       "extractSubmatrices: Error extracting matrices. Empty combined matrix given."},
      {"Common.extractSubmatrices(empty, true)",
       "extractSubmatrices: Error extracting matrices. Empty combined matrix given."},
      {"Common.extractSubmatrices(two, true)", "extractSubmatrices: Error extracting matrices. "},
      {"Common.combineMatrices([], false, sweep)",
       "combineMatrices: Error combining matrices. No matrices given for combining."},
      {"Common.combineMatrices([two], true, {})",
       "combineMatrices: Error combining matrices. Invalid frequency sweeper given for user "
       "frequencies."},
      {"Common.calculateTimeParameters([two, null])",
       "calculateTimeParameters: Error calculating Time-Parameters. Error calculating "
       "Time-Parameters for \"\". Empty port network at index 1 encountered while calculating "
       "Time-Parameters."},
      {"Common.calculateTimeParameters([empty])",
       "calculateTimeParameters: Error calculating Time-Parameters. Error calculating "
       "Time-Parameters for \"\". Empty port network at index 0 encountered while calculating "
       "Time-Parameters."},
      {"Common.calculateTimeParameters([two, new PortNetwork()])",
       "calculateTimeParameters: Error calculating Time-Parameters. Error calculating "
       "Time-Parameters for \"\". The port network at index 1 holds no parameter data."},
      {"Common.calculateTimeParameters([point])",
       "calculateTimeParameters: Error calculating Time-Parameters. Error calculating "
       "Time-Parameters for \"point.s2p\". The port network at index 0 has a single frequency "
       "point; the conversion to time needs at least two."},
      {"Common.calculateTimeParameters([5])",
       "calculateTimeParameters: Error calculating Time-Parameters. Error calculating "
       "Time-Parameters for \"\". Empty port network at index 0 encountered while calculating "
       "Time-Parameters."},
  };
  for (const Case& c : cases) {
    const QString error = errorOf(c.script);
    EXPECT_TRUE(error.startsWith(c.error)) << c.script << "\n  got " << error.toStdString();
    // Bad arguments must be explained in words. A text with "Condition " would mean that the call
    // ran into a bare assertion instead of a check with a message of its own.
    EXPECT_FALSE(error.contains("Condition ")) << c.script << "\n  got " << error.toStdString();
  }
}

}  // namespace

namespace {

// Loads a matched 100 ps line as `a`, with 100 points from 0.1 to 10 GHz. The tests below rely on
// that step and on that last frequency.
class TimeAndCombinationTest : public ScriptCommonFixture {
 protected:
  static constexpr double kTau = 100e-12;
  void SetUp() override {
    ScriptCommonFixture::SetUp();
    writeTouchstone("line.s2p", 2, gigahertz(100, 0.1),
                    [](int r, int c, double hz) { return idealLine(r, c, hz, 0, 1, kTau); });
    eval("var a = loadBlockFromFile(tmp + '/line.s2p');");
  }
};

TEST_F(TimeAndCombinationTest, PulseResponsePeaksAtTheLineDelay) {
  eval("var r = Common.calculateTimeParameters([a]);");
  // An empty list gives an empty list here, whereas combineMatrices and deembedPortNetworks raise
  // an error for one.
  EXPECT_EQ(eval("Common.calculateTimeParameters([]).length").toInt32(), 0);
  // The converted network keeps the name and the port count of its input.
  EXPECT_EQ(eval("r.length + ' ' + r[0].name + ' ' + r[0].getNumPorts()").toString(),
            "1 line.s2p 2");
  // The input keeps its frequency points.
  EXPECT_EQ(eval("Util.createArrayFromDoubleVector(a.getMatrixFreqDataHz()).length").toInt32(),
            100);
  // Real parts along the time axis. A step of 0.1 GHz gives a period of 10 ns, which 200 samples
  // of 50 ps fill exactly.
  const QVariantList s21 =
      eval("Util.createArrayFromDoubleVector(r[0].getMatrixComponentReData(1, 0))")
          .toVariant()
          .toList();
  // 0..10 GHz in 0.1 GHz steps: 200 samples of 50 ps.
  ASSERT_EQ(s21.size(), 200);
  // Index of the largest sample; the strict comparison keeps the first one if several are equal.
  int peak = 0;
  for (int i = 1; i < s21.size(); ++i)
    if (s21.at(i).toDouble() > s21.at(peak).toDouble())
      peak = i;
  // Pulse centre: 1.2 rise times + 20 ps after the line delay, with the
  // default rise time 3 sqrt(-2 ln 0.2) / (2 pi f_last).
  const double rise = 3.0 * std::sqrt(-2.0 * std::log(0.2)) / (2.0 * M_PI * 10e9);
  // The rise time is about 85.7 ps, so the centre lies at 100 + 102.8 + 20 = 222.8 ps. Sample 4
  // (200 ps) is 22.8 ps away and passes; sample 5 (250 ps) is 27.2 ps away and fails. The
  // tolerance of half a sample therefore accepts a single index.
  EXPECT_NEAR(peak * 50e-12, kTau + 1.2 * rise + 20e-12, 25e-12);
  // The method converts in place and gives the same samples.
  eval("var b = a.clone(); b.convertToTimeParameters();");
  // The joined texts must be equal, so this comparison has no tolerance.
  EXPECT_TRUE(eval("Util.createArrayFromDoubleVector(b.getMatrixComponentReData(1, 0)).join() =="
                   " Util.createArrayFromDoubleVector(r[0].getMatrixComponentReData(1, 0)).join()")
                  .toBool());
}

// The line keeps ports 1 and 2 and the one-port becomes port 3, in the order of the list. Elements
// between the two parts must vanish.
TEST_F(TimeAndCombinationTest, CombinationIsBlockDiagonal) {
  writeTouchstone("refl.s1p", 1, gigahertz(100, 0.1),
                  [](int, int, double) { return Complex(0.25, 0.0); });
  // With the flag false the sweep argument is not needed, so an empty object is accepted. Both
  // files use the same 100 points.
  eval("var c = Common.combineMatrices([a, loadBlockFromFile(tmp + '/refl.s1p')], false, {});");
  EXPECT_EQ(eval("c.getNumPorts()").toInt32(), 3);
  EXPECT_EQ(eval("c.name").toString(), "");
  // Sample 5 is an arbitrary choice: the reflection is 0.25 at every frequency.
  const double s33 =
      eval("Util.createArrayFromDoubleVector(c.getMatrixComponentReData(2, 2))[5]").toNumber();
  const double s31 =
      eval("Util.createArrayFromDoubleVector(c.getMatrixComponentDbData(2, 0))[5]").toNumber();
  EXPECT_NEAR(s33, 0.25, 1e-12);
  // A coupling of zero has no finite value in dB, so the check asks for a very low level instead
  // of a fixed number.
  EXPECT_LT(s31, -100.0);
  EXPECT_NEAR(
      eval("Util.createArrayFromDoubleVector(c.getMatrixComponentDbData(1, 0))[5]").toNumber(), 0.0,
      1e-9);
}

// Parts of two references would join values of different meaning: refused by name.
TEST_F(TimeAndCombinationTest, CombinationOfTwoReferencesIsRefusedByName) {
  // Same frequency points and same values as the one-port of the test above; the 75 ohm reference
  // is what makes the combination fail.
  writeTouchstone(
      "refl75.s1p", 1, gigahertz(100, 0.1), [](int, int, double) { return Complex(0.25, 0.0); },
      75.0);
  const QString error =
      errorOf("Common.combineMatrices([a, loadBlockFromFile(tmp + '/refl75.s1p')], false, {})");
  // The end of the text is compared, which leaves the prefix to the error text tests. Networks are
  // listed by file name under their reference, so a user can see which file to change.
  EXPECT_TRUE(
      error.endsWith("Converting reference impedance is not implemented: the networks do "
                     "not share one reference impedance (50 ohm: \"line.s2p\"; 75 ohm: "
                     "\"refl75.s1p\")."))
      << error.toStdString();
}

}  // namespace

namespace {

// Compares networks made by scripts with closed formulas over the whole sweep, on complex values,
// so that an error in phase counts as much as one in magnitude.
class CascadeTest : public ScriptCommonFixture {
 protected:
  // Largest deviation of element (row, col) of `net` from the closed form.
  double deviation(const QString& net, int row, int col,
                   const std::function<Complex(double)>& expected) {
    // The frequencies are read from the result itself, so the formula is evaluated at the points
    // the network really has.
    const QVariantList hz =
        eval("Util.createArrayFromDoubleVector(" + net + ".getMatrixFreqDataHz())")
            .toVariant()
            .toList();
    const QString args = QString("(%1, %2)").arg(row).arg(col);
    const QVariantList re =
        eval("Util.createArrayFromDoubleVector(" + net + ".getMatrixComponentReData" + args + ")")
            .toVariant()
            .toList();
    const QVariantList im =
        eval("Util.createArrayFromDoubleVector(" + net + ".getMatrixComponentImData" + args + ")")
            .toVariant()
            .toList();
    // Without points the loop below would not run and the deviation would be 0, a pass for an
    // empty network.
    EXPECT_FALSE(hz.isEmpty());
    double d = 0.0;
    for (int i = 0; i < hz.size(); ++i)
      d = std::max(d, std::abs(Complex(re.at(i).toDouble(), im.at(i).toDouble()) -
                               expected(hz.at(i).toDouble())));
    return d;
  }
  // Transmission of a lossless matched line: magnitude 1 and a phase of -2 pi f tau. At 1 GHz, 250
  // ps give a quarter turn, -j.
  static Complex delay(double hz, double tau) { return std::polar(1.0, -2.0 * M_PI * hz * tau); }
  void writeLine(const QString& name, double tau) {
    writeTouchstone(name, 2, gigahertz(20, 0.5),
                    [tau](int r, int c, double hz) { return idealLine(r, c, hz, 0, 1, tau); });
  }
};

// Matched lines add their delays: 30 ps + 45 ps = 75 ps, with no reflection. The line of zero
// delay is the neutral element, so cascading it with `b` must give `b` back.
TEST_F(CascadeTest, TwoLinesGiveOneLineOfTheSummedDelay) {
  writeLine("a.s2p", 30e-12);
  writeLine("b.s2p", 45e-12);
  writeLine("thru.s2p", 0.0);
  eval(
      "var a = loadBlockFromFile(tmp + '/a.s2p'), b = loadBlockFromFile(tmp + '/b.s2p');"
      "var thru = loadBlockFromFile(tmp + '/thru.s2p');"
      "var c = Common.cascadePortNetworks([a, b]); var d = Common.cascadePortNetworks([thru, b]);");
  EXPECT_LT(deviation("c", 1, 0, [](double hz) { return delay(hz, 75e-12); }), 1e-9);
  EXPECT_LT(deviation("c", 0, 0, [](double) { return 0.0; }), 1e-9);
  EXPECT_LT(deviation("d", 1, 0, [](double hz) { return delay(hz, 45e-12); }), 1e-9);
  // A cascade belongs to no single file and gets an empty name.
  EXPECT_EQ(eval("c.name").toString(), "");
}

TEST_F(CascadeTest, OddEvenChainsOfSixEightAndSixteenPortsPairTheirLines) {
  // Lines 2k-1 -> 2k of delay tau_k; cascading two copies doubles every delay
  // and the result is sequential: port k leads to port n/2 + k.
  for (const int n : {6, 8, 16}) {
    SCOPED_TRACE(n);
    const int lines = n / 2;
    const QString file = QString("oe.s%1p").arg(n);
    // The file itself is written in odd/even numbering. The delays differ from line to line (10,
    // 20, 30 ps and so on), so a line joined to the wrong partner shows up in the phase.
    writeTouchstone(file, n, gigahertz(20, 0.5), [&](int r, int c, double hz) {
      Complex v = 0.0;
      for (int k = 0; k < lines; ++k) v += idealLine(r, c, hz, 2 * k, 2 * k + 1, 10e-12 * (k + 1));
      return v;
    });
    // The file does not say how its ports are numbered, so the script has to. The clone is taken
    // after the order is set, so that both stages of the chain carry it.
    eval("var x = loadBlockFromFile(tmp + '/" + file +
         "'); x.setPortOrderOddEven(true);"
         "var c = Common.cascadePortNetworks([x, x.clone()]);");
    for (int k = 0; k < lines; ++k) {
      // For n = 6 and k = 2 this is 2 * 10 ps * 3 = 60 ps, expected from port 3 to port 6, which
      // is element (5, 2).
      const double tau = 2.0 * 10e-12 * (k + 1);
      EXPECT_LT(deviation("c", lines + k, k, [tau](double hz) { return delay(hz, tau); }), 1e-9)
          << k;
    }
    // The input keeps its own numbering and its single delay: the renumbering for the cascade must
    // not reach `x`.
    EXPECT_TRUE(eval("x.getPortOrderOddEven()").toBool());
    EXPECT_LT(deviation("x", 1, 0, [&](double hz) { return delay(hz, 10e-12); }), 1e-9);
  }
}

TEST_F(CascadeTest, DeembeddingRecoversTheMiddleBlock) {
  writeLine("f.s2p", 30e-12);
  writeLine("g.s2p", 20e-12);
  // A mismatched, lossy, reciprocal device.
  auto device = [](int r, int c, double hz) {
    // Equal values in both directions make the device reciprocal. The power per input is 0.05
    // reflected plus 0.64 transmitted, which is below 1, hence lossy.
    return r == c ? Complex(0.2, 0.1) : 0.8 * delay(hz, 55e-12);
  };
  writeTouchstone("dut.s2p", 2, gigahertz(20, 0.5), device);
  // Index 1 says that the unknown block sits before entry 1 of [f, g], that is between the two.
  // Index 0 would place it in front of both.
  eval(
      "var f = loadBlockFromFile(tmp + '/f.s2p'), g = loadBlockFromFile(tmp + '/g.s2p');"
      "var dut = loadBlockFromFile(tmp + '/dut.s2p');"
      "var total = Common.cascadePortNetworks([f, dut, g]);"
      "var back = Common.deembedPortNetworks([f, g], total, 1);");
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c)
      EXPECT_LT(deviation("back", r, c, [&](double hz) { return device(r, c, hz); }), 1e-9);
}

// Three asymmetric 4-ports whose blocks do not commute, written in odd/even or
// in sequential numbering: de-embedding their cascade, as the cascade returns
// it or renumbered like the inputs (as a measured file is), gives back the
// middle block in sequential order, at any common reference.
TEST_F(CascadeTest, DeembeddingACascadeOfFourPortsReturnsItsMiddleBlockInEitherOrder) {
  // Element (r, c) of block `k` in sequential order (ports 1, 2 left; 3, 4 right).
  auto sequential = [](int k, int r, int c, double hz) -> Complex {
    // True when the two ports lie on opposite sides of the block.
    const bool through = (r < 2) != (c < 2);
    const double tau = 1e-11 * (k + 2);
    if (!through)
      return 0.04 * (1 + r + 2 * c + k) * delay(hz, 0.3 * tau * (r + 1));
    // Position of each port within its side, 0 or 1; equal positions form the main path of a line,
    // unequal ones the cross coupling.
    const int i = r % 2, j = c % 2;
    // For k = 1, element (0, 3) gets 0.12 * 2 * 2 = 0.48 and element (2, 1) gets -0.07 * 2 * 2 =
    // -0.28. Size and sign depend on the direction, so a transposed or swapped result cannot pass.
    const double gain =
        i == j ? 0.9 - 0.05 * i - 0.03 * k : (r < 2 ? 0.12 : -0.07) * (k + 1) * (j + 1);
    return gain * delay(hz, tau * (1 + 0.2 * i + 0.1 * j));
  };
  // Sequential port of each odd/even port (0-based): 1, 3, 2, 4.
  const int seq_of_oe[] = {0, 2, 1, 3};
  for (const double ohms : {50.0, 75.0}) {
    for (const bool odd_even : {true, false}) {
      SCOPED_TRACE(
          QString("%1 ohm, %2").arg(ohms).arg(odd_even ? "odd/even" : "sequential").toStdString());
      // The list order matches `k`: "x" is block 1, the one that de-embedding has to return.
      const char* names[] = {"a", "x", "b"};
      for (int k = 0; k < 3; ++k)
        writeTouchstone(
            QString("%1.s4p").arg(names[k]), 4, gigahertz(12, 0.5),
            [&](int r, int c, double hz) {
              // Looks up the sequential element behind an odd/even one: file element (1, 0) is
              // sequential(2, 0), the path from left port 1 to right port 3.
              return odd_even ? sequential(k, seq_of_oe[r], seq_of_oe[c], hz)
                              : sequential(k, r, c, hz);
            },
            ohms);
      eval(QString("var a = loadBlockFromFile(tmp + '/a.s4p'), x = loadBlockFromFile(tmp + "
                   "'/x.s4p'), b = loadBlockFromFile(tmp + '/b.s4p');"
                   "a.setPortOrderOddEven(%1); x.setPortOrderOddEven(%1);"
                   "b.setPortOrderOddEven(%1);"
                   "var c = Common.cascadePortNetworks([a, x, b]); var measured = c.clone();")
               .arg(odd_even ? "true" : "false"));
      // The cascade comes back in sequential order. Swapping ports 2 and 3 is its own inverse, so
      // the same list leads to odd/even numbering. The order has to be set separately, because
      // reorderPorts moves the data and the flag tells how to read it.
      if (odd_even)
        eval("measured.reorderPorts([1, 3, 2, 4]); measured.setPortOrderOddEven(true);");
      eval(
          "var back = Common.deembedPortNetworks([a, b], c, 1);"
          "var back_measured = Common.deembedPortNetworks([a, b], measured, 1);");
      for (const char* net : {"back", "back_measured"}) {
        SCOPED_TRACE(net);
        // The result is in sequential order for both numberings of the inputs, so one formula
        // serves the four combinations.
        EXPECT_FALSE(eval(QString(net) + ".getPortOrderOddEven()").toBool());
        for (int r = 0; r < 4; ++r)
          for (int col = 0; col < 4; ++col)
            EXPECT_LT(deviation(net, r, col, [&](double hz) { return sequential(1, r, col, hz); }),
                      1e-9)
                << r << "," << col;
      }
      // The known blocks and the middle block keep the order the script gave them.
      EXPECT_EQ(eval("a.getPortOrderOddEven() && x.getPortOrderOddEven()").toBool(), odd_even);
    }
  }
}

// The S values of a chain are joined as they are stored: networks of different
// references are refused by name (a 75 ohm block among 50 ohm ones would
// otherwise cascade into a wrong network labelled 75 ohm).
TEST_F(CascadeTest, ChainsOfDifferentReferencesAreRefusedByName) {
  for (const char* name : {"a75", "x", "b"}) {
    // The first letter decides: "a75" is written at 75 ohm, "x" and "b" at 50 ohm.
    const double ohms = name[0] == 'a' ? 75.0 : 50.0;
    writeTouchstone(
        QString("%1.s2p").arg(name), 2, gigahertz(20, 0.5),
        [](int r, int c, double hz) { return idealLine(r, c, hz, 0, 1, 30e-12); }, ohms);
  }
  writeTouchstone(
      "b75.s2p", 2, gigahertz(20, 0.5),
      [](int r, int c, double hz) { return idealLine(r, c, hz, 0, 1, 30e-12); }, 75.0);
  // `total` is a cascade and therefore has no name, which the cases below need: the message must
  // then refer to it by its index or by its role.
  eval(
      "var a = loadBlockFromFile(tmp + '/a75.s2p'), x = loadBlockFromFile(tmp + '/x.s2p'),"
      " b = loadBlockFromFile(tmp + '/b.s2p'), b75 = loadBlockFromFile(tmp + '/b75.s2p');"
      "var total = Common.cascadePortNetworks([x, b]);");
  const QString refused =
      "Converting reference impedance is not implemented: the networks do not share one "
      "reference impedance (";
  // `networks` is the list inside the brackets. References appear in the order in which they are
  // first met, with the cascaded network of a de-embedding last.
  const struct {
    const char* script;
    const char* networks;
  } cases[] = {
      {"Common.cascadePortNetworks([a, x, b])",
       "75 ohm: \"a75.s2p\"; 50 ohm: \"x.s2p\", \"b.s2p\""},
      {"Common.cascadePortNetworks([x, total, a])",
       "50 ohm: \"x.s2p\", the network at index 1; 75 ohm: \"a75.s2p\""},
      {"Common.deembedPortNetworks([a, b75], total, 1)",
       "75 ohm: \"a75.s2p\", \"b75.s2p\"; 50 ohm: the cascaded network"},
      {"Common.deembedPortNetworks([x], Common.cascadePortNetworks([a, b75]), 0)",
       "50 ohm: \"x.s2p\"; 75 ohm: the cascaded network"},
  };
  for (const auto& c : cases) {
    const QString error = errorOf(c.script);
    EXPECT_TRUE(error.endsWith(refused + c.networks + ")."))
        << c.script << "\n  got " << error.toStdString();
  }
  // One common reference other than 50 ohm cascades and keeps it.
  eval("var c75 = Common.cascadePortNetworks([a, b75]);");
  // Two lines of 30 ps give 60 ps, so a common reference of 75 ohm does not disturb the values.
  EXPECT_LT(deviation("c75", 1, 0, [](double hz) { return delay(hz, 60e-12); }), 1e-9);
  // The option line of a Touchstone file states the reference after "R"; a cascade relabelled to
  // 50 ohm would fail here although its S values are right.
  EXPECT_TRUE(eval("c75.exportMatrixToTouchstoneString()").toString().contains(" R 75"));
}

}  // namespace
