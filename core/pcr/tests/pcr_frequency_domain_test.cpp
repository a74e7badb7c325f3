// Frequency-domain metrics and the uniform grid from DC, against closed
// forms and against numbers computed independently (NumPy, once) for a small
// asymmetric 3-port.

#include "core/pcr/pcr_algo_p.h"
#include "testing/report_capture.h"
#include "testing/synthetic_networks.h"
#include "testing/thread_count.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using namespace Core::PcrImpl;
constexpr double kPi = 3.14159265358979323846;

// The callback gets row, column and frequency in Hz for every entry, so a test can state a network
// as a formula. Callbacks that return a plain double also fit, since the value converts to a
// Complex with zero imaginary part.
PelzoParameterMatrix matrixOf(int n, const RealVector& f,
                              const std::function<Complex(int, int, double)>& value) {
  return orim_test::makeMatrix(n, f, value);
}

// The ratings are percentages from 0 to 100, so the start value of -1 can't be mistaken for a
// result: an output the calculation left unwritten fails the comparison.
struct Metrics {
  double causality = -1, reciprocity = -1, passivity = -1;
  RealVector elements, norms;
};

// The callee fills its results through its arguments, and three of them are doubles in the order
// causality, reciprocity, passivity. Swapping two would still compile, so this wrapper keeps the
// order in one place and the tests read the results by name.
Metrics metricsOf(const PelzoParameterMatrix& m) {
  Metrics r;
  pcrCalculateFrequencyDomainMetrics(m, m.getNumFreqs(), m.getNumPorts(), r.causality, r.elements,
                                     r.reciprocity, r.passivity, r.norms);
  return r;
}

TEST(PcrMetricsTest, ClosedForms) {
  // 400 points from 10 MHz to 4 GHz. With the delay of 0.13 ns the phase moves by only 0.0013 of a
  // turn per step, so the direction of rotation is never ambiguous.
  const RealVector fine = orim_test::linearFreqs(1e7, 1e7, 400);
  const double tau = 1.3e-10;
  // With sign -1 the phase falls as frequency rises, which is a delay. With +1 the same trajectory
  // turns the other way, and the test expects causality 0 for it instead of 100.
  const auto delayed = [tau](double f, double sign) {
    return std::exp(Complex(0.0, sign * 2.0 * kPi * f * tau));
  };
  struct Case {
    const char* name;
    PelzoParameterMatrix matrix;
    double passivity, reciprocity, causality;
  };
  // The largest singular value of a diagonal matrix is its largest magnitude, so the norm equals s
  // at every frequency as long as s is above 0.5. The zero off-diagonal terms keep reciprocity at
  // 100, and the constant elements keep causality at 100.
  const auto diagonal = [&](double s) {
    return matrixOf(2, fine, [s](int r, int c, double) { return r != c ? 0.0 : r == 0 ? s : 0.5; });
  };
  // The passivity figures follow a weight of (norm - 1.00001) / 0.1 per frequency, averaged and
  // taken off 100. A norm of 1.05001 gives weight 0.5 and so 50, 1.10001 gives weight 1 and so 0,
  // and 1.00001 is the last value without a penalty. The two-point case has a single step between
  // samples, so there is no turn to judge, and its expected causality is 0.
  const std::vector<Case> cases = {
      {"sigma 1.05001: weights 0.5", diagonal(1.05001), 50, 100, 100},
      {"sigma 1.10001: weights 1", diagonal(1.10001), 0, 100, 100},
      {"sigma 1.00001 counts as passive", diagonal(1.00001), 100, 100, 100},
      {"a symmetric delayed 2-port",
       matrixOf(2, fine,
                [&](int r, int c, double f) { return (r == c ? 0.1 : 0.8) * delayed(f, -1); }),
       100, 100, 100},
      {"a one-port", matrixOf(1, fine, [&](int, int, double f) { return 0.5 * delayed(f, -1); }),
       100, 100, 100},
      {"a turning-back one-port",
       matrixOf(1, fine, [&](int, int, double f) { return 0.5 * delayed(f, +1); }), 100, 100, 0},
      {"two points",
       matrixOf(1, {1e9, 2e9}, [&](int, int, double f) { return 0.5 * delayed(f, -1); }), 100, 100,
       0},
      // Matched ports (S11 = S22 = 0 everywhere) are nothing acausal.
      {"a matched delay line",
       matrixOf(2, fine,
                [&](int r, int c, double f) { return r == c ? Complex() : delayed(f, -1); }),
       100, 100, 100},
      {"a straight moving trajectory",
       matrixOf(1, fine, [](int, int, double f) { return Complex(0.1 + f * 1e-12, 0.0); }), 100,
       100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Metrics m = metricsOf(c.matrix);
    EXPECT_NEAR(m.passivity, c.passivity, 1e-9);
    EXPECT_NEAR(m.reciprocity, c.reciprocity, 1e-9);
    EXPECT_NEAR(m.causality, c.causality, 1e-9);
    EXPECT_EQ(m.norms.size(), c.matrix.getNumFreqs());
  }
}

// An element that stands still (a constant crosstalk term), or that moves without turning,
// but for the last bits of its values is rated as the constant or the straight trajectory it
// is, whatever those bits: with the rounding of another file (values times 1 + 1e-12 n) the
// rating moves by less than 0.1. A delayed element keeps its rating exactly.
TEST(PcrMetricsTest, TheLastBitsOfAStillOrStraightTrajectoryRateNothing) {
  // 200 points from 100 MHz to 20 GHz. The value 5e9 lies exactly on this grid, at index 49, which
  // the exact comparison in the second case needs in order to hit its one point.
  const RealVector f = orim_test::linearFreqs(1e8, 1e8, 200);
  struct Case {
    const char* name;
    std::function<Complex(double)> value;
    double rating;
  };
  // The expected ratings separate standing still from moving without turning. The constant is
  // rated 100, while the straight element, which runs from 0.1001 to 0.12 along the real axis, is
  // rated 0. The delayed element turns by 0.01 of a turn per point.
  const Case cases[] = {
      {"a constant negative element", [](double) { return Complex(-0.0158, 0.0); }, 100},
      {"a zero element but for one rounding value",
       [](double freq) { return Complex(freq == 5e9 ? -1.4e-17 : 0.0, 0.0); }, 0},
      {"a straight moving element", [](double freq) { return Complex(0.1 + freq * 1e-12, 0.0); },
       0},
      {"a delayed element",
       [](double freq) { return 0.5 * std::polar(1.0, -2 * kPi * freq * 1e-10); }, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PelzoParameterMatrix m =
        matrixOf(1, f, [&](int, int, double freq) { return c.value(freq); });
    // The unaltered matrix is held to the tighter bound of 0.01. The altered copies below get 0.1,
    // so a rating that jumps between 0 and 100 because of rounding fails clearly.
    EXPECT_NEAR(metricsOf(m).causality, c.rating, 0.01);
    // Several seeds are tried because one pattern of rounding might happen to leave the rating
    // alone. The seed is printed on failure, as the trace names only the case.
    for (unsigned seed : {1u, 2u, 3u})
      EXPECT_NEAR(metricsOf(orim_test::withLastBitsMoved(m, 1e-12, seed)).causality, c.rating, 0.1)
          << seed;
  }
}

// The 3-port of the independent check: 12 points from 25 MHz in 10 MHz
// steps, asymmetric, unequal delays, one point above 1.00001 (k = 7), and a
// slope between the first two points that lifts the extrapolated DC region
// above the first point's norm.
PelzoParameterMatrix independentCheckMatrix() {
  // The mirrored entries differ on purpose, for example 0.62 against 0.60, so that reciprocity
  // falls below 100 and a swap of row and column shows up. The expected tables in both tests that
  // use this matrix depend on these constants, so a change here makes them stale.
  const double a[3][3] = {{0.30, 0.62, 0.10}, {0.60, 0.25, 0.06}, {0.11, 0.05, 0.28}};
  // Delays in units of 1e-10 s, scaled where the element is formed: 4.5 stands for 0.45 ns.
  const double tau[3][3] = {{1.0, 2.0, 3.5}, {2.2, 1.5, 4.0}, {3.0, 4.5, 0.8}};
  const RealVector f = orim_test::linearFreqs(25e6, 10e6, 12);
  return matrixOf(3, f, [&](int r, int c, double freq) {
    // Recovers the point index from the frequency, for example (95 - 25) / 10 = 7. Rounding rather
    // than truncating keeps a quotient just below 7 from becoming 6.
    const int k = int(std::lround((freq - 25e6) / 10e6));
    // The gain is 1 at the first point and about 0.905 from the second on. This drop makes the
    // slope that lifts the extrapolated values. At k = 7 the factor 1.2 brings the gain to about
    // 1.086 and the norm to about 1.033, the only point that costs passivity.
    double g = k == 0 ? 1.0 : std::exp(-0.1);
    if (k == 7)
      g *= 1.2;
    Complex v = 1.05 * a[r][c] * g * std::exp(Complex(0.0, -2.0 * kPi * freq * tau[r][c] * 1e-10));
    // Element (2, 2) also gets a small term that turns against the delay, so its trajectory is not
    // that of one delay. Its causality rating, about 51.5, stands apart from the other eight,
    // which lie between 44.2 and 44.7.
    if (r == 2 && c == 2)
      v += 0.02 * std::exp(Complex(0.0, 2.0 * kPi * freq * 3e-9));
    return v;
  });
}

// The tolerance is relative, but the scale never drops below 1e-3, so with 1e-12 an expected value
// near zero still allows a difference of 1e-15. A NaN result fails, because the comparison with it
// is false.
void expectClose(double actual, double expected, double relative) {
  EXPECT_LE(std::fabs(actual - expected), relative * std::max(std::fabs(expected), 1e-3))
      << actual << " vs " << expected;
}

TEST(PcrMetricsTest, AgreesWithAnIndependentComputation) {
  const double sigma[12] = {0.9522219508609732, 0.8615553158694546, 0.8614187526710482,
                            0.8612572480975867, 0.861076203259837,  0.860881436728259,
                            0.8606789015678956, 1.0326156050574262, 0.8602733681896602,
                            0.8600805661996053, 0.859899973861186,  0.8597346039991913};
  const double element_causality[9] = {44.214339806522936, 44.30562689231828, 44.40439821334757,
                                       44.285667164908155, 44.24406763498655, 44.670869223466056,
                                       44.4814744408172,   44.57031185190423, 51.454318269612784};
  // The same numbers must come out with one thread and with eight, so splitting the work may not
  // change a result beyond the tolerance. The scope object has to live until the metrics are
  // computed.
  for (int threads : {1, 8}) {
    orim_test::ThreadCountScope scope(threads);
    const Metrics m = metricsOf(independentCheckMatrix());
    // Has to be an assertion that stops the test, since the loop below indexes twelve norms.
    ASSERT_EQ(m.norms.size(), 12u);
    for (int i = 0; i < 12; ++i) expectClose(m.norms[i], sigma[i], 1e-12);
    for (int i = 0; i < 9; ++i) expectClose(m.elements[i], element_causality[i], 1e-12);
    // Only the norm at k = 7 is above 1.00001. Its weight is (1.0326156 - 1.00001) / 0.1 =
    // 0.326056, and 100 * (1 - 0.326056 / 12) gives 97.282866.
    expectClose(m.passivity, 97.28286624521448, 1e-12);
    expectClose(m.reciprocity, 86.49963076551494, 1e-12);
    // The overall causality is the smallest of the nine element ratings, here that of element (0,
    // 0), and not their mean.
    expectClose(m.causality, 44.214339806522936, 1e-12);
  }
}

TEST(PcrGridTest, AgreesWithAnIndependentComputation) {
  // Element (r, c) of grid point k at [k][r*3 + c]; points 0 and 10 MHz are clipped.
  const double expected[14][9][2] = {
      {{0.32253866521087371, 0},
       {0.69232584355237659, 0},
       {0.10920553546973771, 0},
       {0.67061526120166848, 0},
       {0.26712857102192844, 0},
       {0.063526997487064321, 0},
       {0.12094076140430557, 0},
       {0.05181754656821775, 0},
       {0.34147439736771329, 0}},
      {{0.32520610488632856, -0.0019874627144955666},
       {0.68945992425450775, -0.0086849966195107868},
       {0.10952225671705702, -0.0024493123099882095},
       {0.66762909254783098, -0.0092516038276386353},
       {0.2698805565762451, -0.0024804449964294316},
       {0.064358867413050372, -0.0016574493752937261},
       {0.12103322280827243, -0.002312106475732515},
       {0.052869305181224312, -0.0015566547876850762},
       {0.33698509390902193, 0.0021592649992588746}},
      {{0.32621532137028364, -0.0040995584227989457},
       {0.67401863576810583, -0.016943503587451971},
       {0.10864186118648966, -0.0047814021351154385},
       {0.65223282910626268, -0.01803623408468541},
       {0.27181927003613249, -0.0051242794408050355},
       {0.065165804670713992, -0.0032783521253110814},
       {0.11953673481984761, -0.0045085648297908242},
       {0.05428659999595635, -0.0030731112881870319},
       {0.32304871111336736, 0.0042999874618501648}},
      {{0.29995859694208266, -0.0056547560855369659},
       {0.61958403514341276, -0.023368839663869229},
       {0.099786409968142156, -0.0065928211536694144},
       {0.5995079361984994, -0.02487526921291279},
       {0.2499099840683861, -0.0070679218854694404},
       {0.059831905925736152, -0.0045197875091478124},
       {0.10982852443289726, -0.0062172852642236468},
       {0.049822209378957164, -0.0042362340436946245},
       {0.29679052566014419, 0.00648183488344122}},
      {{0.28493377311497886, -0.0071626749629232185},
       {0.58830516449222503, -0.029596373375426695},
       {0.094640591106174746, -0.0083465602351261263},
       {0.56917641814977982, -0.031503030311987458},
       {0.2373510579023394, -0.0089521654877463986},
       {0.056716941284489543, -0.0057210952009449732},
       {0.10421180208093164, -0.0078723081617324154},
       {0.04720047636896816, -0.0053611256946341701},
       {0.28048226055644532, 0.008281864784195828}},
      {{0.28488314464826947, -0.0089528134949830029},
       {0.5878868051813253, -0.036986702730794303},
       {0.094434171779075121, -0.010425629625345496},
       {0.56868658840745223, -0.039367500074859549},
       {0.23725614553274849, -0.011188715798649704},
       {0.056555257798173282, -0.0071445905655026423},
       {0.10404490837659282, -0.0098351395340864328},
       {0.047030048637745243, -0.0066933671124856289},
       {0.27764088114632113, 0.0094233887811780593}},
      {{0.28482126948280734, -0.010742598585295682},
       {0.5873756117288873, -0.044371191457037253},
       {0.094182084924508941, -0.012499657273594754},
       {0.56808809829767992, -0.04722444779112335},
       {0.23714015870047248, -0.013424272263121494},
       {0.056357852798860228, -0.0085635732535262726},
       {0.10384104801172991, -0.011794476528195168},
       {0.046822025805225188, -0.0080202579550793171},
       {0.27437817904296957, 0.0099944289455869972}},
      {{0.28474815006131826, -0.012531959576210486},
       {0.58677166485828325, -0.05174867345778196},
       {0.09388445244944213, -0.014567640198508064},
       {0.56738106217546369, -0.055072372214146285},
       {0.23700310770813243, -0.015658636306110384},
       {0.056124850971779029, -0.0099771470051364854},
       {0.10360029341695987, -0.013749623000954229},
       {0.046576574161677473, -0.0093407375261777802},
       {0.27080842860850673, 0.0099274379325195727}},
      {{0.28466378927043157, -0.014320825826819374},
       {0.58607505993972531, -0.059117983743098054},
       {0.093541418286298389, -0.016628578341894146},
       {0.56656561513596226, -0.062909773821398937},
       {0.23684500472939005, -0.017891609458482765},
       {0.055856399485877666, -0.011384418976854072},
       {0.10332273013124377, -0.015699884298131499},
       {0.046293889917390391, -0.010653750254615893},
       {0.26705654371676568, 0.0091774781445343317}},
      {{0.31302500948462364, -0.017720039387320377},
       {0.64381449767272558, -0.073125754474810081},
       {0.10246846315569044, -0.020549622557591123},
       {0.62220610428754697, -0.077808670611069899},
       {0.26033245018865264, -0.022135292712117154},
       {0.061107934690955303, -0.014062950336092976},
       {0.11330930244864496, -0.019409024251291946},
       {0.050571618950405961, -0.013154071191919137},
       {0.28982554834191554, 0.00645398283034407}},
      {{0.31290749308038285, -0.019686470808326001},
       {0.64284476363923659, -0.0812101794278801},
       {0.10199181335697244, -0.022797871323986519},
       {0.62107114545046027, -0.086401722921483987},
       {0.26011227094148215, -0.024587848835216093},
       {0.060735232866143567, -0.015594157336797358},
       {0.11292334349729741, -0.021541279840741119},
       {0.05017953281326526, -0.014578501940514016},
       {0.28610434857533162, 0.0043008199515240965}},
      {{0.28434329420372612, -0.019683750037429774},
       {0.58343046996861425, -0.081165254865636499},
       {0.092241673838533725, -0.022759177492833842},
       {0.56347046999792705, -0.086343878398913082},
       {0.23624453365310114, -0.024580200839465521},
       {0.0548401539695373, -0.015559558848629099},
       {0.10227023947245735, -0.021514438105485666},
       {0.045224849023060218, -0.014537526234287461},
       {0.25602251023192157, 0.0027469842850522102}},
      {{0.28421400567526811, -0.021469931350179324},
       {0.58236447892155596, -0.088490256953104862},
       {0.091718910097628406, -0.024782011282135898},
       {0.56222314405749652, -0.094124238019517192},
       {0.23600238184484076, -0.026805628473170841},
       {0.05443182166228596, -0.016932783276579374},
       {0.10184655781825884, -0.023438250560154958},
       {0.044795788890806376, -0.015810247810249374},
       {0.25284566897362792, -0.00069442853648521777}},
      {{0.28407349686451838, -0.023255265066801568},
       {0.58120652577229259, -0.095801285403188705},
       {0.091151791905710544, -0.02679286071069668},
       {0.56086839273608358, -0.10188661308677131},
       {0.23573926694043548, -0.029028675075962348},
       {0.053989109049813723, -0.018295312595685034},
       {0.10138669056702192, -0.025353735516004231},
       {0.04433091969031179, -0.017070330916016677},
       {0.25011173554876953, -0.004678929701914027}},
  };
  // The input covers 25 to 135 MHz in 12 points. The grid holds the multiples of the 10 MHz step
  // from 0 up to the last one within the data, 130 MHz, which makes 14 points. From 30 MHz on each
  // grid point lies halfway between two input points, so the table checks interpolation as well as
  // extrapolation.
  const PelzoParameterMatrix input = independentCheckMatrix();
  RealVector grid;
  PelzoParameterMatrix out;
  pcrDcExtrapolateMatrix(input.getFreqValues(0), input, 3, grid, out);
  ASSERT_EQ(grid.size(), 14u);
  ASSERT_EQ(out.getNumFreqs(), 14u);
  for (int k = 0; k < 14; ++k) {
    EXPECT_DOUBLE_EQ(grid[k], k * 1e7);
    for (int e = 0; e < 9; ++e) {
      // Unpacks the row-by-row index of the table: e = 5 is row 1, column 2.
      const Complex v = out.getComplex(e / 3, e % 3, k);
      const Complex x(expected[k][e][0], expected[k][e][1]);
      // The complex counterpart of expectClose, with the same floor of 1e-3 on the scale.
      EXPECT_LE(std::abs(v - x), 1e-12 * std::max(std::abs(x), 1e-3)) << k << " " << e;
    }
  }
  // The clipped points sit at the clip level 1 (the first point's norm is below it).
  RealVector norms(14);
  pcrMatrixNorm2Complex(out, norms);
  // Unclipped, the gain extrapolated along a line in frequency squared would be about 1.10 at DC
  // and 1.08 at 10 MHz. Times the first norm of 0.952, both exceed 1. At 20 MHz the product is
  // about 0.99, so that point is left alone.
  EXPECT_NEAR(norms[0], 1.0, 1e-12);
  EXPECT_NEAR(norms[1], 1.0, 1e-12);
}

TEST(PcrGridTest, ExtrapolationCases) {
  struct Case {
    const char* name;
    // Each check is a function of its own, so a failed ASSERT leaves only that case and the loop
    // goes on with the next.
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"25 MHz in 10 MHz steps adds 0, 10 and 20 MHz",
       [] {
         const RealVector f = orim_test::linearFreqs(25e6, 10e6, 5);
         RealVector fo;
         ComplexVector ho;
         pcrDcExtrapolation(f, ComplexVector(5, Complex(0.5, 0.0)), fo, ho);
         // Three new points come before the five given ones. Unlike pcrDcExtrapolateMatrix, this
         // function keeps the input frequencies, so 25 MHz follows 20 MHz and the result is not
         // evenly spaced.
         ASSERT_EQ(fo.size(), 8u);
         EXPECT_EQ(fo[0], 0.0);
         EXPECT_EQ(fo[1], 10e6);
         EXPECT_EQ(fo[2], 20e6);
         EXPECT_EQ(fo[3], 25e6);
         EXPECT_NEAR(std::abs(ho[0] - 0.5), 0.0, 1e-15);
       }},
      {"10 MHz in 10 MHz steps adds only DC",
       [] {
         RealVector fo;
         ComplexVector ho;
         pcrDcExtrapolation(orim_test::linearFreqs(10e6, 10e6, 4), ComplexVector(4, 1.0), fo, ho);
         EXPECT_EQ(fo.size(), 5u);
       }},
      {"from DC: no new points and the DC value made real",
       [] {
         const RealVector f = orim_test::linearFreqs(0, 10e6, 6);
         // The imaginary part is 0.1 at DC, which a real time-domain signal can't have. The checks
         // expect it to be dropped there, while the point at index 3 keeps its value.
         const PelzoParameterMatrix m =
             matrixOf(1, f, [](int, int, double x) { return Complex(0.5, 0.1 + x * 1e-9); });
         RealVector grid;
         PelzoParameterMatrix out;
         pcrDcExtrapolateMatrix(f, m, 1, grid, out);
         EXPECT_EQ(grid, f);
         EXPECT_EQ(out.getComplex(0, 0, 0), Complex(0.5, 0.0));
         EXPECT_NEAR(std::abs(out.getComplex(0, 0, 3) - m.getComplex(0, 0, 3)), 0.0, 1e-15);
       }},
      {"a last point off the step's multiples is left off the grid",
       [] {
         RealVector f = orim_test::linearFreqs(10e6, 10e6, 5);
         // Only the last point moves, so the step taken from the start of the list is still 10
         // MHz. The grid ends at 40 MHz, the last multiple that does not pass 48 MHz.
         f.back() = 48e6;
         EXPECT_EQ(pcrUniformGrid(f).back(), 40e6);
       }},
      {"equal first points",
       [] {
         orim_test::ReportCapture reports;
         RealVector fo;
         ComplexVector ho;
         // Two equal first frequencies give a step of zero, from which neither a slope nor a grid
         // can be formed. The call must stop with this message.
         EXPECT_EQ(orim_test::errorText([&] {
                     pcrDcExtrapolation({1e9, 1e9, 2e9}, ComplexVector(3, 1.0), fo, ho);
                   }),
                   "Condition df != 0 failed.");
       }},
      {"a pure delay: its delay, and the same delayed response down to DC",
       [] {
         const double tau0 = 2.5e-10;
         // The points run to 2.02 GHz, where the phase has made 0.505 of a turn. It passes half a
         // turn at 2 GHz, so the last points give the right delay only if the phase is unwrapped.
         const RealVector f = orim_test::linearFreqs(30e6, 10e6, 200);
         ComplexVector h(f.size());
         for (size_t i = 0; i < f.size(); ++i) h[i] = std::exp(Complex(0, -2 * kPi * f[i] * tau0));
         EXPECT_NEAR(pcrEstimateDelay(f, pcrMinusUnwrappedPhase(h)), tau0, 1e-22);
         RealVector fo;
         ComplexVector ho;
         pcrDcExtrapolation(f, h, fo, ho);
         ASSERT_EQ(fo.size(), 203u);
         // The new points at 0, 10 and 20 MHz must lie on the same delay with magnitude 1, so
         // extrapolation has to carry on the phase as well as the flat magnitude.
         for (int i = 0; i < 3; ++i)
           EXPECT_NEAR(std::abs(ho[i] - std::exp(Complex(0, -2 * kPi * fo[i] * tau0))), 0.0, 1e-12);
       }},
      {"clip level: the first point's norm 1.2",
       [] {
         const RealVector f = orim_test::linearFreqs(25e6, 10e6, 6);
         // The line through 1.2 and 1.0 in frequency squared would reach about 1.41, 1.38 and 1.28
         // at 0, 10 and 20 MHz. All three exceed the first point's norm, which is the clip level
         // here because it is above 1, so all three come out at 1.2.
         const PelzoParameterMatrix m =
             matrixOf(1, f, [](int, int, double x) { return x < 30e6 ? 1.2 : 1.0; });
         RealVector grid;
         PelzoParameterMatrix out;
         pcrDcExtrapolateMatrix(f, m, 1, grid, out);
         for (int k = 0; k < 3; ++k)
           EXPECT_NEAR(std::abs(out.getComplex(0, 0, k)), 1.2, 1e-12) << k;
       }},
      {"clip level: at least 1",
       [] {
         const RealVector f = orim_test::linearFreqs(25e6, 10e6, 6);
         // The first norm is 0.8, below 1, so the clip level is 1. Extrapolation gives 0.8 + 0.2 *
         // 625 / 600 = 1.0083 at DC, which is cut to 1. Clipping at 0.8 would fail both checks.
         const PelzoParameterMatrix m =
             matrixOf(1, f, [](int, int, double x) { return x < 30e6 ? 0.8 : 0.6; });
         RealVector grid;
         PelzoParameterMatrix out;
         pcrDcExtrapolateMatrix(f, m, 1, grid, out);
         EXPECT_NEAR(std::abs(out.getComplex(0, 0, 0)), 1.0, 1e-12);
         // The line runs through the first two points in frequency squared, in MHz: 625 and 1225,
         // which are 600 apart. At 10 MHz the square is 100, so the value is 0.8 + 0.2 * (625 -
         // 100) / 600 = 0.975, under the clip level and left unclipped.
         const double at10 = 0.8 + 0.2 * 625.0 / 600.0 - 0.2 * 100.0 / 600.0;
         EXPECT_NEAR(out.getComplex(0, 0, 1).real(), at10, 1e-12);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.check();
  }
}

TEST(PcrGridTest, SvdFactorsTheMatrix) {
  // Entry (r, c) is at r + c * 2, so the second value, 0.5 - i, is row 1, column 0. The entries
  // are complex and unsymmetric, so a lost conjugate or a transposed factor can't pass unnoticed.
  const ComplexVector a = {{1, 2}, {0.5, -1}, {3, 0}, {-2, 0.25}};  // column order
  ComplexVector s, u, v;
  pcrSvd(2, a, s, u, v);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      Complex sum = 0;
      // Rebuilds the entry as U * S * V^H. The factors are read as u[r * 2 + k] and v[c * 2 + k],
      // row by row, unlike the input, and v is conjugated here because the function returns V
      // itself.
      for (int k = 0; k < 2; ++k) sum += u[r * 2 + k] * s[k * 2 + k] * std::conj(v[c * 2 + k]);
      EXPECT_NEAR(std::abs(sum - a[r + c * 2]), 0.0, 1e-14);
    }
  // s is a full 2 by 2 matrix, not a list: the singular values sit on the diagonal at indices 0
  // and 3, and the entry between them must be exactly zero.
  EXPECT_EQ(s[1], Complex());
  // Singular values come in falling order, so the first one is the matrix norm.
  EXPECT_GE(s[0].real(), s[3].real());
}

}  // namespace
