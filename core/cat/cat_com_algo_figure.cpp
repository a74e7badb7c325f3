/*
 * Turns equalized channel responses into signal-to-interference figures by working on amplitude
 * probability distributions. comFigures first runs equalizeChannels, which fills the equalized
 * responses, then comFromEqualizedChannels, which reads them and can be called alone once they are
 * filled. There each channel gets an interference distribution, these are convolved with one
 * another and with a noise distribution, and the amplitude at the target error probability is set
 * against the signal. These distributions share one bin width from comBinSize, and channels[0] is
 * taken as the through path. channelSnrAtBaudRate stands apart and works on frequency samples.
 */
#include "core/cat/cat_com_figure.h"

#include "libraries/support/errors.h"

#include <algorithm>
#include <cmath>

namespace Core {
namespace CatComAlgo {

namespace {

double sign(double v) {
  return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0);
}

// Root of the probability-weighted mean square. The mean is not subtracted, so an offset raises
// the result.
double distributionRms(const CatComAmplitudeDistribution& d) {
  double sum = 0.0;
  const size_t n = std::min(d.amplitudes.size(), d.probabilities.size());
  for (size_t i = 0; i < n; ++i) sum += d.amplitudes[i] * d.amplitudes[i] * d.probabilities[i];
  return std::sqrt(sum);
}

double firstAmplitude(const CatComAmplitudeDistribution& d, size_t index) {
  if (index < d.amplitudes.size())
    return std::abs(d.amplitudes[index]);
  // A bin without a stored amplitude gets it from the grid: first_bin -200, index 50 and bin_size
  // 1e-5 give bin -150, so 0.0015.
  return std::abs((d.first_bin + double(index)) * d.bin_size);
}

}  // namespace

// Adds probabilities from the first bin upwards and returns the magnitude where the sum reaches
// the given level. With {0.1, 0.4, 0.4, 0.1} and 0.3 the sums run 0.1, 0.5, so bin 1 is taken. If
// the sum stays short throughout, the first bin is used.
double distributionPeak(const CatComAmplitudeDistribution& d, double probability) {
  double sum = 0.0;
  for (size_t i = 0; i < d.probabilities.size(); ++i) {
    sum += d.probabilities[i];
    if (sum >= probability)
      return firstAmplitude(d, i);
  }
  return firstAmplitude(d, 0);
}

CatComAmplitudeDistribution interferenceDistribution(const CatComChannel& channel, double bin,
                                                     qint32 cursor_index,
                                                     const CatComParameters& p) {
  const int m = int(p.samples_per_ui);
  // A copy, so that the cancellation below leaves the channel's own pulse response as it was.
  Reals r = channel.equalized_pulse_response;
  const long k0 = cursor_index;
  if (channel.kind == CatComThru) {
    // Take out what the receiver cancels: the cursor's own UI and each DFE-cancelled UI.
    const long taps = long(p.n_b);
    const double h0 = k0 < long(r.size()) ? r[size_t(k0)] : 0.0;
    Reals t(size_t(taps + 1));
    t[0] = h0;
    for (long k = 1; k <= taps; ++k) {
      const size_t index = size_t(k0 + k * m);
      const double h = index < r.size() ? r[index] : 0.0;
      // A tap cancels at most b_max times the cursor. With h0 0.5 and b_max 0.4 the limit is 0.2:
      // a sample of -0.3 keeps -0.1, while one of 0.15 is removed whole. b_max_list needs at least
      // n_b entries.
      const double limit = h0 * p.b_max_list[size_t(k - 1)];
      t[size_t(k)] = sign(h) * (std::abs(h) - limit > kEpsilon ? limit : std::abs(h));
    }
    // The windows are one UI wide and centred on the cursor and the taps. With m 32, k0 100 and
    // two taps, samples 84 to 115 use t[0], 116 to 147 use t[1] and 148 to 179 use t[2]. A cursor
    // within the first half UI makes first negative, hence the test on i.
    const long first = long(std::trunc(k0 - m / 2.0));
    const long last = long(std::trunc((taps + 0.5) * m + k0 - 1));
    for (long i = first; i <= last; ++i) {
      const long step = (i - first) / m;
      if (i >= 0 && i < long(r.size()) && step <= taps)
        r[size_t(i)] -= t[size_t(step)];
    }
  }
  const long u = long(std::trunc(std::round(double(r.size()) / m)));
  // Takes one sample per UI at phase n, leaving out the first and last UI: 320 samples at 32 per
  // UI give u 10 and j 0 to 7, so UIs 1 to 8. u is signed, so a very short response yields an
  // empty row and not a wrapped bound.
  auto row = [&r, m, u](long n) {
    Reals values;
    for (long j = 0; j <= u - 3; ++j) {
      const size_t index = size_t((j + 1) * m + n);
      if (index < r.size())
        values.push_back(r[index]);
    }
    return values;
  };
  const int levels = int(p.levels);
  if (channel.kind == CatComThru)
    return samplesDistribution(row(k0 % m), levels, bin);
  // Every sampling phase, the one with the largest RMS; the phases are independent, and the
  // choice is made in phase order afterwards.
  std::vector<CatComAmplitudeDistribution> phases(static_cast<size_t>(m));
#pragma omp parallel for schedule(dynamic)
  for (int n = 0; n < m; ++n) phases[size_t(n)] = samplesDistribution(row(n), levels, bin);
  size_t best = 0;
  double best_rms = -1.0;
  for (size_t n = 0; n < phases.size(); ++n) {
    const double rms = distributionRms(phases[n]);
    // Strictly greater, so equal RMS values keep the lowest phase.
    if (rms > best_rms) {
      best = n;
      best_rms = rms;
    }
  }
  return phases[best];
}

CatComBathtubCurves bathtubCurves(double a_s, const CatComAmplitudeDistribution& isi,
                                  const CatComAmplitudeDistribution& crosstalk,
                                  const CatComAmplitudeDistribution& isi_and_crosstalk,
                                  const CatComAmplitudeDistribution& total, double bin) {
  CatComBathtubCurves curves;
  // The signal is +a_s or -a_s with equal probability; convolving it with an interference
  // distribution spreads both levels. Slot 2 of the curves is not filled here.
  const CatComAmplitudeDistribution signal = makeDistribution(bin, {-a_s, a_s}, {0.5, 0.5});
  const std::pair<int, const CatComAmplitudeDistribution*> slots[] = {
      {0, &isi}, {1, &crosstalk}, {3, &isi_and_crosstalk}, {4, &total}};
  for (const auto& slot : slots) {
    CatComAmplitudeDistribution c = convolveDistributions(signal, *slot.second);
    c.tail = tailCurve(c.probabilities);
    // The split has to come before the move, which gives up the contents of c.
    curves.halves[size_t(slot.first)] = splitBathtub(c);
    curves.distributions[size_t(slot.first)] = std::move(c);
  }
  return curves;
}

double channelSnrAtBaudRate(std::vector<CatComChannel> channels, CatComParameters p) {
  PELZO_HARD_ASSERT(!channels.empty());
  const CatComChannel& thru = channels[0];
  const Reals& f = thru.frequencies_nonzero;
  const Reals& w = thru.noise_weights;
  // A negative point count becomes zero, and n must stay below f.size() because f[n] closes the
  // band further down.
  const size_t n = std::min(w.size(), size_t(std::max(thru.band_point_count, 0)));
  PELZO_HARD_ASSERT(n < f.size() && f.size() >= 2);
  // The first spacing stands for the whole grid, so the frequencies must be evenly spaced.
  const double delta_f = f[1] - f[0];
  double sum_w = 0.0;
  for (size_t k = 0; k < n; ++k) sum_w += w[k];
  double crosstalk = 0.0;
  for (const CatComChannel& channel : channels) {
    double a = 0.0;
    if (channel.kind == CatComFext)
      a = (p.a_fe / p.a_v) * (p.a_fe / p.a_v);
    else if (channel.kind == CatComNext)
      a = (p.a_ne / p.a_v) * (p.a_ne / p.a_v);
    else
      continue;
    double sum = 0.0;
    for (size_t k = 0; k < n && k < channel.s21.size(); ++k) sum += std::norm(channel.s21[k]);
    crosstalk += a * sum;
  }
  // The fitted loss is a positive number of dB: the Nyquist level is 10^(-IL/20) and the
  // signal power 10^(-IL/10), so that more loss gives a lower ratio.
  const double il = thru.fitted_loss_nyquist_db;
  // A loss of 20 dB gives a level of 0.1 and a signal power of 0.01.
  const double level = std::pow(10.0, -il / 20.0);
  double deviation = 0.0;
  // Departure of the through magnitude from that flat level counts as noise. thru.s21 is read
  // without a length test, so it must hold n points.
  for (size_t k = 0; k < n; ++k) {
    const double d = std::abs(thru.s21[k]) - level;
    deviation += d * d * w[k];
  }
  const double span = f[n] - f[0];
  const double sigma_xt2 = 2.0 * delta_f * sum_w * crosstalk / span;
  const double sigma_d2 = 2.0 * delta_f * deviation / span;
  return 10.0 * std::log10(std::pow(10.0, -il / 10.0) / (sigma_d2 + sigma_xt2));
}

double comBinSize(double signal_amplitude) {
  const double a_s = std::abs(signal_amplitude);
  // Caps the bin at 1e-5: an amplitude of 0.1 would give 1e-4 and gets 1e-5, while 0.005 gives
  // 5e-6.
  return a_s / 1000.0 - 1e-5 > kEpsilon ? 1e-5 : a_s / 1000.0;
}

void equalizeChannels(const CatComEqualizerResult& eq, const CatComParameters& p,
                      std::vector<CatComChannel>& channels) {
  const int m = int(p.samples_per_ui);
  // One index selects from four parallel CTLE lists, so it must be valid in each of them.
  const size_t i = size_t(eq.ctle_index);
  const Reals tx_fir = transmitterFir(eq.tx_taps, m);
  for (CatComChannel& channel : channels) {
    channel.equalized_impulse_response =
        applyCtle(channel.impulse_response, p.baud_rate, p.ctle_zero_list[i], p.ctle_pole1_list[i],
                  p.ctle_pole2_list[i], p.g_dc_list[i], m);
    // Near-end crosstalk skips the transmitter filter. The step must precede the pulse response,
    // which is built from its result.
    if (channel.kind == CatComThru || channel.kind == CatComFext)
      channel.equalized_impulse_response =
          com_filter(tx_fir, {1.0}, std::move(channel.equalized_impulse_response));
    // Filtering with m ones sums the latest m samples, which turns the impulse response into the
    // response to a pulse one UI long.
    channel.equalized_pulse_response =
        com_filter(Reals(size_t(m), 1.0), {1.0}, channel.equalized_impulse_response);
  }
}

CatComFigures comFigures(const CatComEqualizerResult& eq, const CatComParameters& p,
                         std::vector<CatComChannel>& channels) {
  equalizeChannels(eq, p, channels);
  return comFromEqualizedChannels(eq, p, channels);
}

CatComFigures comFromEqualizedChannels(const CatComEqualizerResult& eq, const CatComParameters& p,
                                       std::vector<CatComChannel>& channels) {
  CatComFigures figures;
  const double a_s = std::abs(eq.signal_amplitude);
  const double bin = comBinSize(a_s);
  figures.bin_size = bin;
  for (CatComChannel& channel : channels)
    channel.amplitude_distribution = interferenceDistribution(channel, bin, eq.cursor_index, p);

  const double l1 = p.levels - 1.0;
  // Transmitter noise follows the signal: 4 levels, a_s 0.1, r_lm 1 and 20 dB give 3 * 0.1 * 0.1 =
  // 0.03.
  const double sigma_tx = l1 * a_s / p.r_lm * std::pow(10.0, -p.snr_tx_db / 20.0);
  const double sigma_rj = rss(eq.jitter_slopes) * p.sigma_x * p.sigma_rj;
  const double sigma_g = rss({sigma_rj, eq.noise_sigma, sigma_tx});
  // The number of sigmas beyond which one Gaussian tail holds der_0; 1e-4 gives about 3.72.
  const double q = erfcInv(2.0 * p.der_0) * std::sqrt(2.0);
  const CatComAmplitudeDistribution g = gaussianDistribution(sigma_g, q, bin);
  Reals dd_samples = eq.jitter_slopes;
  for (double& v : dd_samples) v *= p.a_dd;
  const CatComAmplitudeDistribution dd = samplesDistribution(dd_samples, int(p.levels), bin);
  const CatComAmplitudeDistribution jn = convolveDistributions(g, dd);

  // A single bin at zero with probability 1 leaves a convolution partner unchanged, so a crosstalk
  // kind with no channels adds nothing.
  CatComAmplitudeDistribution next = makeDistribution(bin, {0.0}, {1.0});
  CatComAmplitudeDistribution fext = makeDistribution(bin, {0.0}, {1.0});
  for (size_t c = 1; c < channels.size(); ++c) {
    CatComAmplitudeDistribution& sum = channels[c].kind == CatComNext ? next : fext;
    sum = convolveDistributions(std::move(sum), channels[c].amplitude_distribution);
  }
  const CatComAmplitudeDistribution& isi = channels[0].amplitude_distribution;
  const CatComAmplitudeDistribution xt = convolveDistributions(next, fext);
  const CatComAmplitudeDistribution isi_xt = convolveDistributions(isi, xt);
  const CatComAmplitudeDistribution total = convolveDistributions(isi_xt, jn);

  Reals running(total.probabilities.size());
  double sum = 0.0;
  // The cumulative sum starts at the most negative amplitude, so the crossing of der_0 lies in the
  // lower tail and its magnitude is the peak interference.
  for (size_t k = 0; k < running.size(); ++k) running[k] = sum += total.probabilities[k];
  const double a_ni = firstAmplitude(total, size_t(firstIndexAbove(running, p.der_0)));

  figures.signal_amplitude = a_s;
  figures.peak_interference = a_ni;
  // With a_s 0.1 and a_ni 0.05 this is 6.02 dB, and below veo is 0.1, veo_normalized 0.5 and
  // vec_db 6.02. When a_ni reaches a_s, vec_db is infinite; beyond that it is not a number.
  figures.com_db = 20.0 * std::log10(a_s / a_ni);
  figures.peak_isi = distributionPeak(isi, p.der_0);
  figures.peak_next = distributionPeak(next, p.der_0);
  figures.peak_fext = distributionPeak(fext, p.der_0);
  figures.peak_crosstalk = distributionPeak(xt, p.der_0);
  figures.peak_channel_interference = distributionPeak(isi_xt, p.der_0);
  // The sigma of a Gaussian that would have the same peak at 1e-12, about 7.03 sigmas out.
  figures.equivalent_crosstalk_sigma =
      std::abs(distributionPeak(xt, 1e-12) / (erfcInv(2e-12) * std::sqrt(2.0)));
  // The sum of an impulse response is the level its step response settles to.
  for (double v : eq.equalized_impulse_response) figures.steady_state_voltage += v;
  figures.veo = 2.0 * (a_s - a_ni);
  figures.veo_normalized = (a_s - a_ni) / a_s;
  figures.vec_db = -20.0 * std::log10((a_s - a_ni) / a_s);
  // Covers the fourth coefficient onwards; with fewer than four the field keeps its initial value.
  if (eq.dfe_coefficients.size() >= 4)
    figures.dfe4_rss = rss(Reals(eq.dfe_coefficients.begin() + 3, eq.dfe_coefficients.end()));
  figures.bathtubs = bathtubCurves(a_s, isi, xt, isi_xt, total, bin);
  return figures;
}

}  // namespace CatComAlgo
}  // namespace Core
