#include "core/tdr_tdt/tdr_tdt.h"

#include "core/matrix_operations/parameter_matrix_operations.h"
#include "core/tdr_tdt/tdr_tdt_element_response.h"
#include "core/tdr_tdt/tdr_tdt_result.h"
#include "core/tdr_tdt/tdr_tdt_settings.h"
#include "core/utilities/element_resampling.h"
#include "libraries/sparameters/parameter_matrix.h"
#include "libraries/sparameters/scattering_form.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"

#include <QCoreApplication>

#include <cmath>
#include <complex>
#include <map>
#include <utility>

namespace Core {

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("Core::TdrTdt", text);
}

void info(const QString& text) {
  emitMessageOutput(MessageLevel::Info, text);
}

// An edge faster than the band's own default rise time needs spectrum the
// data does not hold: the responses then come from the extension above the
// last frequency, and a matched line's step can overshoot or settle off its
// level. The results stay as computed; the user is told why they may be off.
void warnOfRiseTimeBeyondBand(const PelzoParameterMatrix& matrix, double rise_s) {
  const double band_rise_s =
      timeValueInSeconds(ParameterMatrixOperations::getDefaultRiseTime(matrix));
  if (!(rise_s < band_rise_s))
    return;
  const double last_ghz = matrix.getFreqValues(0).back() * 1e-9;
  emitMessageOutput(MessageLevel::Warning,
                    tr("The rise time of %1 ps is shorter than the %2 ps that the data's band up "
                       "to %3 GHz holds: the steps rest on the spectrum extended beyond the data "
                       "and may ring or settle off their level. Use a rise time of at least %2 ps "
                       "for curves the data carries.")
                        .arg(rise_s * 1e12, 0, 'g', 3)
                        .arg(band_rise_s * 1e12, 0, 'g', 3)
                        .arg(last_ghz, 0, 'g', 6));
}

bool positiveFinite(double v) {
  return std::isfinite(v) && v > 0.0;
}

QVector<double> toQVector(const std::vector<double>& v) {
  return QVector<double>(v.begin(), v.end());
}

// The elements of the working matrix on the uniform grid, fetched once each.
// A single-ended S matrix is resampled one element at a time, and only for
// the elements the run reads; anything else is resampled and converted whole.
// Other parameter types take their S form first, on the data's own points:
// Z and Y of a line have poles (an open line's Z11 is infinite at DC and at
// each half-wave resonance), and resampling them down to DC would bend the S
// values between the points.
class GridElements {
 public:
  GridElements(const PelzoParameterMatrix& matrix, std::vector<double> grid)
      : source_(&matrix), grid_(std::move(grid)) {
    if (matrix.getParameterType() != ParameterS) {
      PelzoParameterMatrix single_ended = matrix;
      single_ended.convertPortDefinitionType(PortDefinitionSingleEnded, {});
      scattering_ = scatteringForm(single_ended);
      source_ = &scattering_;
    }
    per_element_ =
        source_->getPortDefinitionType() == PortDefinitionSingleEnded && grid_.size() > 2;
    if (!per_element_) {
      // Errors of the resampling (too few grid points) surface here, before
      // the sources are checked.
      working_ = *source_;
      working_.interpolate(grid_);
    }
  }

  // Converts the whole (S) copy to single-ended ports when it needs it.
  void convert() {
    if (per_element_)
      return;
    working_.convertPortDefinitionType(PortDefinitionSingleEnded, {});
  }

  const std::vector<double>& frequencies() const { return grid_; }

  // S(row, col) on the grid, 1-based ports.
  const TdrTdtSpectrum& element(int row, int col) {
    const auto key = std::make_pair(row, col);
    auto found = cache_.find(key);
    if (found != cache_.end())
      return found->second;
    TdrTdtSpectrum values(grid_.size());
    const pelzo_uint64 r = static_cast<pelzo_uint64>(row - 1);
    const pelzo_uint64 c = static_cast<pelzo_uint64>(col - 1);
    if (per_element_) {
      values = resampledMatrixElement(*source_, row, col, grid_);
    } else {
      for (size_t i = 0; i < grid_.size(); ++i) values[i] = working_.getComplex(r, c, i);
    }
    return cache_.emplace(key, std::move(values)).first->second;
  }

 private:
  const PelzoParameterMatrix* source_;
  PelzoParameterMatrix scattering_;  // the S form of a matrix of another type
  std::vector<double> grid_;
  bool per_element_ = false;
  PelzoParameterMatrix working_;
  std::map<std::pair<int, int>, TdrTdtSpectrum> cache_;
};

}  // namespace

void tdrTdtTrapezoidPulse(int first, int n, double amplitude, double rise_time, double period,
                          const std::vector<double>& time, std::vector<double>& out) {
  for (int k = 1; k < n; ++k) {
    const double t = time[k];
    double& sample = out[first + k];
    // Three tests in turn, so the falling edge has the last word.
    if (rise_time < t && t < period - rise_time)
      sample = amplitude;
    if (t <= rise_time)
      sample = t * amplitude / rise_time;
    if (t >= period - rise_time)
      sample = (period - t) * amplitude / rise_time;
  }
}

void calculateTdrTdt(const PelzoParameterMatrix& matrix, const TdrTdtSettings& settings,
                     TdrTdtResult& result) {
  const QVector<qint32> tdt_channels = settings.getTdtChannels();
  if (!settings.tdr_enabled_ && tdt_channels.isEmpty())
    PELZO_THROW_RUNTIME_ERROR(tr("Calculation of both TDR and TDT disabled, cannot continue."));
  const bool time_matrix = matrix.getParameterType() == ParameterTime;
  const size_t points = time_matrix ? matrix.getTimePoints().size() : matrix.getNumFreqs();
  if (matrix.getNumPorts() <= 0 || points < 2)
    PELZO_THROW_RUNTIME_ERROR(tr("Empty or invalid matrix supplied."));
  if (settings.fitting_options_.num_poles_ % 2 != 0)
    PELZO_THROW_RUNTIME_ERROR(tr("The number of poles must be even."));
  if (settings.fitting_options_.poles_step_ % 2 != 0)
    PELZO_THROW_RUNTIME_ERROR(tr("Step must be even."));
  // The pole-residue fit runs over the band extended to the time step, where a line's delay
  // takes hundreds of poles, and drops the fit's direct term: on a matched line it gave a
  // TDT of 978 V for 0.5 V and a TDR falling to 8.4 ohm, and at the default 2 ps step it did
  // not finish in 25 minutes. No control turns it on; a stored record can, and is refused
  // before any work rather than answered with such curves.
  if (settings.use_fitting_)
    PELZO_THROW_RUNTIME_ERROR(
        tr("The fitting path (responses from a pole-residue fit) is refused: it gives neither a "
           "matched line's own step nor its impedance, and its fit over the band extended to "
           "the time step takes minutes or longer. Use settings with the fitting path off "
           "(those of the Analysis tool or of a new TdrTdtSettings object), which compute the "
           "responses by sampling the spectrum."));
  if (!positiveFinite(timeValueInSeconds(settings.period_)) ||
      !positiveFinite(timeValueInSeconds(settings.time_step_)) ||
      !positiveFinite(timeValueInSeconds(settings.rise_time_)))
    PELZO_THROW_RUNTIME_ERROR(
        tr("The period, the time step and the rise time must be positive and finite."));
  // Compared in one unit, so that 200 ns over 2 ps is exactly 1e5.
  if (timeValueInPicoseconds(settings.period_) / timeValueInPicoseconds(settings.time_step_) > 1e5)
    PELZO_THROW_RUNTIME_ERROR(tr("Period / time step cannot be greater than 1e5."));
  // One sample per period leaves no edge to draw: the curves would be a single point.
  if (std::ceil(timeValueInSeconds(settings.period_) / timeValueInSeconds(settings.time_step_)) <
      2.0)
    PELZO_THROW_RUNTIME_ERROR(tr("The time step must leave at least two samples per period."));
  // Any of these not finite turns every curve into NaN.
  if (!std::isfinite(voltageValueInVolts(settings.amplitude_)))
    PELZO_THROW_RUNTIME_ERROR(tr("The amplitude must be finite."));
  if (!std::isfinite(timeValueInSeconds(settings.source1_delay_)) ||
      !std::isfinite(timeValueInSeconds(settings.source2_delay_)))
    PELZO_THROW_RUNTIME_ERROR(tr("The source delays must be finite."));
  if (!std::isfinite(timeValueInSeconds(settings.ideal_tx_line_length_)))
    PELZO_THROW_RUNTIME_ERROR(tr("The ideal line length must be finite."));
  // The impedance profiles are formed against it.
  if (!positiveFinite(matrix.getRefImpedanceOhms()))
    PELZO_THROW_RUNTIME_ERROR(
        tr("The matrix's reference impedance must be a positive number of ohms; it is %1.")
            .arg(matrix.getRefImpedanceOhms()));

  // A matrix of time-domain parameters has no spectrum to resample.
  PELZO_HARD_ASSERT(!time_matrix);
  const std::vector<double> f = matrix.getFreqValues(0);
  const double df = f[1] - f[0];
  if (!positiveFinite(df))
    PELZO_THROW_RUNTIME_ERROR(tr("The first frequency step must be positive."));
  const double period = timeValueInSeconds(settings.period_);
  const double dt = timeValueInSeconds(settings.time_step_);
  const double rise = timeValueInSeconds(settings.rise_time_);
  const QString too_large =
      tr("The spectrum of the time step and the frequency step would have more than %1 points.")
          .arg(kTdrTdtMaxSpectrumPoints);
  const double k_real = std::floor(f.back() / df) + 1.0;
  if (!(k_real <= static_cast<double>(kTdrTdtMaxSpectrumPoints)))
    PELZO_THROW_RUNTIME_ERROR(too_large);
  std::vector<double> grid(static_cast<size_t>(k_real));
  for (size_t k = 0; k < grid.size(); ++k) grid[k] = static_cast<double>(k) * df;
  const long long fitted_points = tdrTdtExtendedPointCount(grid, dt, kTdrTdtMaxSpectrumPoints);
  if (fitted_points > kTdrTdtMaxSpectrumPoints)
    PELZO_THROW_RUNTIME_ERROR(too_large);

  GridElements elements(matrix, std::move(grid));

  const bool differential = settings.simulation_type_ == TdrTdtSettings::Differential;
  const int p1 = settings.channel_ports_.value(settings.source1_channel_, 0);
  const int p2 = settings.channel_ports_.value(settings.source2_channel_, 0);
  if (p1 == 0)
    PELZO_THROW_RUNTIME_ERROR(tr("Source must be set to a port-assigned channel."));
  if (differential) {
    if (p2 == 0)
      PELZO_THROW_RUNTIME_ERROR(tr("Source must be set to a port-assigned channel."));
    if (p1 == p2)
      PELZO_THROW_RUNTIME_ERROR(tr("Sources must be set to different channels."));
  }
  // Every port the run reads must exist in the matrix.
  QVector<qint32> used_channels{settings.source1_channel_};
  if (differential)
    used_channels.append(settings.source2_channel_);
  used_channels += differential ? tdt_channels.mid(0, 2) : tdt_channels;
  for (qint32 channel : used_channels) {
    const int port = settings.channel_ports_.value(channel, 0);
    if (port < 1 || port > matrix.getNumPorts())
      PELZO_THROW_RUNTIME_ERROR(
          tr("Channel %1 is attached to port %2, but the matrix has %3 ports.")
              .arg(channel)
              .arg(port)
              .arg(matrix.getNumPorts()));
  }

  elements.convert();
  warnOfRiseTimeBeyondBand(matrix, rise);

  const double v = voltageValueInVolts(settings.amplitude_);
  const double a1 = settings.source1_polarization_ ? v : -v;
  const double a2 = settings.source2_polarization_ ? v : -v;
  const double d1 = timeValueInSeconds(settings.source1_delay_);
  const double d2 = timeValueInSeconds(settings.source2_delay_);
  const double tau = timeValueInSeconds(settings.ideal_tx_line_length_);
  const int n = static_cast<int>(std::ceil(period / dt));

  std::vector<double> time(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) time[k] = k * dt;
  // The responses are per unit source: the convolution of the fitting path
  // is driven by unit pulses and the amplitudes are applied afterwards.
  std::vector<double> unit(static_cast<size_t>(n), 0.0);
  tdrTdtTrapezoidPulse(0, n, 1.0, rise, period, time, unit);
  std::vector<double> w1(unit), w2(unit);
  for (double& x : w1) x *= a1;
  for (double& x : w2) x *= a2;

  result.time_ = toQVector(time);
  result.source1_waveform_ = toQVector(w1);
  result.source2_waveform_ = toQVector(w2);
  result.amplitudes_ = {a1, a2};
  // Conversion to single-ended S keeps the matrix's reference: the
  // reflections below are taken against it, and so are the profiles.
  result.reference_impedance_ = matrix.getRefImpedanceOhms();

  const std::vector<double>& freqs = elements.frequencies();
  std::vector<double> e1(unit), e2(unit);
  std::vector<double> out(static_cast<size_t>(n));
  TdrTdtSpectrum spectrum;
  // One response: S(row, col) as reflection or transmission spectrum.
  auto respond = [&](int row, int col, bool reflection, std::vector<double>& excitation,
                     double source_delay) {
    tdrTdtElementSpectrum(elements.element(row, col), freqs, reflection && row == col,
                          reflection ? 2.0 * tau : tau, spectrum);
    tdrTdtCalculateResponse(spectrum, freqs, settings, dt, n, excitation, out, source_delay);
    return toQVector(out);
  };

  if (settings.tdr_enabled_) {
    if (!differential) {
      info(tr("Begin calculation of TDR at port %1...").arg(p1));
      result.tdr11_ = respond(p1, p1, true, e1, d1);
      info(tr("Calculation of TDR at port %1 was completed successfully.").arg(p1));
      result.source1_waveform_ = settings.use_fitting_ ? toQVector(w1) : toQVector(e1);
    } else {
      struct Row {
        int at, from;  // observed port, driven port
        std::vector<double>* excitation;
        double delay;
        QVector<double>* target;
      };
      const Row rows[] = {{p1, p1, &e1, d1, &result.tdr11_},
                          {p1, p2, &e2, d1, &result.tdr21_},
                          {p2, p1, &e1, d2, &result.tdr12_},
                          {p2, p2, &e2, d2, &result.tdr22_}};
      for (const Row& r : rows) {
        info(tr("Begin calculation of differential TDR at port %1 from port %2...")
                 .arg(r.at)
                 .arg(r.from));
        // The element read is S(from, at): the wave leaving `from` for the
        // wave entering `at`.
        *r.target = respond(r.from, r.at, true, *r.excitation, r.delay);
        info(tr("Calculation of differential TDR at port %1 from port %2 was completed "
                "successfully.")
                 .arg(r.at)
                 .arg(r.from));
      }
      QVector<double> s1 = toQVector(e1), s2 = toQVector(e2);
      for (double& x : s1) x *= a1;
      for (double& x : s2) x *= a2;
      result.source1_waveform_ = s1;
      result.source2_waveform_ = s2;
    }
  }

  if (!tdt_channels.isEmpty()) {
    const QString begin = tr("Begin calculation of differential TDT at port %1 from port %2...");
    if (!differential) {
      for (qint32 channel : tdt_channels) {
        const int r = settings.channel_ports_.value(channel);
        info(begin.arg(r).arg(p1));
        QVector<double> curve = respond(r, p1, false, e1, d1);
        for (double& x : curve) x *= a1;
        result.setTdtData(channel, curve);
      }
    } else {
      const int r1 = settings.channel_ports_.value(tdt_channels[0]);
      const int r2 = settings.channel_ports_.value(tdt_channels[1]);
      // The delay follows the driving source, as in the reflection table.
      struct Row {
        int receiver, driver;
        std::vector<double>* excitation;
        double delay;
        qint32 key;
      };
      const Row rows[] = {
          {r1, p1, &e1, d1, 1}, {r1, p2, &e2, d2, 2}, {r2, p1, &e1, d1, 4}, {r2, p2, &e2, d2, 3}};
      for (const Row& r : rows) {
        info(begin.arg(r.receiver).arg(r.driver));
        result.setTdtData(r.key, respond(r.receiver, r.driver, false, *r.excitation, r.delay));
      }
    }
  }
  info(tr("TDR / TDT calculated successfully."));
}

}  // namespace Core
