/*
 * Computes the COM result of one THRU with its FEXT and NEXT aggressors, once per package test
 * case. Each case rebuilds the channels from the networks, derives the frequency-domain figures,
 * turns the filtered transfer functions into pulse responses, and passes these to the equalizer
 * search and the COM figures. The THRU is channel 0 throughout, and the aggressors share its
 * frequency points, so one index serves them all. The result is written after the last case and
 * holds that case's figures. Unusable input ends in an exception before any of it is written.
 */
#include "core/cat/cat_com_calculation.h"

#include "core/cat/cat_com_algo.h"
#include "core/cat/cat_com_algo_p.h"
#include "core/cat/cat_com_equalizer.h"
#include "core/cat/cat_com_figure.h"
#include "core/cat/cat_common_p.h"
#include "core/records/wrapper_message_error.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/units.h"

#include <cmath>

namespace Core {

using CatComAlgo::Complex;
using CatComAlgo::kEpsilon;
using CatComAlgo::Reals;
using CatComAlgo::tr;

namespace {

// Goes to the output alone; text that must also be saved with the result has to enter the notes.
void info(const QString& text) {
  emitMessageOutput(MessageLevel::Info, text);
}

// Six significant digits, with an exponent where that is shorter: 1234567 becomes "1.23457e+06".
QString number(double v) {
  return QString::number(v, 'g', 6);
}

// The frequency-domain values of one test case that the result keeps.
struct FrequencyFigures {
  // Root of the summed powers of the aggressors handled so far, one value per frequency point.
  Reals crosstalk;  // X[k]
  // In V; the report and the messages multiply it by 1000 for mV.
  double icn = 0.0;
  // Fitted minus measured transmission in dB, for points 0 to n_b of the THRU.
  Reals ild;
  Reals ild_freqs;
  double ild_rms = 0.0;
  std::vector<Complex> fitted;
  Reals icr;
  Reals icr_freqs;
};

// Reads one network as a differential two-port and attaches what depends on its role: amplitude,
// kind and the corner of its noise weight. kind also indexes crosstalk_corner_multiple, so it must
// be a valid position in that list. Packages are not applied here; catComBuildChannel does that
// once the lengths of the test case are set.
CatComChannel prepareChannel(const PortNetworkPtr& network, const QVector<qint32>& port_order,
                             qint32 kind, double amplitude, const CatComParameters& p) {
  PelzoParameterMatrix matrix = network->getMatrix();
  std::vector<pelzo_int32> order(port_order.begin(), port_order.end());
  matrix.reorderPorts(order);
  PortNetwork working;
  working.setMatrix(std::move(matrix), true);
  // The matrix was already put in order above, so the working network is declared sequential
  // before the conversion pairs its ports.
  working.setPortOrder(PortNetwork::PortOrderSequential);
  working.convertMatrixToDifferentialWithDefaultMapping(true);
  const PelzoParameterMatrix& m = working.getMatrix();
  CatComChannel channel;
  channel.s11 = m.getComplex(0, 0);
  channel.s12 = m.getComplex(1, 0);
  channel.s21 = m.getComplex(0, 1);
  channel.s22 = m.getComplex(1, 1);
  channel.amplitude = amplitude;
  channel.kind = kind;
  channel.crosstalk_corner = p.crosstalk_corner_multiple[size_t(kind)] * p.baud_rate;
  channel.frequencies = m.getFreqValues(0);
  // The unclamped list stays for the interpolation and the grid checks. This copy lifts a DC point
  // to kEpsilon, because frequencyFigures computes sin(x) / x and x = 0 would give NaN.
  channel.frequencies_nonzero = channel.frequencies;
  for (double& f : channel.frequencies_nonzero)
    if (f < kEpsilon)
      f = kEpsilon;
  return channel;
}

// Establishes what the later steps index without checking: enough points for f[10] - f[9], a point
// above the baud rate so that n_b lies inside the list, and a grid shared with the THRU. Run it on
// the THRU first, since the aggressors are compared with its frequencies.
void checkChannelFrequencies(const CatComChannel& channel, const CatComChannel& thru,
                             const QString& name, const CatComParameters& p) {
  const Reals& f = channel.frequencies;
  // A sweep that starts at DC needs 11 points, any other 52. An empty list takes the second case
  // and is refused, so f.back() below has an element to read.
  const size_t needed = !f.empty() && f[0] == 0.0 ? 11 : 52;
  if (f.size() < needed)
    PELZO_THROW_RUNTIME_ERROR(
        tr("The S-parameters of \"%1\" need at least %2 frequency points.").arg(name).arg(needed));
  if (!(f.back() > p.baud_rate))
    PELZO_THROW_RUNTIME_ERROR(
        tr("The S-parameters of \"%1\" must reach above the baud rate.").arg(name));
  // The first channel is compared by address: it is the THRU itself and has no other grid to
  // match.
  if (&channel == &thru)
    return;
  bool same = f.size() == thru.frequencies.size();
  // Relative to the highest frequency: a sweep up to 40 GHz tolerates a difference of 40 Hz per
  // point.
  const double tolerance = 1e-9 * std::abs(thru.frequencies.back());
  for (size_t i = 0; same && i < f.size(); ++i)
    same = std::abs(f[i] - thru.frequencies[i]) <= tolerance;
  if (!same)
    PELZO_THROW_RUNTIME_ERROR(
        tr("The S-parameters of \"%1\" must have the frequency points of the THRU.").arg(name));
}

// The fitted loss and the ILD are read in dB: a THRU point without transmission (every value 0:
// a dropout of the measurement) has no loss in dB, and the fit none at all.
void requireThruTransmission(const CatComChannel& thru, const QString& name) {
  const Reals& f = thru.frequencies;
  // The negated comparison refuses a NaN as well as a 0.
  for (size_t k = 0; k < thru.s21.size() && k < f.size(); ++k)
    if (!(std::abs(thru.s21[k]) > 0.0))
      PELZO_THROW_RUNTIME_ERROR(
          tr("The THRU \"%1\" transmits nothing at %2 (point %3 of %4): its differential "
             "through path is 0 there, so its loss in dB, the fitted loss and the ILD have no "
             "value. A point where every value is 0 is a dropout of the measurement: repair the "
             "file or leave the point out.")
              .arg(name, frequencyText(f[k], 6))
              .arg(k + 1)
              .arg(f.size()));
}

// Where the grids of the calculation enter COM, said once: every response is read at whole
// samples of a grid that starts at the inverse transform's time 0, in a window that is the
// inverse of the frequency step, and below the first frequency the transfer functions are carried
// to DC from the first points. None of that changes the channel, all of it can change COM.
QStringList samplingNotes(const CatComChannel& thru, const CatComParameters& p) {
  QStringList notes;
  notes << tr("The pulse responses are read at %1 samples per UI (%2 ps apart) from time 0 of the "
              "inverse transform, with no delay removed, and the main cursor is a whole sample: a "
              "delay of part of a sample (a reference plane moved by less than %2 ps) moves the "
              "cursor along the pulse, and COM with it.")
               .arg(p.samples_per_ui)
               .arg(number(p.sample_interval_s * 1e12));
  const Reals& f = thru.frequencies;
  // The second note quotes the tenth frequency, f[9], so it needs a list long enough to hold it.
  if (f.size() >= 11)
    notes << tr("The window of the responses is %1 ns, set by the frequency step of %2, and "
                "below %3 the transfer functions are carried to DC from the first 10 points (to "
                "%4): a finer or coarser sweep of the same channel is windowed and carried to DC "
                "otherwise, and can give another COM.")
                 .arg(number(double(thru.time_axis.size()) * p.sample_interval_s * 1e9),
                      frequencyText(f[3] - f[2], 4), frequencyText(f[0], 4),
                      frequencyText(f[9], 4));
  return notes;
}

// The window of the responses is the inverse of the file's frequency step. A THRU response that
// is still above the truncation level at its end is kept whole, and what the window does not
// hold wraps around into it: the interference then depends on the step. Empty where it is cut.
QString wrappedThruNote(const CatComChannel& thru, const QString& name, const CatComParameters& p) {
  // Minus infinity is what impulseResponse stores when no sample was cut. The size test protects
  // the reads of points 2 and 3 below.
  if (!(std::isinf(thru.truncation_error_db) && thru.truncation_error_db < 0.0) ||
      thru.frequencies.size() < 4)
    return {};
  // time_axis keeps the full period, whereas impulse_response may have been shortened, so the
  // window is measured on the axis.
  const double window_s = double(thru.time_axis.size()) * p.sample_interval_s;
  return tr("The impulse response of the THRU \"%1\" is still above 0.1 % of its peak at the end "
            "of its window of %2 ns, set by its frequency step of %3: what the window does not "
            "hold wraps around and is counted as interference, so COM depends on the step. A "
            "finer frequency step gives a longer window.")
      .arg(name, number(window_s * 1e9),
           frequencyText(thru.frequencies[3] - thru.frequencies[2], 4));
}

// A differential through path that is negated (a P/N pair swapped at one end, or the ports out
// of order) turns the pulse's main lobe below 0 V. The cursor rule then reads a side lobe and
// the eye reads as closed, which names no cause: the THRU is refused, naming it.
void refuseInvertedThru(const CatComChannel& thru, const QString& name) {
  const Reals& pulse = thru.pulse_response;
  // Finds the largest sample by magnitude and keeps its sign. The strict comparison lets the
  // earliest of equal peaks win.
  size_t peak = 0;
  for (size_t k = 1; k < pulse.size(); ++k)
    if (std::abs(pulse[k]) > std::abs(pulse[peak]))
      peak = k;
  if (pulse.empty() || !(pulse[peak] < 0.0))
    return;
  PELZO_THROW_RUNTIME_ERROR(
      tr("The pulse response of the THRU \"%1\" peaks at %2 mV, below 0 V, where a channel's "
         "main lobe is above it: its through path is inverted. Check the polarity of the THRU (a "
         "P/N pair swapped at one end) and its port order (\"Port Order\").")
          .arg(name, catComFormatNumber(pulse[peak] * 1000, 4)));
}

// Fills the noise weights and noise RMS of one channel, then branches on its kind: an aggressor is
// added to the crosstalk sum, the THRU gets the fitted loss and the ILD. n_b is the first point
// above the baud rate and must be a valid index, since points 0 to n_b are read. figures is shared
// by the channels of one test case and accumulates, so it must be new for each case.
void frequencyFigures(CatComChannel& channel, size_t n_b, const CatComParameters& p,
                      FrequencyFigures& figures) {
  const Reals& f = channel.frequencies_nonzero;
  const std::vector<Complex>& s = channel.measured_s21;
  const double f_b = p.baud_rate;
  channel.frequency_step = f[10] - f[9];
  const double delta_f = channel.frequency_step;
  channel.noise_weights.resize(f.size());
  for (size_t j = 0; j < f.size(); ++j) {
    // x is pi times the frequency in units of the symbol rate. At half the symbol rate it is pi /
    // 2, and sinc squared is about 0.405.
    const double x = M_PI * f[j] * p.sample_interval_s * p.samples_per_ui;
    const double sinc = std::sin(x) / x;
    // A power weight: a low-pass at the channel's own corner, the squared sinc of the pulse, and
    // the squared magnitude of the filter in receiverNoiseFilter. At f_r * f_b the last factor is
    // 1/2.
    channel.noise_weights[j] = 1.0 / (1.0 + std::pow(f[j] / channel.crosstalk_corner, 4)) * sinc *
                               sinc / (1.0 + std::pow(f[j] / (p.f_r * f_b), 8));
  }
  const Reals& w = channel.noise_weights;
  double noise = 0.0;
  for (size_t j = 0; j < n_b; ++j) noise += std::norm(s[j]) * w[j];
  channel.noise_rms_v = 0.5 * std::sqrt(2.0 * delta_f / f_b * noise);
  if (channel.kind != CatComThru) {
    // The first aggressor creates the list with zeros; later ones find it at full size and keep
    // its content.
    figures.crosstalk.resize(s.size(), 0.0);
    // Adds powers, not amplitudes: 3 mV already present and 4 mV from this channel give 5 mV.
    for (size_t k = 0; k < s.size(); ++k)
      figures.crosstalk[k] =
          std::sqrt(figures.crosstalk[k] * figures.crosstalk[k] + std::norm(s[k]));
    double sum = 0.0;
    for (size_t k = 0; k <= n_b && k < figures.crosstalk.size(); ++k)
      sum += figures.crosstalk[k] * figures.crosstalk[k] * w[k];
    // Each aggressor overwrites the value with one for the sum so far, so the call for the last
    // one leaves the figure that is reported.
    figures.icn = 0.5 * std::sqrt(2.0 * delta_f / f_b * sum);
    return;
  }
  // The fit covers points 0 to n_b, hence the + 1. Its results therefore have n_b + 1 entries,
  // fewer than the channel's own lists may have.
  const std::vector<Complex> band(s.begin(), s.begin() + long(n_b) + 1);
  const Reals band_f(f.begin(), f.begin() + long(n_b) + 1);
  CatComChannel fitted = CatComAlgo::fitTransferFunction(band, band_f, channel);
  // f, s and w refer to members of channel. The fit returns its copy with these members unchanged,
  // so the references still read the same values after the assignment.
  channel = std::move(fitted);
  channel.band_point_count = qint32(n_b);
  const std::vector<Complex>& fit = channel.fitted_transfer_function;
  // q is the first point above half the symbol rate, not an interpolated value at exactly that
  // frequency.
  size_t q = 0;
  for (size_t k = 0; k < f.size(); ++k) {
    if (f[k] > 0.5 / p.ui_s) {
      q = k;
      break;
    }
  }
  // fit ends at n_b, so a q beyond it could not be read. If the test fails, both losses keep the
  // values they had.
  if (q < n_b) {
    channel.fitted_loss_nyquist_db = -20.0 * std::log10(std::abs(fit[q]));
    channel.loss_nyquist_db = -20.0 * std::log10(std::abs(s[q]));
  }
  figures.ild.resize(n_b + 1);
  double sum = 0.0;
  for (size_t k = 0; k <= n_b; ++k) {
    // Positive where the channel loses more than the fit: a fit of -10 dB and a measured -10.5 dB
    // give +0.5 dB.
    figures.ild[k] = 20.0 * std::log10(std::abs(fit[k])) - 20.0 * std::log10(std::abs(s[k]));
    sum += figures.ild[k] * figures.ild[k] * w[k];
  }
  // The mean square is weighted with the THRU's noise weights, so deviations near the baud rate,
  // where sinc is small, count little.
  figures.ild_rms = std::sqrt(2.0 * delta_f / f_b * sum);
  figures.ild_freqs = band_f;
  figures.fitted = fit;
}

// Writes the report rows in a fixed order that readers by position rely on, so a new row must not
// go between them. Package lengths come from p and are those of the test case calculated last. A
// figure without a finite value adds its reason to notes, so notes can be joined into a row only
// after this call.
void addRows(CatComResult& result, const CatComParameters& p, const CatComChannel& thru,
             const FrequencyFigures& ff, const CatComEqualizerResult& eq, const CatComFigures& cf,
             QStringList& notes) {
  // A figure whose formula has no value for this channel (the eye closure of a closed eye) is
  // not written as a number: the row reads "-" and the output says why.
  auto row = [&result, &notes](const char* name, double value, int digits,
                               const QString& why = {}) {
    const QString key = QString::fromLatin1(name);
    // Infinity and NaN both fail this test and reach the "-" branch.
    if (std::isfinite(value)) {
      result.addRow(key, catComFormatNumber(value, digits));
      return;
    }
    result.addRow(key, QStringLiteral("-"));
    notes << (why.isEmpty() ? tr("\"%1\" has no value for these S-parameters").arg(key) : why) +
                 tr("; the report gives \"-\".");
    emitMessageOutput(MessageLevel::Warning, notes.back());
  };
  // The chosen CTLE setting is one index into parallel lists: zero, both poles and DC gain are
  // read at the same position.
  const size_t i = size_t(eq.ctle_index);
  row("Code Version", 1.5, 5);
  row("levels", p.levels, 1);
  row("Pkg_len_TX", p.z_p_tx_mm, 2);
  row("Pkg_len_FEXT", p.z_p_fext_mm, 2);
  row("Pkg_len_NEXT", p.z_p_next_mm, 2);
  row("Pkg_len_RX", p.z_p_rx_mm, 2);
  row("baud rate(GHz)", p.baud_rate / 1e9, 5);
  row("Nyquist Freq(GHz)", p.baud_rate / 2e9, 5);
  row("COM(dB)", cf.com_db, 5);
  row("Peak interference(mV)", cf.peak_interference * 1000, 4);
  row("Peak channel interference(mV)", cf.peak_channel_interference * 1000, 4);
  row("Peak ISI(mv)", cf.peak_isi * 1000, 4);
  row("Peak MDNEXT interference(mV)", cf.peak_next * 1000, 4);
  row("Peak MDFEXT interference (mV)", cf.peak_fext * 1000, 4);
  row("Peak MDXTK interference (mV)", cf.peak_crosstalk * 1000, 4);
  row("Available signal after eq(mV)", cf.signal_amplitude * 1000, 7);
  row("Steady state voltage(mV)", cf.steady_state_voltage * 1000, 7);
  row("VEO(mv)", cf.veo * 1000, 7);
  row("VEO normalized", cf.veo_normalized, 7);
  row("VEC(dB)", cf.vec_db, 7,
      tr("The eye is closed (the interference of %1 mV reaches the signal of %2 mV), so "
         "\"VEC(dB)\" has no value")
          .arg(catComFormatNumber(cf.peak_interference * 1000, 4),
               catComFormatNumber(cf.signal_amplitude * 1000, 4)));
  row("Fit loss dB at Fnq", thru.fitted_loss_nyquist_db, 7);
  row("IL dB at Fnq", thru.loss_nyquist_db, 7);
  row("ILD RMS", ff.ild_rms, 7);
  row("ICN (mv)", ff.icn * 1000, 5);
  row("Equivalent ISI ICN", cf.equivalent_crosstalk_sigma, 7);
  row("Sci noise FD RMS", thru.noise_rms_v, 7);
  result.addRow(
      QStringLiteral("CTLE Taps"),
      catComFormatTapList({p.ctle_zero_list[i], p.ctle_pole2_list[i], p.ctle_pole1_list[i]}));
  row("CTLE_DC_gain_dB", p.g_dc_list[i], 7);
  result.addRow(
      QStringLiteral("DFE Taps"),
      catComFormatTapList(QVector<double>(eq.dfe_coefficients.begin(), eq.dfe_coefficients.end())));
  result.addRow(QStringLiteral("TXLE Taps"),
                catComFormatTapList(QVector<double>(eq.tx_taps.begin(), eq.tx_taps.end())));
  row("Cci noise TD BER", cf.peak_crosstalk, 7);
  row("Peak interference at BER", cf.peak_channel_interference, 7);
  row("FOM", eq.fom_db, 7);
  row("DFE4_RSS", cf.dfe4_rss, 7);
}

// The order is tail, amplitudes of the first half, then tail, amplitudes of the second; readers of
// the four lists depend on it.
void setBathtub(CatComBathtub& target, const CatComBathtubHalves& halves) {
  target.lists[0] = QVector<double>(halves.first.tail.begin(), halves.first.tail.end());
  target.lists[1] = QVector<double>(halves.first.amplitudes.begin(), halves.first.amplitudes.end());
  target.lists[2] = QVector<double>(halves.second.tail.begin(), halves.second.tail.end());
  target.lists[3] =
      QVector<double>(halves.second.amplitudes.begin(), halves.second.amplitudes.end());
}

}  // namespace

// Derives two responses from the S21: the one with packages and terminations, and the unchanged
// measured one that the loss, ICN and ICR figures use. The package lengths are taken from
// parameters, so they must be set for the test case first. transfer_function starts as a copy of
// packaged_s21 because the receiver filter is later multiplied into it, while packaged_s21 stays
// unfiltered.
CatComChannel catComBuildChannel(CatComChannel channel, CatComParameters parameters) {
  channel.packaged_s21 = CatComAlgo::s21_pkg(channel.s21, channel.s11, channel.s22,
                                             channel.frequencies_nonzero, parameters, channel.kind);
  channel.transfer_function = channel.packaged_s21;
  channel.measured_s21 = channel.s21;
  return channel;
}

// Order matters here: parameters and networks are checked first, each test case then overwrites
// ff, eq, cf and snr, and result is filled only after the loop. An exception from a check or a
// test case therefore leaves result as it was, though messages may already have been sent.
void catComCalculateResult(const CatPortNetworkSystem& system, const CatComSettings& settings,
                           CatComResult& result) {
  if (!PELZO_SOFT_ASSERT(system.thru_pn))
    return;
  const QString thru_name = system.thru_pn->getName();
  emitMessageOutput(MessageLevel::Important,
                    tr("Performing channel analysis for \"%1\".").arg(thru_name));
  // The table is checked before anything else, so an unusable one is an error, not a result.
  CatComParameters p = catComReadParameters(settings);
  const CatComAlgoOptions options;
  const QVector<qint32> port_order = settings.getParameterValue<QVector<qint32>>("Port Order");

  // The package models and terminations are referred to R_0: every channel is read as
  // S-parameters at R_0, whatever type and reference its file is stored in (one already there
  // is used as it is).
  // COM's figures cannot come from a point without a value: such a file is named, not read.
  catRequireNetwork(system.thru_pn, tr("THRU"), false);
  for (const PortNetworkPtr& pn : system.fext_pns) catRequireNetwork(pn, tr("FEXT"), false);
  for (const PortNetworkPtr& pn : system.next_pns) catRequireNetwork(pn, tr("NEXT"), false);
  const CatPortNetworkSystem read = catSystemScatteringAt(system, p.r_0);
  for (const QString& note : catStoredFormNotes(system, p.r_0)) info(note);
  // networks, kinds and amplitudes are parallel lists with the THRU first. Later code takes
  // channels[0] as the THRU and the index c for the name, so additions must go to the three lists
  // together and behind it.
  std::vector<PortNetworkPtr> networks = {read.thru_pn};
  std::vector<qint32> kinds = {CatComThru};
  std::vector<double> amplitudes = {p.a_v};
  for (const PortNetworkPtr& pn : read.fext_pns) {
    networks.push_back(pn);
    kinds.push_back(CatComFext);
    amplitudes.push_back(p.a_fe);
  }
  for (const PortNetworkPtr& pn : read.next_pns) {
    networks.push_back(pn);
    kinds.push_back(CatComNext);
    amplitudes.push_back(p.a_ne);
  }

  std::vector<CatComChannel> channels;
  FrequencyFigures ff;
  CatComEqualizerResult eq;
  CatComFigures cf;
  double snr = 0.0;
  // What the output says of the figures is saved with them: the notes on the grids, once, and
  // the warnings of the test case the result holds.
  QStringList sampling_notes;
  QStringList case_notes;
  // Sends the warning and also records it, so that it appears in the "Notes" row; info does not
  // record.
  auto warn = [&case_notes](const QString& text) {
    case_notes << text;
    emitMessageOutput(MessageLevel::Warning, text);
  };
  for (size_t t = 0; t < p.z_p_select.size(); ++t) {
    // Warnings of an earlier case went to the output but must not be saved beside the figures of a
    // later one.
    case_notes.clear();
    if (system.thru_pn->getNumPorts() != 4) {
      const QString message = tr("The S-parameter matrix must have 4 ports.");
      reportErrorQString(message, "Core::catComCalculateResult", "core/cat/cat_com_algo", __LINE__);
      throw ELogicError(message, "Core::catComCalculateResult", "core/cat/cat_com_algo", __LINE__);
    }
    // The channels are read from the networks again for each case, since the steps below filter
    // and scale them in place.
    channels.clear();
    for (size_t c = 0; c < networks.size(); ++c) {
      const QString name = networks[c]->getName();
      try {
        channels.push_back(prepareChannel(networks[c], port_order, kinds[c], amplitudes[c], p));
        // On the first pass back() and front() are the same element, which is how the check
        // recognises the THRU.
        checkChannelFrequencies(channels.back(), channels.front(), name, p);
        if (c == 0)
          requireThruTransmission(channels.back(), name);
      } catch (...) {
        // Wraps whatever was thrown so that the message names the channel it came from.
        throwWrapperMessageError(tr("Error in channel \"%1\".").arg(name), PELZO_FUNCTION_NAME,
                                 __FILE__, __LINE__);
      }
    }
    // Level of the THRU at its first frequency point, before packages: a magnitude of 0.9 gives
    // about -0.9 dB.
    const double il0 = 20.0 * std::log10(std::abs(channels[0].s21[0]));
    if (il0 > -20.0 && il0 < -10.0) {
      warn(tr("The DC insertion loss of thru is %1 dB.").arg(number(il0)));
      warn(
          tr("The quality of thru S-parameters is bad, the calculation may take a very long "
             "time."));
    } else {
      info(tr("The DC insertion loss of thru is %1 dB.").arg(number(il0)));
    }
    // -40 dB is a magnitude of 0.01. The negated comparison refuses NaN as well.
    if (!(il0 >= -40.0)) {
      const QString message = tr(
          "The DC insertion loss is less than -40 dB, please check the port order of the Thru or "
          "the S-parameters.");
      reportErrorQString(message, "Core::catComCalculateResult", "core/cat/cat_com_algo", __LINE__);
      throw ELogicError(message, "Core::catComCalculateResult", "core/cat/cat_com_algo", __LINE__);
    }
    info(tr("Begin calculation..."));
    // Must precede catComBuildChannel, which hands these lengths to the package model. They stay
    // in p after the loop, where addRows reports them.
    p.z_p_tx_mm = p.z_p_tx_list[t];
    p.z_p_next_mm = p.z_p_next_list[t];
    p.z_p_fext_mm = p.z_p_fext_list[t];
    p.z_p_rx_mm = p.z_p_rx_list[t];
    for (CatComChannel& channel : channels) channel = catComBuildChannel(std::move(channel), p);

    const Reals& thru_f = channels[0].frequencies_nonzero;
    // First point strictly above the baud rate. With 10 MHz steps from DC and 25 GHz, point 2500
    // is exactly 25 GHz, so n_b is 2501. checkChannelFrequencies made sure that such a point
    // exists.
    size_t n_b = thru_f.size();
    for (size_t k = 0; k < thru_f.size(); ++k) {
      if (thru_f[k] > p.baud_rate) {
        n_b = k;
        break;
      }
    }
    // The crosstalk sum accumulates over channels, so without this reset a second case would add
    // to the first.
    ff = FrequencyFigures();
    for (CatComChannel& channel : channels) {
      frequencyFigures(channel, n_b, p, ff);
      info(tr("The ICN is %1 mV.").arg(number(ff.icn * 1000)));
    }
    snr = CatComAlgo::channelSnrAtBaudRate(channels, p);
    info(tr("The SNR of Channel at Baud rate is %1 dB.").arg(number(snr)));
    const std::vector<Complex>& thru_s = channels[0].measured_s21;
    ff.icr.resize(thru_s.size());
    // Without aggressors the list is still empty and becomes zeros here; the ratio below is then
    // plus infinity for a THRU that transmits.
    ff.crosstalk.resize(thru_s.size(), 0.0);
    // The far-end ratio scales near-end crosstalk as well, on purpose.
    for (size_t k = 0; k < thru_s.size(); ++k)
      ff.icr[k] = 20.0 * std::log10(std::abs(thru_s[k])) -
                  20.0 * std::log10(std::abs(p.a_fe / p.a_v * ff.crosstalk[k]));
    ff.icr_freqs = channels[0].frequencies;
    info(tr("ICR calculation is finished."));

    info(tr("Calculating the impulse response..."));
    for (size_t c = 0; c < channels.size(); ++c) {
      CatComChannel& channel = channels[c];
      try {
        // Multiplied in place, so it may run once per built channel; a second run would filter
        // twice. The ICN and ILD figures above use measured_s21 and are not affected.
        for (size_t k = 0; k < channel.transfer_function.size(); ++k)
          channel.transfer_function[k] *=
              CatComAlgo::receiverNoiseFilter(channel.frequencies[k], p.f_r, p.baud_rate);
        // Copied out first because channel itself is moved into the same call, and the order in
        // which arguments are evaluated is not fixed.
        std::vector<Complex> transfer = channel.transfer_function;
        Reals frequencies = channel.frequencies;
        channel = CatComAlgo::impulseResponse(std::move(transfer), std::move(frequencies),
                                              p.sample_interval_s, options, std::move(channel));
      } catch (...) {
        throwWrapperMessageError(tr("Error in channel \"%1\".").arg(networks[c]->getName()),
                                 PELZO_FUNCTION_NAME, __FILE__, __LINE__);
      }
      // Scaled before the pulse response is formed, so the pulses handed to the equalizer and the
      // COM figures carry the amplitude of their own channel.
      for (double& v : channel.impulse_response) v *= channel.amplitude;
      channel.pulse_response =
          CatComAlgo::pulseResponse(channel.impulse_response, int(p.samples_per_ui));
    }
    // Checked before the equalizer search, which would otherwise run on a pulse whose main lobe is
    // negative.
    refuseInvertedThru(channels[0], thru_name);
    // The notes describe the sample grid and the frequency sweep, which do not change between test
    // cases, so once is enough.
    if (t == 0) {
      sampling_notes = samplingNotes(channels[0], p);
      for (const QString& note : sampling_notes) info(note);
    }
    const QString wrapped = wrappedThruNote(channels[0], thru_name, p);
    if (!wrapped.isEmpty())
      warn(wrapped);
    try {
      // The search works on the channels together, so a failure is reported under the name of the
      // THRU.
      eq = CatComAlgo::findBestEqualizer(p, channels);
    } catch (...) {
      throwWrapperMessageError(tr("Error in channel \"%1\".").arg(thru_name), PELZO_FUNCTION_NAME,
                               __FILE__, __LINE__);
    }
    info(tr("Calculating COM..."));
    cf = CatComAlgo::comFigures(eq, p, channels);
  }

  // From here on the result is written, from the values that the last test case left behind.
  result.com_db_ = cf.com_db;
  result.fom_ = eq.fom_db;
  result.snr_db_ = snr;
  result.icn_ = VoltageValue{ff.icn * 1000, 1};
  result.ild_db_ = QVector<double>(ff.ild.begin(), ff.ild.end());
  result.ild_freqs_ = QVector<double>(ff.ild_freqs.begin(), ff.ild_freqs.end());
  result.icr_db_ = QVector<double>(ff.icr.begin(), ff.icr.end());
  result.icr_freqs_ = QVector<double>(ff.icr_freqs.begin(), ff.icr_freqs.end());
  result.setFittedInsertionLoss(QVector<std::complex<double>>(ff.fitted.begin(), ff.fitted.end()));
  // The fit covers the same points 0 to n_b as the ILD, so both curves share one frequency list.
  result.fitted_il_freqs_ = result.ild_freqs_;
  setBathtub(result.bathtub_xtalk_, cf.bathtubs.halves[1]);
  setBathtub(result.bathtub_isi_xtalk_, cf.bathtubs.halves[3]);
  setBathtub(result.bathtub_total_noise_, cf.bathtubs.halves[4]);
  // Sampling notes come first, then the warnings of the last case; addRows appends its reasons for
  // rows without a value.
  QStringList notes = sampling_notes + case_notes;
  addRows(result, p, channels[0], ff, eq, cf, notes);
  // After the 34 rows, so that a reader that takes the report's cells by position keeps them.
  if (!notes.isEmpty())
    result.addRow(QStringLiteral("Notes"), notes.join(QLatin1Char(' ')));
  info(tr("Channel analysis completed for \"%1\".").arg(system.thru_pn->getName()));
}

}  // namespace Core
