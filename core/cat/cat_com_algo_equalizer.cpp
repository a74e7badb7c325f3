/*
 * Searches all combinations of receiver filter setting and transmitter tap pair for the highest
 * figure of merit, in dB. For each filter setting findBestEqualizer refilters the channels, works
 * out the noise and near-end crosstalk shared by all pairs, then scores the pairs in parallel with
 * evaluatePair. That function forms the equalized pulse, picks the main cursor and weighs its
 * amplitude against interference, jitter, crosstalk and noise. The winner is chosen serially and
 * evaluated again for its full responses, from which the feedback taps are finally derived. The
 * first channel must be the through channel, and applyCtle has to run before anything reads the
 * filtered responses.
 */
#include "core/cat/cat_com_equalizer.h"

#include "core/cat/cat_com_algo_p.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/progress_relay.h"

#include <algorithm>
#include <cmath>

namespace Core {
namespace CatComAlgo {

namespace {

double sign(double v) {
  return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0);
}

[[noreturn]] void tooShort() {
  PELZO_THROW_RUNTIME_ERROR(tr("The pulse response is too short for the equalizer."));
}

// What one (c(-1), c(1)) pair gives; evaluated false when it was skipped.
struct PairFigure {
  bool evaluated = false;
  double fom = 0.0;
  double signal = 0.0;
  qint32 cursor = 0;
  Reals taps;
  Reals equalized;
  Reals pulse;
  Reals slopes;
};

PairFigure evaluatePair(double c_minus1, double c_plus1, const CatComParameters& p,
                        const std::vector<CatComChannel>& channels, double sigma_n,
                        double sigma_next) {
  PairFigure figure;
  const int m = int(p.samples_per_ui);
  // The main tap gets what the outer taps leave of a total magnitude of 1: -0.1 and -0.2 leave
  // 0.7. A pair that leaves less than p.c_0 is skipped, not treated as an error.
  const double c0 = 1.0 - std::abs(c_minus1) - std::abs(c_plus1);
  if (p.c_0 > c0)
    return figure;
  const Reals taps = {c_minus1, c0, c_plus1};
  const Reals tx_fir = transmitterFir(taps, m);
  Reals e = com_filter(tx_fir, {1.0}, channels[0].ctle_impulse_response);
  Reals pulse = com_filter(Reals(size_t(m), 1.0), {1.0}, e);
  const long n = long(pulse.size());
  if (n == 0)
    tooShort();

  // Cursor: the last rising crossing of 1 % of the peak within 4 UI before the peak, then the
  // candidate whose pre-cursor best matches the post-cursor left after the first DFE tap.
  long peak = 0;
  double largest = pulse[0];
  // The peak position goes by magnitude, while the threshold below uses the largest signed value.
  for (long l = 0; l < n; ++l) {
    if (std::abs(pulse[size_t(l)]) > std::abs(pulse[size_t(peak)]))
      peak = l;
    largest = std::max(largest, pulse[size_t(l)]);
  }
  long start = -1;
  for (long l = 0; l + 1 < n && l < peak; ++l) {
    // The two signs differ by 2 only where the pulse rises through the threshold. Later crossings
    // overwrite earlier ones, so the last before the peak remains.
    const double s0 = pulse[size_t(l)] - 0.01 * largest >= 0.0 ? 1.0 : -1.0;
    const double s1 = pulse[size_t(l + 1)] - 0.01 * largest >= 0.0 ? 1.0 : -1.0;
    if (s1 - s0 >= 1.0 && peak - l < 4 * m)
      start = l;
  }
  if (start < 0)
    return figure;
  const double b1 = p.n_b != 0.0 && !p.b_max_list.empty() ? p.b_max_list[0] : 0.0;
  long k0 = -1;
  double best_mismatch = 0.0;
  // Tries each sample of the two UI after the crossing. Every candidate needs a neighbour one UI
  // to either side, so a pulse ending too early raises an error instead of narrowing the search.
  for (long c = start; c <= start + 2 * m; ++c) {
    if (c - m < 0 || c + m >= n)
      tooShort();
    double q = pulse[size_t(c + m)] - b1 * pulse[size_t(c)];
    if (!(q > kEpsilon))
      q = 0.0;
    const double mismatch = std::abs(pulse[size_t(c - m)] - q);
    if (k0 < 0 || mismatch < best_mismatch) {
      k0 = c;
      best_mismatch = mismatch;
    }
  }
  const double h0 = pulse[size_t(k0)];
  const double l1 = p.levels - 1.0;
  // With four levels, r_lm 0.95 and h0 0.3 V, the signal amplitude is 0.95 * 0.3 / 3 = 0.095 V.
  const double a_s = p.r_lm * h0 / l1;
  // The leading factors cancel to h0, so this is the cursor scaled by the signal-to-noise ratio:
  // 20 dB gives a tenth of h0.
  const double sigma_tx = l1 * a_s / p.r_lm * std::pow(10.0, -p.snr_tx_db / 20.0);

  double isi = 0.0;
  for (long i = k0 - m; i >= 0; i -= m) isi += pulse[size_t(i)] * pulse[size_t(i)];
  const long taps_count = long(p.n_b);
  if (k0 + taps_count * m >= n)
    tooShort();
  for (long k = 1; k <= taps_count; ++k) {
    const double h = pulse[size_t(k0 + k * m)];
    // Only what the limited feedback tap cannot cancel counts. With h0 0.3 and a limit ratio of
    // 0.5 the tap reaches 0.15, so h = 0.2 leaves 0.05 and h = -0.1 leaves nothing. b_max_list
    // needs at least n_b entries.
    const double r = h - sign(h) * clipMagnitude(h0 * p.b_max_list[size_t(k - 1)], std::abs(h));
    isi += r * r;
  }
  // Samples beyond the reach of the feedback taps count in full.
  for (long i = k0 + (taps_count + 1) * m; i < n; i += m)
    isi += pulse[size_t(i)] * pulse[size_t(i)];
  const double sigma_isi = p.sigma_x * std::sqrt(isi);

  // The slope at a sample uses its neighbours on both sides, so phase 0 would read before the
  // pulse. Phases 0 and 1 start one UI later: with 32 samples per UI, phase 0 becomes 32 and the
  // first slope uses samples 33 and 31. Slopes are in volts per UI.
  long phase = k0 % m;
  if (phase <= 1)
    phase += m;
  Reals slopes;
  for (long i = phase + 1; i < n; i += m)
    slopes.push_back((pulse[size_t(i)] - pulse[size_t(i - 2)]) * m / 2.0);
  double slope_sum = 0.0;
  for (double d : slopes) slope_sum += d * d;
  const double sigma_j =
      p.sigma_x * std::sqrt(p.a_dd * p.a_dd + p.sigma_rj * p.sigma_rj) * std::sqrt(slope_sum);

  // Far-end crosstalk passes through the transmitter taps and must be recomputed for each pair,
  // unlike the near-end part handed in.
  const double sigma_fext = crosstalkSigma(tx_fir, CatComFext, p, channels);
  const double sigma_xt = std::sqrt(sigma_next * sigma_next + sigma_fext * sigma_fext);
  figure.fom = 20.0 * std::log10(a_s / std::sqrt(sigma_isi * sigma_isi + sigma_j * sigma_j +
                                                 sigma_xt * sigma_xt + sigma_n * sigma_n +
                                                 sigma_tx * sigma_tx));
  figure.evaluated = true;
  figure.signal = a_s;
  figure.cursor = qint32(k0);
  figure.taps = taps;
  figure.equalized = std::move(e);
  figure.pulse = std::move(pulse);
  figure.slopes = std::move(slopes);
  return figure;
}

}  // namespace

// The smaller of the two, except that a value within epsilon of the limit yields the limit itself.
double clipMagnitude(double limit, double value) {
  return limit - value > kEpsilon ? value : limit;
}

// Places the taps one UI apart with zeros between them: 32 samples per UI give 65 coefficients,
// with the main tap at index 32.
Reals transmitterFir(const Reals& taps, int samples_per_ui) {
  Reals fir(size_t(2 * samples_per_ui + 1), 0.0);
  fir[0] = taps[0];
  fir[size_t(samples_per_ui)] = taps[1];
  fir[size_t(2 * samples_per_ui)] = taps[2];
  return fir;
}

Reals applyCtle(Reals impulse, double f_b, double f_z, double f_p1, double f_p2, double g_dc,
                int samples_per_ui) {
  const double a = 2.0 * f_b * samples_per_ui;
  const double g = std::pow(10.0, g_dc / 20.0);
  const double two_pi = 2.0 * M_PI;
  const double p1 = -two_pi * f_p1;
  const double p2 = -two_pi * f_p2;
  const double s_z = -two_pi * f_z * g;
  // Bilinear transform of a root from the s-plane to the z-plane, with a being twice the sampling
  // rate. The analog filter has one zero fewer than poles, which adds a zero at z = -1;
  // multiplying that by the mapped zero gives the three numerator terms.
  auto z = [a](double x) { return (1.0 + x / a) / (1.0 - x / a); };
  const double k = two_pi * f_p2 * (a - s_z) / ((a - p1) * (a - p2));
  const Reals numerator = {k, k * (1.0 - z(s_z)), -k * z(s_z)};
  const Reals denominator = {1.0, -(z(p1) + z(p2)), z(p1) * z(p2)};
  return com_filter(numerator, denominator, std::move(impulse));
}

// Adds the channels of one kind as variances, each at its worst sampling phase. A channel's
// samples are taken one UI apart from the second UI on, and the count leaves out three UI: 3200
// samples at 32 per UI give 97. A response too short for that contributes 0.
double crosstalkSigma(const Reals& tx_fir, qint32 kind, const CatComParameters& p,
                      const std::vector<CatComChannel>& channels) {
  const int m = int(p.samples_per_ui);
  double total = 0.0;
  for (const CatComChannel& channel : channels) {
    if (channel.kind != kind)
      continue;
    const Reals x = com_filter(tx_fir, {1.0}, channel.ctle_impulse_response);
    const long u = long(std::trunc(std::round(double(x.size()) / m) - 3.0));
    const Reals y = com_filter(Reals(size_t(m), 1.0), {1.0}, x);
    double worst = 0.0;
    for (int t = 0; t < m && u >= 1; ++t) {
      double s = 0.0;
      for (long j = 1; j <= u; ++j) {
        const size_t index = size_t(j * m + t);
        if (index < y.size())
          s += y[index] * y[index];
      }
      worst = std::max(worst, p.sigma_x * p.sigma_x * s);
    }
    total += worst;
  }
  return std::sqrt(total);
}

CatComEqualizerResult findBestEqualizer(CatComParameters p, std::vector<CatComChannel> channels) {
  PELZO_HARD_ASSERT(!channels.empty());
  emitMessageOutput(MessageLevel::Info,
                    tr("Finished the unequalize impulse response calculation."));
  emitMessageOutput(MessageLevel::Info, tr("Start to find the best equalizer coefficients."));
  const int m = int(p.samples_per_ui);
  const CatComChannel& thru = channels[0];
  const Reals& f = thru.frequencies_nonzero;
  std::vector<Complex> h_r(f.size());
  for (size_t j = 0; j < f.size(); ++j)
    h_r[j] = receiverNoiseFilter(j < thru.frequencies.size() ? thru.frequencies[j] : f[j], p.f_r,
                                 p.baud_rate);

  CatComEqualizerResult best;
  bool found = false;
  const size_t pairs = p.c_minus1_list.size() * p.c_plus1_list.size();
  const double total = double(p.g_dc_list.size() * pairs);
  size_t counter = 0;
  size_t evaluated_count = 0;
  // The zero and pole lists are read in step with g_dc_list, so they must be at least as long.
  for (size_t i = 0; i < p.g_dc_list.size(); ++i) {
    for (CatComChannel& channel : channels)
      channel.ctle_impulse_response =
          applyCtle(channel.impulse_response, p.baud_rate, p.ctle_zero_list[i],
                    p.ctle_pole1_list[i], p.ctle_pole2_list[i], p.g_dc_list[i], m);
    const double g = std::pow(10.0, p.g_dc_list[i] / 20.0);
    double noise = 0.0;
    for (size_t j = 1; j < f.size(); ++j) {
      const Complex h_ctf = (g + Complex(0.0, f[j] / p.ctle_zero_list[i])) /
                            ((1.0 + Complex(0.0, f[j] / p.ctle_pole1_list[i])) *
                             (1.0 + Complex(0.0, f[j] / p.ctle_pole2_list[i])));
      // Sums the filtered noise power in rectangles, starting at 1 because each width needs the
      // previous frequency. Dividing by 1e9 turns Hz into GHz, so eta_0 counts per GHz.
      noise += std::norm(h_r[j] * h_ctf) * (f[j] - f[j - 1]) / 1e9;
    }
    const double sigma_n = std::sqrt(p.eta_0 * noise);
    // Near-end crosstalk gets no transmitter taps: these coefficients merely delay by one sample.
    // The result is therefore the same for all pairs.
    const double sigma_next = crosstalkSigma({0.0, 1.0, 0.0}, CatComNext, p, channels);

    // Every pair on its own, keeping only its figure of merit: a pair's responses are as long
    // as the time grid, and a long sweep would otherwise hold them all at once. The best is
    // taken in loop order and evaluated once more for its responses, so the choice and every
    // figure are the same on any number of threads.
    std::vector<char> evaluated(pairs, 0);
    std::vector<double> foms(pairs, 0.0);
    const auto pair_at = [&](size_t k) {
      // The second list varies fastest: with three c_plus1 entries, k = 7 selects c_minus1 entry 2
      // and c_plus1 entry 1.
      return evaluatePair(p.c_minus1_list[k / p.c_plus1_list.size()],
                          p.c_plus1_list[k % p.c_plus1_list.size()], p, channels, sigma_n,
                          sigma_next);
    };
    // An exception must not leave an OpenMP loop body, so the first one caught is held here and
    // rethrown after the loop.
    std::exception_ptr failure;
#pragma omp parallel for schedule(dynamic)
    for (long k = 0; k < long(pairs); ++k) {
      try {
        const PairFigure figure = pair_at(size_t(k));
        // Each iteration writes only its own elements. They are char because a vector of bool
        // packs neighbours into shared words, which threads could not write independently.
        evaluated[size_t(k)] = figure.evaluated ? 1 : 0;
        foms[size_t(k)] = figure.fom;
      } catch (...) {
#pragma omp critical(cat_com_equalizer_failure)
        if (!failure)
          failure = std::current_exception();
      }
    }
    if (failure)
      std::rethrow_exception(failure);
    // A setting wins only with a figure above the best so far, which starts at -inf: a NaN
    // figure (the cursor rule can land on a negative sample of a strongly equalised pulse,
    // whose log is NaN) never wins, and neither does the -inf of a zero cursor.
    long chosen = -1;
    // Starts from the best figure of the earlier filter settings; on a tie the earlier setting
    // stays.
    double chosen_fom = best.fom_db;
    for (size_t k = 0; k < pairs; ++k) {
      ++counter;
      if (evaluated[k])
        ++evaluated_count;
      if (evaluated[k] && foms[k] > chosen_fom) {
        chosen = long(k);
        chosen_fom = foms[k];
      }
      setGlobalProgress(ProgressState::Value, double(counter) / total, true, QStringLiteral("%p%"),
                        false);
    }
    if (chosen >= 0) {
      PairFigure figure = pair_at(size_t(chosen));
      found = true;
      best.tx_taps = figure.taps;
      best.pulse_response = std::move(figure.pulse);
      best.ctle_index = double(i);
      best.fom_db = figure.fom;
      best.cursor_index = figure.cursor;
      best.equalized_impulse_response = std::move(figure.equalized);
      best.noise_sigma = sigma_n;
      best.jitter_slopes = std::move(figure.slopes);
      best.signal_amplitude = figure.signal;
    }
  }
  setGlobalProgress(ProgressState::Unknown, 0.0, true, QStringLiteral("%p%"), false);
  // Separates two failures: every pair was skipped, or pairs were evaluated but none gave a usable
  // figure.
  if (!found && evaluated_count == 0)
    PELZO_THROW_RUNTIME_ERROR(tr("No equalizer setting could be evaluated."));
  if (!found)
    PELZO_THROW_RUNTIME_ERROR(
        tr("No equalizer setting gives a figure of merit: the main cursor of the equalized "
           "pulse response is not above 0 V at any setting evaluated (%1 of %2).")
            .arg(evaluated_count)
            .arg(counter));

  const Reals& pulse = best.pulse_response;
  const long k0 = best.cursor_index;
  const double h0 = pulse[size_t(k0)];
  for (long k = 1; k <= long(p.n_b); ++k) {
    // The index stays inside the pulse because evaluatePair throws when the last tap would lie
    // beyond its end.
    const double h = pulse[size_t(k0 + k * m)];
    // The same limit as in the scoring, now kept relative to the cursor: a tap of 0.15 with h0 0.3
    // is stored as 0.5. The winner's h0 is not 0, as a zero cursor never wins.
    const double tap = sign(h) * clipMagnitude(h0 * p.b_max_list[size_t(k - 1)], std::abs(h));
    best.dfe_coefficients.push_back(tap / h0);
    best.dfe_tap_indices.push_back(double(k0 + k * m));
  }
  return best;
}

}  // namespace CatComAlgo
}  // namespace Core
