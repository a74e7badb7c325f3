// The time-domain estimate works on one element at a time, so that only the passive model and
// the records are held for the whole grid. Its results must be the bytes of the plain
// composition of the whole-matrix steps: extend the band, bring the matrix onto the grid from
// DC, make it passive, then the responses and differences of every element.

#include "core/pcr/pcr_algo_p.h"
#include "core/startup/core_meta_types.h"
#include "libraries/support/safe_data_stream.h"
#include "testing/synthetic_networks.h"
#include "testing/thread_count.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

using namespace Core;
using namespace Core::PcrImpl;
constexpr double kPi = 3.14159265358979323846;

// Values lie flat, column fastest, then row, then frequency: with n = 3, element r = 1, c = 2 at k
// = 4 is index 2 + 3 * (1 + 3 * 4) = 41. F must not exceed the number of frequencies in m.
ComplexVector elementOf(const PelzoParameterMatrix& m, std::uint64_t n, std::uint64_t r,
                        std::uint64_t c, std::uint64_t F) {
  ComplexVector H(F);
  for (std::uint64_t k = 0; k < F; ++k) H[k] = m.getComplex(c + n * (r + n * k));
  return H;
}

// Turns the record by half its length, so that sample 0 lands on index h, where the time axis in
// reference() is zero. The halving is done in double and narrowed afterwards; another order could
// round to other bytes.
QVector<float> centredHalvedOf(const RealVector& y) {
  const size_t h = y.size() / 2;
  QVector<float> out(int(y.size()));
  for (size_t i = 0; i < y.size(); ++i) out[int(i)] = float(0.5 * (i < h ? y[i + h] : y[i - h]));
  return out;
}

// Starts from a copy of the input, so that ports and frequencies stay and the values alone are
// replaced. re and im must have the input's flat layout, and info.model_pn_ must already be set,
// which giveModels does.
void setValues(PcrCommonInfo& info, const PelzoParameterMatrix& input, std::vector<double> re,
               std::vector<double> im) {
  PelzoParameterMatrix model = input;
  model.setReIm(std::move(re), std::move(im));
  info.model_pn_->setMatrix(model, true);
}

struct Records {
  PcrPassivityInfo passivity;
  PcrCausalityInfo causality;
  PcrReciprocityInfo reciprocity;
};

// The whole-matrix composition, one serial pass per step.
void reference(const RealVector& f, const PelzoParameterMatrix& matrix, int N, double rate,
               int samples_per_ui, double rise, int shape, int method, Records& out) {
  // The step is read from the first two points, so f needs at least two and is taken as evenly
  // spaced.
  const double df = f[1] - f[0];
  size_t target = f.size();
  double last = f.back();
  // Adds points until the band reaches half the sampling rate. At 5 Gbps and 8 samples per UI that
  // is 20 GHz: 300 points from 25 MHz in 10 MHz steps end at 3.015 GHz, so 1699 more are added and
  // the last lies at 20.005 GHz.
  while (0.5 * rate * samples_per_ui > last) {
    ++target;
    last += df;
  }
  RealVector f_ext(target), u;
  PelzoParameterMatrix extended, D, P;
  pcrExtendFrequencyRange(f, matrix, N, method, f_ext, extended);
  pcrDcExtrapolateMatrix(f_ext, extended, N, u, D);
  // P is built beside D, not over it, because D remains the data that the three models are
  // compared with below.
  pcrCreatePassiveMatrix(D, N, P);

  // A real record of odd length M has M / 2 + 1 spectrum points from DC up, hence M = 2 * F - 1: F
  // = 1001 gives 2001 samples.
  const std::uint64_t n = std::uint64_t(N), F = u.size(), M = 2 * F - 1, F_in = f.size();
  const double dt = pcrTimeStep(u);
  const ComplexVector filter = pcrPulseFilter(u, rate, rise, shape);
  const ComplexVector pulse = pcrPulseSpectrum(dt, rate, M, rise, shape);
  ComplexVector delay_pulse;
  pcrRectangularPulseSpectrum(dt, rate, M, rise, delay_pulse);
  std::vector<double> causal_re(F_in * n * n), causal_im(F_in * n * n);
  std::vector<QVector<float>> original(n * n);
  QVector<double> time(static_cast<int>(M));
  // Index M / 2 is time zero, in integer division: for M = 2001 that is i = 1000.
  for (std::uint64_t i = 0; i < M; ++i) time[int(i)] = double(i) * dt - double(M / 2) * dt;
  // The original curves need a pass of their own: the reciprocity part of element (r, c) shows the
  // curve of (c, r), which for r < c would not be there yet in a single pass.
  for (std::uint64_t r = 0; r < n; ++r)
    for (std::uint64_t c = 0; c < n; ++c)
      original[r * n + c] = [&] {
        RealVector y;
        ComplexVector work;
        pcrSpectrumPulseResponse(elementOf(D, n, r, c, F), filter, pulse, y, work);
        return centredHalvedOf(y);
      }();
  for (std::uint64_t r = 0; r < n; ++r)
    for (std::uint64_t c = 0; c < n; ++c) {
      const ComplexVector H = elementOf(D, n, r, c, F);
      // The negligible values are replaced in a copy, because H itself still has to give the
      // unaltered data response yD.
      ComplexVector H_causal = H;
      pcrReplaceNegligible(H_causal);
      ComplexVector G, work;
      RealVector grid, yD, yT, yP, yC;
      double delay = 0.0;
      pcrGetCausalModelWithPulse(u, H_causal, rate, rise, delay_pulse, G, grid, delay);
      pcrSpectrumPulseResponse(H, filter, pulse, yD, work);
      pcrSpectrumPulseResponse(elementOf(D, n, c, r, F), filter, pulse, yT, work);
      pcrSpectrumPulseResponse(elementOf(P, n, r, c, F), filter, pulse, yP, work);
      pcrSpectrumPulseResponse(G, filter, pulse, yC, work);
      // One component serves the three checks. Time axis and original curve stay, while model
      // curve and estimate must both be replaced before the next setComponentInfo, or a check
      // would carry the numbers of the one before.
      PcrComponentInfo info;
      info.time_ = time;
      info.original_response_ = original[r * n + c];
      info.model_response_ = centredHalvedOf(yP);
      // The factor 0.5 puts the estimate on the scale of the stored curves, which centredHalvedOf
      // halves as well.
      info.quality_estimation_ = {
          0.5 * pcrElementDifference(yP.data(), yD.data(), std::int64_t(M), rate, dt, false, 0), 2};
      out.passivity.setComponentInfo(int(r), int(c), info);
      info.model_response_ = centredHalvedOf(yC);
      // Data that start before t = 0 with a model aligned there too are rated by their own
      // reading there where it is the larger.
      const double difference = 0.5 * pcrElementDifference(yC.data(), yD.data(), std::int64_t(M),
                                                           rate, dt, true, r == c ? 0.0 : delay);
      // This reading takes the data alone, without the model, and with a delay of 0.
      const double before = 0.5 * pcrCausalReading(yD.data(), std::int64_t(M), rate, dt, 0.0);
      // Three things must hold together: the model's delay is negative, the data's own reading
      // reaches the judged limit, and that reading is not put down to a wrapped tail. The tail is
      // examined last, once the other two hold.
      const bool early = delay < 0.0 && before >= kPcrCausalJudgedEstimate &&
                         !pcrCausalWrappedTail(yD.data(), std::int64_t(M), rate, dt);
      // With a difference of 0.01 and a reading of 0.03 the estimate is 0.03 if early holds and
      // 0.01 if not; a smaller reading does not lower it.
      info.quality_estimation_ = {early && before > difference ? before : difference, 2};
      out.causality.setComponentInfo(int(r), int(c), info);
      info.model_response_ = original[c * n + r];
      info.quality_estimation_ = {
          0.5 * pcrElementDifference(yT.data(), yD.data(), std::int64_t(M), rate, dt, false, 0), 2};
      out.reciprocity.setComponentInfo(int(r), int(c), info);

      // The causal model exists per element on the grid u, so it goes through a one-port matrix to
      // be interpolated back to the input's frequencies. With one port the flat index is simply k.
      PelzoParameterMatrix one;
      one.setNumPorts(1);
      one.setFreq(u, FrequencyHz);
      std::vector<double> gre(F), gim(F);
      for (std::uint64_t k = 0; k < F; ++k) {
        gre[k] = G[k].real();
        gim[k] = G[k].imag();
      }
      one.setReIm(std::move(gre), std::move(gim));
      one.interpolate(f);
      for (std::uint64_t k = 0; k < F_in; ++k) {
        causal_re[c + n * (r + n * k)] = one.getComplex(k).real();
        causal_im[c + n * (r + n * k)] = one.getComplex(k).imag();
      }
    }
  // Interpolation changes P in place, so it has to wait until the loop above has read P on the
  // full grid.
  P.interpolate(f);
  setValues(out.passivity, matrix, P.getReValues(), P.getImValues());
  setValues(out.causality, matrix, std::move(causal_re), std::move(causal_im));
  PelzoParameterMatrix transposed;
  // The transposed model comes straight from the input matrix, which is already on the frequencies
  // of f and needs no interpolation.
  pcrCreateReciprocalMatrix(matrix, N, transposed);
  setValues(out.reciprocity, matrix, transposed.getReValues(), transposed.getImValues());
}

// Comparing encoded bytes leaves no tolerance: a difference in the last bit of an encoded number
// fails the test. The inner block ends the stream before the bytes are returned.
QByteArray bytesOf(const PcrCommonInfo& info) {
  QByteArray bytes;
  {
    SafeDataStream stream(&bytes);
    info.encode(stream);
  }
  return bytes;
}

// Each check gets its own clone, so that setValues on one does not change the model of another.
// This must run before reference(), which writes through model_pn_.
void giveModels(const PelzoParameterMatrix& m, Records& records) {
  auto network = PortNetworkPtr::create();
  network->setMatrix(m, true);
  records.passivity.model_pn_ = network->clone();
  records.causality.model_pn_ = network->clone();
  records.reciprocity.model_pn_ = network->clone();
}

TEST(PcrEstimateReferenceTest, SameBytesAsTheWholeMatrixSteps) {
  registerCoreMetaTypes();
  // Active, non-reciprocal and delayed elements starting above DC, so that the clipping of
  // the extrapolated low points, the passive model's clipping and both extrapolations act.
  struct Case {
    int ports;
    double first, step;
    int points;
    // The thread count applies to the tested call; the reference runs as plain serial loops.
    int method, shape, threads;
  };
  const Case cases[] = {
      {3, 25e6, 10e6, 300, PcrExtrapolationConstant, PcrPulseRectangularWithGaussian, 4},
      {3, 10e6, 10e6, 300, PcrExtrapolationZeroPadding, PcrPulseGaussian, 1},
      {2, 0.0, 20e6, 200, PcrExtrapolationConstant, PcrPulseGaussianWithButterworth, 3},
      {1, 50e6, 20e6, 120, PcrExtrapolationConstant, PcrPulseGaussian, 2},
  };
  for (const Case& k : cases) {
    const PelzoParameterMatrix m = orim_test::makeMatrix(
        k.ports, orim_test::linearFreqs(k.first, k.step, k.points), [](int r, int c, double x) {
          // Row and column weigh differently, so mirrored elements differ in delay: (0, 2) has 0.5
          // ns and (2, 0) has 0.3 ns.
          const double tau = 0.1e-9 * (1 + r + 2 * c);
          // A gain of 1.08 above the diagonal pushes the largest singular value over 1 at low
          // frequencies, which gives the passive model something to clip; 0.7 below it breaks
          // reciprocity.
          const double gain = r == c ? 0.3 : (r < c ? 1.08 : 0.7);
          // The positive exponent in element (1, 0) is an advance of 0.2 ns, a small part of the
          // response that comes before t = 0.
          return gain * std::exp(Complex(0, -2 * kPi * x * tau)) / Complex(1, x / 4e9) +
                 (r == 1 && c == 0 ? 0.02 * std::exp(Complex(0, 2 * kPi * x * 0.2e-9)) : 0.0);
        });
    const RealVector f = m.getFreqValues(0);
    Records expected, actual;
    giveModels(m, expected);
    giveModels(m, actual);
    // Rate, samples per UI and rise time must match the tested call below: 5e9 here is the 5 Gbps
    // there.
    reference(f, m, k.ports, 5e9, 8, 0.4, k.shape, k.method, expected);
    {
      const orim_test::ThreadCountScope threads(k.threads);
      pcrCalculateTimeDomainQuality(f, m, k.ports, {5, DataRateGbps}, 8, 0.4, k.shape, k.method,
                                    actual.passivity, actual.causality, actual.reciprocity);
    }
    // The reference computes the numbers; the reasons against a verdict (these bands end far
    // below the pulses') are checked on their own.
    for (PcrCommonInfo* info : {static_cast<PcrCommonInfo*>(&actual.passivity),
                                static_cast<PcrCommonInfo*>(&actual.causality),
                                static_cast<PcrCommonInfo*>(&actual.reciprocity)})
      for (PcrComponentInfo& component : info->component_infos_) component.setReasons({}, {});
    const QString name = QStringLiteral("%1 ports from %2").arg(k.ports).arg(k.first);
    // Guards against equal bytes that mean nothing because the estimates are zero. The one-port
    // case has a gain of 0.3 and nothing to clip, so its bound of -1 lets a zero pass.
    EXPECT_GT(expected.passivity.findComponentInfo(0, k.ports - 1)->quality_estimation_.value,
              k.ports > 1 ? 1e-4 : -1.0)
        << name.toStdString();
    EXPECT_EQ(bytesOf(actual.passivity), bytesOf(expected.passivity)) << name.toStdString();
    EXPECT_EQ(bytesOf(actual.causality), bytesOf(expected.causality)) << name.toStdString();
    EXPECT_EQ(bytesOf(actual.reciprocity), bytesOf(expected.reciprocity)) << name.toStdString();
  }
}

// The search as written: every shift's window made with pcrCircularShift, one at a time.
int plainBestShift(const RealVector& reference, const RealVector& moving) {
  const std::int64_t L = std::int64_t(std::min(reference.size(), moving.size()));
  // The window is the first 10 % and the last 1 % of the record: L = 1000 gives 100 + 10 samples.
  // With the tail behind the head, a circular shift carries samples from just before the record's
  // start into its beginning.
  const std::int64_t head = std::llround(0.1 * double(L)), tail = std::llround(0.01 * double(L));
  RealVector A, B;
  for (std::int64_t k = 0; k < head; ++k) A.push_back(reference[size_t(k)]);
  for (std::int64_t k = 0; k < tail; ++k) A.push_back(reference[size_t(L - tail + k)]);
  for (std::int64_t k = 0; k < head; ++k) B.push_back(moving[size_t(k)]);
  for (std::int64_t k = 0; k < tail; ++k) B.push_back(moving[size_t(L - tail + k)]);
  const std::int64_t Wn = std::int64_t(A.size());
  // The search is centred on the shift that brings the two peaks together; of equal maxima the
  // first counts.
  const std::int64_t s0 = std::int64_t(std::max_element(A.begin(), A.end()) - A.begin()) -
                          std::int64_t(std::max_element(B.begin(), B.end()) - B.begin());
  // The span is a tenth of the window on either side, at most 1000: 110 samples give 11, while L =
  // 120001 has a window of 13200 and is held to 1000 instead of 1320.
  const std::int64_t h = std::min<std::int64_t>(std::llround(0.1 * double(Wn)), 1000);
  // A shift has to bring the error below the window length to be taken at all; otherwise the
  // result stays 0.
  double best = double(Wn);
  int result = 0;
  for (std::int64_t s = s0 - h; s <= s0 + h; ++s) {
    RealVector shifted;
    pcrCircularShift(B, int(s), shifted);
    double sum = 0.0;
    for (std::int64_t k = 0; k < Wn; ++k)
      sum += (shifted[size_t(k)] - A[size_t(k)]) * (shifted[size_t(k)] - A[size_t(k)]);
    // The strict comparison keeps the lowest of shifts that tie. Roots are compared, not sums,
    // since two sums that differ in the last bit can have the same root and then tie.
    if (std::sqrt(sum) < best) {
      best = std::sqrt(sum);
      result = int(s);
    }
  }
  return result;
}

TEST(PcrEstimateReferenceTest, ShiftSearchAsOneShiftAtATime) {
  std::mt19937_64 random(7);
  std::normal_distribution<double> noise(0.0, 1.0);
  // Lengths whose search spans are no multiple of the shifts summed together; noisy pulses
  // whose errors differ in the last bits; a periodic window where shifts tie exactly.
  for (const size_t L : {101u, 307u, 1000u, 4099u, 20011u, 120001u}) {
    RealVector reference(L), moving(L);
    for (size_t k = 0; k < L; ++k) {
      const double x = double(k) / double(L);
      // Both peaks, at 3 % and 5 % of the record, lie within the 10 % head. For L = 1000 the
      // search centres on 30 - 50 = -20. The widths differ, so no shift fits exactly.
      reference[k] = std::exp(-std::pow((x - 0.03) * 200, 2)) + 1e-3 * noise(random);
      moving[k] = std::exp(-std::pow((x - 0.05) * 180, 2)) + 1e-3 * noise(random);
    }
    EXPECT_EQ(pcrFindBestShift(reference, moving), plainBestShift(reference, moving)) << L;
    RealVector periodic(L);
    for (size_t k = 0; k < L; ++k) periodic[k] = k % 4 == 0 ? 1.0 : 0.0;
    EXPECT_EQ(pcrFindBestShift(periodic, periodic), plainBestShift(periodic, periodic)) << L;
    // Against itself the record has error 0 at shift 0, and the noise keeps the other shifts above
    // that.
    EXPECT_EQ(pcrFindBestShift(reference, reference), 0) << L;
  }
}

// The window-mode difference over every A of the record, as the measure is written: the
// estimate stops at the window's ends.
double plainWindowDifference(const RealVector& model, const RealVector& input, double q) {
  const std::int64_t n = std::int64_t(model.size());
  const std::int64_t p = std::int64_t(std::max_element(model.begin(), model.end()) - model.begin());
  // The window reaches 31 UI to either side of the model's peak, cut to whole samples: q = 8.25
  // gives 255, not 255.75.
  const std::int64_t lo = p - std::int64_t(std::trunc(31.0 * q));
  const std::int64_t hi = p + std::int64_t(std::trunc(31.0 * q));
  double largest = 0.0;
  // Each l is one sampling phase within the UI, and the phase with the largest sum is the result.
  // A fractional q is rounded: 31.7 gives 32 phases.
  for (std::int64_t l = 0; l < std::llround(q); ++l) {
    double sum = 0.0;
    // For n = 301 and q = 32 the quotient is 9, so A runs from 0 to 7.
    for (std::int64_t A = 0; A <= std::int64_t(std::floor(double(n) / q)) - 2; ++A) {
      // The floor is taken of the whole product, so fractions do not add up: for q = 31.7 and A =
      // 3 the offset is 95, where three steps of 31 would give 93.
      const std::int64_t k = l + std::int64_t(std::floor(double(A) * q));
      // Both ends are exclusive, but a window that begins below 1 has no lower bound; with lo = 0
      // the strict test would drop sample 0.
      const bool counted = lo < 1 ? k < hi : (lo < k && k < hi);
      if (counted && k >= 0 && k < n)
        sum += std::fabs(model[size_t(k)] - input[size_t(k)]);
    }
    if (l == 0 || sum > largest)
      largest = sum;
  }
  return largest;
}

TEST(PcrEstimateReferenceTest, WindowDifferenceAsTheWholeRecordSum) {
  std::mt19937_64 random(11);
  std::normal_distribution<double> noise(0.0, 1.0);
  // Peaks at the start (the window reaches below 0), inside and at the end (beyond n) of the
  // record; whole and fractional samples per UI; a record shorter than the window.
  for (const double q : {32.0, 31.7, 8.25}) {
    for (const size_t M : {301u, 20001u}) {
      for (const double peak : {0.001, 0.4, 0.999}) {
        RealVector model(M), input(M);
        for (size_t k = 0; k < M; ++k) {
          const double x = double(k) / double(M);
          model[k] = std::exp(-std::pow((x - peak) * 50, 2)) + 1e-3 * noise(random);
          input[k] = model[k] + 1e-2 * noise(random);
        }
        const double rate = 1e9;
        const double dt = 1.0 / (rate * q);
        // The plain sum gets 1 / (rate * dt) instead of q, because the rounded value can differ in
        // the last bit and tip a floor or trunc to another sample. Exact equality also needs the
        // terms added in an order that rounds alike.
        EXPECT_EQ(
            pcrElementDifference(model.data(), input.data(), std::int64_t(M), rate, dt, false, 0.0),
            plainWindowDifference(model, input, 1.0 / (rate * dt)))
            << q << " " << M << " " << peak;
      }
    }
  }
}

}  // namespace
