/*
 * Checks cascading and de-embedding of parameter matrices by known results, an independent route
 * and round trips. Helpers build repeatable networks whose first N/2 ports form one side and whose
 * last N/2 form the other, and expectSame compares a result with its target entry by entry. The
 * round trips build their totals with the cascade itself, so they rely on the attenuator and
 * transfer-matrix tests to show that the cascade is right. Bad input is run both in the mode that
 * returns null and in the mode that throws, while ReportCapture collects the reports.
 */
#include "libraries/sparameters/cascading.h"

#include "libraries/sparameters/passivity.h"
#include "libraries/sparameters/pelzo_parameter_conversions.h"
#include "libraries/sparameters/pelzo_sparameters_algo.h"
#include "libraries/sparameters/pelzo_sparameters_matrix.h"
#include "libraries/sparameters/tests/algo_fixtures.h"
#include "libraries/support/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

using namespace algo_fixtures;

namespace {

using Ptr = PelzoParameterMatrixPtr;
constexpr int kPoints = 6;

// Joins four n x n blocks into a 2n x 2n row-major matrix.
Block join(int n, const Block& b11, const Block& b12, const Block& b21, const Block& b22) {
  // The result has (2n)^2 = 4 n^2 entries, 16 for n = 2. joinBlocks takes the full width 2n, not
  // the block width.
  Block m(size_t(4) * n * n);
  joinBlocks(2 * n, b11, b12, b21, b22, m.data());
  return m;
}

// Zero is the ideal reflection block and one the ideal transmission block; a complex value gives
// every port pair the same loss and phase.
Block diagonal(int n, cd value) {
  Block b(size_t(n) * n, 0.0);
  for (int i = 0; i < n; ++i) b[size_t(i) * n + i] = value;
  return b;
}

// A passive two-sided network with a clear transmission path: small random
// reflections, transmission blocks near t*I, scaled below a norm of 0.95.
PelzoParameterMatrix randomTwoSided(int N, unsigned seed, int count = kPoints) {
  // N must be even, since half of the ports belong to each side. The generator is seeded by the
  // caller, so a failing case can be run again with the same network.
  const int n = N / 2;
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  auto randomBlock = [&](double scale, cd diag) {
    Block b(size_t(n) * n);
    for (cd& v : b) v = scale * cd(u(rng), u(rng));
    for (int i = 0; i < n; ++i) b[size_t(i) * n + i] += diag;
    return b;
  };
  std::vector<Block> points;
  for (int p = 0; p < count; ++p) {
    // The phase turns by 0.4 rad per point, from -0.4 at the first to -2.4 at the sixth, so mixing
    // up points changes the values.
    const cd t = std::polar(0.7, -0.4 * (p + 1));
    Block m = join(n, randomBlock(0.15, 0.0), randomBlock(0.1, t), randomBlock(0.1, t),
                   randomBlock(0.15, 0.0));
    const double norm = SPMath::norm2(N, m.data());
    // Scaling all entries scales the norm alike: a norm of 1.9 is halved to 0.95. No block's norm
    // can then exceed 0.95, so for two such networks A22*B11 stays within 0.9025 and I - A22*B11
    // can be inverted. Without the limit a random pair could make the cascade fail.
    if (norm > 0.95)
      for (cd& v : m) v *= 0.95 / norm;
    points.push_back(m);
  }
  return makeMatrix(N, points);
}

// The neutral element of the cascade: no reflection and unit transmission between port i and port
// i + N/2, the same at every point.
PelzoParameterMatrix thru(int N) {
  const int n = N / 2;
  return makeMatrix(N, std::vector<Block>(kPoints, join(n, diagonal(n, 0.0), diagonal(n, 1.0),
                                                        diagonal(n, 1.0), diagonal(n, 0.0))));
}

// Uncoupled matched lines: S11 = S22 = 0, S21 = S12 = 0.95 e^(-j phase).
PelzoParameterMatrix matchedLine(int N) {
  const int n = N / 2;
  std::vector<Block> points;
  for (int p = 0; p < kPoints; ++p) {
    // The magnitude 0.95 keeps the line passive, and the phase step of 1.3 rad per point makes
    // each point different.
    const Block t = diagonal(n, std::polar(0.95, -1.3 * (p + 1)));
    points.push_back(join(n, diagonal(n, 0.0), t, t, diagonal(n, 0.0)));
  }
  return makeMatrix(N, points);
}

// The ASSERT checks leave only this helper, not the calling test, but they stop before a null
// pointer or a matrix of another size is read. `what` names the case in the failure text, which
// matters because many calls run inside loops.
void expectSame(const PelzoParameterMatrix* got, const PelzoParameterMatrix& want, double tol,
                const std::string& what) {
  ASSERT_NE(got, nullptr) << what;
  ASSERT_EQ(got->getNumPorts(), want.getNumPorts()) << what;
  ASSERT_EQ(got->getNumFreqs(), want.getNumFreqs()) << what;
  EXPECT_EQ(got->getDataFormat(), FormatReIm) << what;
  EXPECT_EQ(got->getPortDefinitionType(), PortDefinitionSingleEnded) << what;
  double worst = 0.0;
  // The index runs flat over all entries of all points, so one largest deviation stands for the
  // whole matrix.
  for (size_t i = 0; i < want.getFirstValues().size(); ++i)
    worst = std::max(worst, std::abs(got->getComplex(i) - want.getComplex(i)));
  // The comparison is strict, so a tolerance of 0 could never pass; a caller that wants exact
  // equality gives a tiny positive one.
  EXPECT_LT(worst, tol) << what;
}

// The returned pointer owns the new matrix. It is null when the cascade is refused in the mode
// that does not throw.
Ptr cascade(const PelzoParameterMatrix& a, const PelzoParameterMatrix& b) {
  return Ptr(pelzoCascadeTwoParameterMatrices(&a, &b));
}

}  // namespace

TEST(Cascading, ThruAndMatchedAttenuators) {
  const PelzoParameterMatrix d = randomTwoSided(2, 1);
  expectSame(cascade(d, thru(2)).get(), d, 1e-15, "thru right");
  expectSame(cascade(thru(2), d).get(), d, 1e-15, "thru left");

  // Without reflections the transmissions simply multiply: 0.5 * 0.8j = 0.4j, and both reflections
  // stay 0.
  const PelzoParameterMatrix a = makeMatrix(2, {{0.0, 0.5, 0.5, 0.0}});
  const PelzoParameterMatrix b = makeMatrix(2, {{0.0, cd(0.0, 0.8), cd(0.0, 0.8), 0.0}});
  expectSame(cascade(a, b).get(), makeMatrix(2, {{0.0, cd(0.0, 0.4), cd(0.0, 0.4), 0.0}}), 1e-15,
             "attenuators");
}

// The cascade must agree with the product of transfer matrices, an
// independent route through the T-parameter conversion.
TEST(Cascading, EqualsProductOfTransferMatrices) {
  // Block widths with a product of their own (1, 2, 3, 4, 8) and others.
  for (int N : {2, 4, 6, 8, 10, 16}) {
    const PelzoParameterMatrix a = randomTwoSided(N, 10 + N);
    const PelzoParameterMatrix b = randomTwoSided(N, 20 + N);
    Ptr ta(pelzoSParameterMatrixToT(&a)), tb(pelzoSParameterMatrixToT(&b));
    ASSERT_TRUE(ta && tb);
    // Starts as a copy of the first transfer matrix to take over its type, ports and frequencies;
    // only the values are replaced below.
    PelzoParameterMatrix product = *ta;
    std::vector<double> re, im;
    for (pelzo_uint64 p = 0; p < a.getNumFreqs(); ++p) {
      const Block x = pointBlock(*ta, p), y = pointBlock(*tb, p);
      Block z(x.size());
      // The factors stand in signal order, a before b. Matrix products do not commute, so
      // exchanging them would describe b followed by a.
      complexMatrixMultiply(N, N, N, x.data(), y.data(), z.data());
      // Entries are appended row by row and point after point, the order in which setReIm receives
      // the whole matrix.
      for (const cd& v : z) {
        re.push_back(v.real());
        im.push_back(v.imag());
      }
    }
    product.setReIm(re, im);
    Ptr s(pelzoTParameterMatrixToS(&product));
    expectSame(cascade(a, b).get(), *s, 1e-12, "T product N=" + std::to_string(N));
  }
}

// Every de-embedding returns the device from totals built by the cascade,
// for random devices, an ideal thru and a matched line (where the device's
// reflection block is zero).
TEST(Cascading, DeembeddingRecoversDevice) {
  for (int N : {2, 4}) {
    const std::vector<std::pair<std::string, PelzoParameterMatrix>> devices = {
        {"random", randomTwoSided(N, 30 + N)}, {"thru", thru(N)}, {"matched", matchedLine(N)}};
    // Three different fixtures, so that removing the wrong one, or the right ones in the wrong
    // order, cannot give the device back.
    const PelzoParameterMatrix f1 = randomTwoSided(N, 40 + N);
    const PelzoParameterMatrix f2 = randomTwoSided(N, 50 + N);
    const PelzoParameterMatrix f3 = randomTwoSided(N, 60 + N);
    for (const auto& [name, d] : devices) {
      const std::string what = name + " N=" + std::to_string(N);
      // Right de-embedding removes the fixture in front and keeps the part to its right: F1, D
      // becomes D.
      Ptr fd = cascade(f1, d);
      expectSame(Ptr(pelzoRightDeembedding(fd.get(), &f1)).get(), d, 1e-9, "right " + what);
      // Left de-embedding is the mirror case: the fixture behind the device is removed and the
      // left part stays.
      Ptr df = cascade(d, f2);
      expectSame(Ptr(pelzoLeftDeembedding(df.get(), &f2)).get(), d, 1e-9, "left " + what);
      Ptr fdg = cascade(*fd, f2);
      expectSame(Ptr(pelzoCenterDeembedding(fdg.get(), &f1, &f2)).get(), d, 1e-9, "centre " + what);

      // The last argument of the sequential call is the number of listed fixtures that stand
      // before the device; the others follow it. With three fixtures, 1 means F1, D, F2, F3, while
      // 0 and 3 are the two ends, where all of them lie on one side.
      const PelzoParameterMatrix* fixtures[] = {&f1, &f2, &f3};
      Ptr one = cascade(*fdg, f3);  // F1, D, F2, F3
      expectSame(Ptr(pelzoSequentialDeembedding(one.get(), fixtures, 3, 1)).get(), d, 1e-9,
                 "sequential 1 " + what);
      Ptr f123 = cascade(*Ptr(cascade(f1, f2)), f3);
      Ptr first = cascade(d, *f123);
      expectSame(Ptr(pelzoSequentialDeembedding(first.get(), fixtures, 3, 0)).get(), d, 1e-9,
                 "sequential 0 " + what);
      Ptr last = cascade(*f123, d);
      expectSame(Ptr(pelzoSequentialDeembedding(last.get(), fixtures, 3, 3)).get(), d, 1e-9,
                 "sequential 3 " + what);
    }
  }
}

// One point at a time gives the whole-matrix de-embeddings to the last bit,
// and fails where they fail: a fixture that does not transmit.
TEST(Cascading, PointDeembeddingMatchesTheWholeMatrix) {
  for (int N : {2, 4, 8}) {
    SCOPED_TRACE(N);
    const PelzoParameterMatrix total = randomTwoSided(N, 90 + N);
    const PelzoParameterMatrix fixture = randomTwoSided(N, 100 + N);
    const Ptr right(pelzoRightDeembedding(&total, &fixture));
    const Ptr left(pelzoLeftDeembedding(&total, &fixture));
    ASSERT_TRUE(right && left);
    const std::vector<double> t_re = total.getReValues(), t_im = total.getImValues();
    const std::vector<double> f_re = fixture.getReValues(), f_im = fixture.getImValues();
    const size_t nn = size_t(N) * N;
    // One object serves all points and both directions, so a result that depended on what an
    // earlier call left in it would show up here.
    PelzoPointDeembedding steps(N);
    std::vector<double> re(nn), im(nn);
    for (size_t p = 0; p < size_t(kPoints); ++p) {
      // Start of point p in the flat arrays: for N = 4 and p = 2 it is 16 * 2 = 32.
      const size_t at = nn * p;
      for (const auto& [whole, is_right] :
           {std::make_pair(right.get(), true), std::make_pair(left.get(), false)}) {
        const bool done =
            is_right ? steps.right(&t_re[at], &t_im[at], &f_re[at], &f_im[at], re.data(), im.data())
                     : steps.left(&t_re[at], &t_im[at], &f_re[at], &f_im[at], re.data(), im.data());
        ASSERT_TRUE(done) << p;
        const std::vector<double> whole_re = whole->getReValues(), whole_im = whole->getImValues();
        // Plain vector equality, with no tolerance: the two routes must round alike.
        EXPECT_EQ(re, std::vector<double>(whole_re.begin() + at, whole_re.begin() + at + nn)) << p;
        EXPECT_EQ(im, std::vector<double>(whole_im.begin() + at, whole_im.begin() + at + nn)) << p;
      }
    }
    // An all-zero fixture has zero transmission blocks, which cannot be inverted. The single-point
    // steps answer with false, not with a matrix or null.
    const std::vector<double> opaque(nn, 0.0);
    EXPECT_FALSE(
        steps.right(t_re.data(), t_im.data(), opaque.data(), opaque.data(), re.data(), im.data()));
    EXPECT_FALSE(
        steps.left(t_re.data(), t_im.data(), opaque.data(), opaque.data(), re.data(), im.data()));
  }
}

// Fixtures whose transmission crosses the ports (ports 1..n to 2n..n+1)
// have no usable diagonal: their inverses need row exchanges.
TEST(Cascading, DeembeddingThroughCrossedFixture) {
  for (int N : {4, 6, 16}) {
    const int n = N / 2;
    std::mt19937 rng(80 + N);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<Block> points;
    for (int p = 0; p < kPoints; ++p) {
      auto noise = [&](double scale) {
        Block b(size_t(n) * n);
        for (cd& v : b) v = scale * cd(u(rng), u(rng));
        return b;
      };
      Block crossed = noise(0.02);
      for (int i = 0; i < n; ++i) {
        // For n = 2 the strong entries are (0,1) and (1,0). Each noise entry stays below 0.03 in
        // magnitude, so even at n = 8 the six others in a row add up to less than 0.18 against at
        // least 0.77. The block is therefore invertible once its rows are exchanged.
        crossed[size_t(i) * n + (n - 1 - i)] += std::polar(0.8, -0.3 * p);
        // With odd n the middle row has its strong entry on the diagonal itself, for n = 3 at
        // (1,1). Clearing it would leave that row with noise only, so it is kept.
        if (2 * i != n - 1)
          crossed[size_t(i) * n + i] = 0.0;  // no pivot without an exchange
      }
      points.push_back(join(n, noise(0.05), crossed, crossed, noise(0.05)));
    }
    const PelzoParameterMatrix f = makeMatrix(N, points);
    const PelzoParameterMatrix d = randomTwoSided(N, 90 + N);
    const std::string what = "N=" + std::to_string(N);
    expectSame(Ptr(pelzoRightDeembedding(cascade(f, d).get(), &f)).get(), d, 1e-9, "right " + what);
    expectSame(Ptr(pelzoLeftDeembedding(cascade(d, f).get(), &f)).get(), d, 1e-9, "left " + what);
  }
}

TEST(Cascading, Sequence) {
  const PelzoParameterMatrix a = randomTwoSided(2, 1), b = randomTwoSided(2, 2),
                             c = randomTwoSided(2, 3);
  const PelzoParameterMatrix* list[] = {&a, &b, &c};
  Ptr chained(pelzoCascadeParameterMatrixSequence(list, 3));
  // The sequence is folded from the left, first a with b, then that result with c.
  expectSame(chained.get(), *cascade(*cascade(a, b), c), 1e-15, "three");

  // A list of one must give a new matrix with equal content. If it gave back &a, the owning
  // pointer would delete an object that lives on the stack.
  Ptr single(pelzoCascadeParameterMatrixSequence(list, 1));
  ASSERT_TRUE(single);
  EXPECT_NE(single.get(), &a);
  EXPECT_EQ(*single, a);

  // An empty list is not an error: both modes give null, without an exception or a report.
  for (bool throwing : {false, true}) {
    PelzoErrorModeScope mode(throwing);
    ReportCapture capture;
    EXPECT_EQ(pelzoCascadeParameterMatrixSequence(list, 0), nullptr);
    EXPECT_TRUE(ReportCapture::reports().empty());
  }
  const PelzoParameterMatrix* with_null[] = {&a, nullptr};
  ReportCapture capture;
  EXPECT_EQ(pelzoCascadeParameterMatrixSequence(with_null, 2), nullptr);
}

TEST(Cascading, InputsAreCopiedAndConverted) {
  // Equal counts, different frequencies: the result takes the first's.
  PelzoParameterMatrix a = randomTwoSided(4, 5);
  PelzoParameterMatrix b = randomTwoSided(4, 6);
  std::vector<double> f = b.getFreq();
  for (double& v : f) v *= 2.0;
  // Both the values and the unit code of b now differ from those of a, so taking either from the
  // second input would be noticed.
  b.setFreq(f, 2);
  const PelzoParameterMatrix plain = *cascade(a, b);
  EXPECT_EQ(plain.getFreq(), a.getFreq());
  EXPECT_EQ(plain.getFreqUnit(), 3);

  // Mixed-mode and magnitude/angle inputs give the same single-ended result.
  PelzoParameterMatrix mixed = a;
  makeMixedMode(mixed);
  PelzoParameterMatrix ma = b;
  ma.convertDataFormat(FormatMagnAngle);
  expectSame(cascade(mixed, ma).get(), plain, 1e-14, "converted inputs");
  // The conversions must work on copies: the caller's matrices keep their port definition and data
  // format.
  EXPECT_EQ(mixed.getPortDefinitionType(), PortDefinitionHybrid);
  EXPECT_EQ(ma.getDataFormat(), FormatMagnAngle);

  // The result does not share anything with the inputs.
  PelzoParameterMatrix* temporary = new PelzoParameterMatrix(a);
  Ptr result(pelzoCascadeTwoParameterMatrices(temporary, &b));
  // The input is gone before the result is read, so the result has to own its values. The
  // tolerance of 1e-300 admits only a difference of zero in practice.
  deleteParameterMatrix(temporary);
  expectSame(result.get(), plain, 1e-300, "after delete");
}

// Enough points to run on several threads: the same values on any thread
// count, de-embedding recovers the device, and one singular point late in
// the grid fails the whole matrix with a single report.
TEST(Cascading, LargeMatricesOnThreads) {
  const int points = 1200;
  const PelzoParameterMatrix f = randomTwoSided(4, 70, points);
  const PelzoParameterMatrix d = randomTwoSided(4, 71, points);
  Ptr one, four;
  {
    // The inner scope ends before the four-thread scope begins, so the first cascade really runs
    // with one thread.
    ThreadCountScope threads(1);
    one = cascade(f, d);
  }
  ThreadCountScope threads(4);
  four = cascade(f, d);
  // Exact comparison: each point must be computed independently of how the points are shared out.
  EXPECT_EQ(one->getFirstValues(), four->getFirstValues());
  EXPECT_EQ(one->getSecondValues(), four->getSecondValues());
  expectSame(Ptr(pelzoRightDeembedding(four.get(), &f)).get(), d, 1e-9, "right");
  Ptr df = cascade(d, f);
  expectSame(Ptr(pelzoLeftDeembedding(df.get(), &f)).get(), d, 1e-9, "left");

  PelzoParameterMatrix open_late = f;
  // The four values of 0.9 lie at 0, 5, 10 and 15, the diagonal of the 4 x 4 block. Every port
  // reflects and nothing is transmitted, so this one point has no usable inverse while the other
  // 1199 stay valid.
  const double re[16] = {0.9, 0, 0, 0, 0, 0.9, 0, 0, 0, 0, 0.9, 0, 0, 0, 0, 0.9}, im[16] = {};
  ASSERT_TRUE(pelzoParameterMatrixSetFrequencyValues(&open_late, 900, re, im));
  {
    ReportCapture capture;
    EXPECT_EQ(pelzoRightDeembedding(four.get(), &open_late), nullptr);
    // The failure arises inside the threaded work, yet the caller must see one report and no
    // partly filled matrix.
    ASSERT_EQ(ReportCapture::reports().size(), 1u);
    EXPECT_EQ(ReportCapture::reports()[0],
              "pelzoRightDeembedding: Cannot calculate inverse complex matrix.");
  }
  // In throwing mode the failure must reach the caller as an exception and still be reported just
  // once.
  PelzoErrorModeScope throwing(true);
  ReportCapture capture;
  EXPECT_THROW(pelzoLeftDeembedding(df.get(), &open_late), ERuntimeError);
  EXPECT_EQ(ReportCapture::reports().size(), 1u);
}

TEST(Cascading, Refusals) {
  const PelzoParameterMatrix a = randomTwoSided(2, 1);
  const PelzoParameterMatrix four = randomTwoSided(4, 1);
  PelzoParameterMatrix fewer = a;
  fewer.setFreq({1.0}, 3);
  // Passed as both inputs, so ports and frequencies agree and only the odd port count is left to
  // refuse.
  const PelzoParameterMatrix odd = makeMatrix(3, randomBlocks(3, kPoints, 1, 0.5));
  // A fixture without transmission has no inverse of its transmission blocks.
  const PelzoParameterMatrix open =
      makeMatrix(2, std::vector<Block>(kPoints, {0.9, 0.0, 0.0, 0.9}));
  Ptr total = cascade(a, a);

  // Calls are stored as functions because each is run twice, once per error mode. The centre and
  // sequential cases expect the name of the inner step in the report: the centre call removes its
  // first fixture by right de-embedding, and the sequential call with no list ends in left
  // de-embedding.
  struct Case {
    std::function<PelzoParameterMatrix*()> call;
    std::string report;
  } cases[] = {
      {[&] { return pelzoCascadeTwoParameterMatrices(nullptr, &a); },
       "pelzoCascadeTwoParameterMatrices: Error cascading: One of the matrices is NULL."},
      {[&] { return pelzoCascadeTwoParameterMatrices(&a, &four); },
       "pelzoCascadeTwoParameterMatrices: Error cascading: Matrices have different frequency "
       "points or ports."},
      {[&] { return pelzoCascadeTwoParameterMatrices(&a, &fewer); },
       "pelzoCascadeTwoParameterMatrices: Error cascading: Matrices have different frequency "
       "points or ports."},
      {[&] { return pelzoCascadeTwoParameterMatrices(&odd, &odd); },
       "pelzoCascadeTwoParameterMatrices: Error cascading: Matrices need an even number of "
       "ports."},
      {[&] { return pelzoRightDeembedding(&a, nullptr); },
       "pelzoRightDeembedding: Error performing right de-embedding: One of the matrices is "
       "NULL."},
      {[&] { return pelzoLeftDeembedding(nullptr, &a); },
       "pelzoLeftDeembedding: Error performing left de-embedding: One of the matrices is NULL."},
      {[&] { return pelzoLeftDeembedding(total.get(), &four); },
       "pelzoLeftDeembedding: Error performing left de-embedding: Matrices have different "
       "frequency points or ports."},
      {[&] { return pelzoCenterDeembedding(total.get(), nullptr, &a); },
       "pelzoRightDeembedding: Error performing right de-embedding: One of the matrices is "
       "NULL."},
      {[&] { return pelzoSequentialDeembedding(total.get(), nullptr, 0, 0); },
       "pelzoLeftDeembedding: Error performing left de-embedding: One of the matrices is NULL."},
  };
  for (const Case& c : cases) {
    {
      // Refused arguments are silent here: the caller gets null and no report. Singular matrices,
      // further down, do report in this mode.
      ReportCapture capture;
      EXPECT_EQ(c.call(), nullptr) << c.report;
      EXPECT_TRUE(ReportCapture::reports().empty()) << c.report;
    }
    // The same call in throwing mode reports the full text once and then throws.
    PelzoErrorModeScope throwing(true);
    ReportCapture capture;
    EXPECT_THROW(c.call(), ERuntimeError) << c.report;
    ASSERT_EQ(ReportCapture::reports().size(), 1u) << c.report;
    EXPECT_EQ(ReportCapture::reports()[0], c.report);
  }

  // A singular step is reported in both modes and never returns NaN values. Two blocks that
  // reflect everything into each other make I - A22*B11 singular in the cascade.
  const PelzoParameterMatrix mirror_right =
      makeMatrix(2, std::vector<Block>(kPoints, {0.0, 0.0, 0.0, 1.0}));
  // Here A22 = 1 meets B11 = 1, so I - A22*B11 = 1 - 1 = 0. The order matters: with the two
  // exchanged, both facing reflections are 0 and the inverse exists.
  const PelzoParameterMatrix mirror_left =
      makeMatrix(2, std::vector<Block>(kPoints, {1.0, 0.0, 0.0, 0.0}));
  for (auto call : {std::function<PelzoParameterMatrix*()>(
                        [&] { return pelzoRightDeembedding(total.get(), &open); }),
                    std::function<PelzoParameterMatrix*()>(
                        [&] { return pelzoLeftDeembedding(total.get(), &open); }),
                    std::function<PelzoParameterMatrix*()>([&] {
                      return pelzoCascadeTwoParameterMatrices(&mirror_right, &mirror_left);
                    })}) {
    {
      ReportCapture capture;
      EXPECT_EQ(call(), nullptr);
      ASSERT_EQ(ReportCapture::reports().size(), 1u);
      // Only the common end of the text is searched for, since the part before the colon names a
      // different function in each case.
      EXPECT_NE(ReportCapture::reports()[0].find(": Cannot calculate inverse complex matrix."),
                std::string::npos);
    }
    PelzoErrorModeScope throwing(true);
    ReportCapture capture;
    EXPECT_THROW(call(), ERuntimeError);
  }
}
