// Quality figures of a port network, its causality check and enforcement.

#include "core/port_network/port_network.h"

#include "core/port_network/port_order_check.h"
#include "core/utilities/causality.h"
#include "core/utilities/delay_estimation.h"
#include "libraries/sparameters/quality_percentages.h"
#include "libraries/sparameters/scattering_form.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/units.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>
#include <complex>
#include <exception>
#include <vector>

namespace Core {

namespace {

// Lets the free functions and lambdas here look up their texts in the same translation context as
// the class itself.
QString tr(const char* text) {
  return QCoreApplication::translate("Core::PortNetwork", text);
}

const char kSource[] = "core/port_network";
// A time axis of more samples than this comes from a broken frequency list
// and would exhaust memory long before a result.
constexpr double kMaxTimeSamples = 64.0 * 1024 * 1024;

// What both causality figures need: the time axis covering one period of
// the first frequency step at half the period of the highest frequency, and
// the delay of every through path of the port order.
struct ThroughPaths {
  std::vector<double> times;
  std::vector<double> delays;
  int pair_order = 0;
};

// Shared groundwork of calculateCausality and calculateCausalityPulse. It needs a valid matrix
// with at least two frequencies, and throws when no usable time axis follows from them. The caller
// hands in its own signature so that a failed assertion names the public method and not this
// helper.
ThroughPaths throughPaths(const PelzoParameterMatrix& sp_matrix, int port_order,
                          const char* pretty_function) {
  if (!sp_matrix.isValid())
    ::hardAssertFailed("sp_matrix.isValid()", pretty_function, kSource, __LINE__);
  const std::vector<double> f = sp_matrix.getFreqValues(0);
  if (f.size() < 2)  // time data carries no frequencies
    PELZO_THROW_RUNTIME_ERROR(
        tr("The frequencies of this matrix give no time axis, causality can't be rated."));
  // The last point is taken as the highest frequency and the first two points as the step, so the
  // list has to rise; a first step that is zero or negative is refused below.
  const double f_max = f.back();
  const double df = f[1] - f[0];
  const double dt = 0.5 / f_max;
  // The added 1 counts both ends of the period. Steps of 1 Hz up to 4 Hz give dt = 0.125 s and
  // floor(1 / 0.125) + 1 = 9 samples, from 0 s to 1 s.
  const double samples = std::floor((1.0 / df) / dt) + 1.0;
  // The comparisons are written negated so that NaN fails them as well. They have to come before
  // the resize, because casting a NaN, infinite or huge sample count to size_t has no defined
  // result.
  if (!(df > 0.0) || !(f_max > 0.0) || !(samples <= kMaxTimeSamples))
    PELZO_THROW_RUNTIME_ERROR(
        tr("The frequencies of this matrix give no time axis, causality can't be rated."));

  ThroughPaths paths;
  paths.times.resize(static_cast<size_t>(samples));
  for (size_t i = 0; i < paths.times.size(); ++i) paths.times[i] = static_cast<double>(i) * dt;

  const bool odd_even = port_order == PortNetwork::PortOrderOddEven;
  paths.pair_order = odd_even ? 1 : 0;
  const int N = sp_matrix.getNumPorts() / 2;
  const QVector<double> frequencies(f.begin(), f.end());
  // With four ports, odd-even order reads the zero-based entries (1,0) and (3,2), sequential order
  // (2,0) and (3,1). An odd port count leaves its last port unpaired, and a single port gives N =
  // 0 and no delays.
  for (int i = 0; i < N; ++i) {
    const pelzo_uint64 row = odd_even ? 2 * i + 1 : N + i;
    const pelzo_uint64 col = odd_even ? 2 * i : i;
    const std::vector<std::complex<double>> values = sp_matrix.getComplex(row, col);
    // Delays are appended in pair order, so delays[i] belongs to pair i under the pair_order
    // handed on with them.
    paths.delays.push_back(Utilities::estimateDelayInterval(
        QVector<std::complex<double>>(values.begin(), values.end()), frequencies));
  }
  return paths;
}

}  // namespace

// An S matrix is rated in place; any other type is first converted into a temporary, so the stored
// matrix keeps its type. If the conversion throws, the exception reaches the caller.
double PortNetwork::calculatePassivityPercent() const {
  pelzo_int32 status = 0;
  if (matrix_.getParameterType() == ParameterS)
    return pelzoCalculatePassivityPercent(&matrix_, 1.00001, &status, 0.1);
  const PelzoParameterMatrix s = scatteringForm(matrix_);
  return pelzoCalculatePassivityPercent(&s, 1.00001, &status, 0.1);
}

// Takes the same two routes as the passivity figure: S data directly, everything else through its
// scattering form.
double PortNetwork::calculateReciprocityPercent() const {
  pelzo_int32 status = 0;
  if (matrix_.getParameterType() == ParameterS)
    return pelzoCalculateReciprocityPercent(&matrix_, 1e-6, &status, 0.1);
  const PelzoParameterMatrix s = scatteringForm(matrix_);
  return pelzoCalculateReciprocityPercent(&s, 1e-6, &status, 0.1);
}

// The figure is rated on scattering data over the time axis and delays of throughPaths, which
// throws for data without a usable frequency axis.
double PortNetwork::calculateCausality() const {
  // Holds the converted matrix for as long as the reference below may point to it. For S data it
  // stays empty and the reference binds to matrix_, which saves copying a large matrix.
  const PelzoParameterMatrix converted =
      matrix_.getParameterType() == ParameterS ? PelzoParameterMatrix() : scatteringForm(matrix_);
  const PelzoParameterMatrix& sp_matrix =
      matrix_.getParameterType() == ParameterS ? matrix_ : converted;
  const ThroughPaths paths =
      throughPaths(sp_matrix, port_order_, "double Core::PortNetwork::calculateCausality()");
  pelzo_int32 status = 0;
  // The narrowing to int cannot overflow: throughPaths caps the axis at 64 * 1024 * 1024 =
  // 67108864 samples.
  return pelzoCalculateTotalCausalityPercent(&sp_matrix, paths.times.data(),
                                             static_cast<int>(paths.times.size()),
                                             paths.delays.data(), paths.pair_order, &status);
}

// Explains in words why a causality figure has nothing to rate. An empty string means either that
// no such reason was found or, for time data and types that cannot be converted, that the figures
// report the problem themselves.
QString PortNetwork::causalityUnratedReason() const {
  if (matrix_.getParameterType() == ParameterTime)
    return QString();
  PelzoParameterMatrix sp_matrix;
  try {
    sp_matrix = scatteringForm(matrix_);
  } catch (const std::exception&) {
    return QString();  // the figures themselves refuse such a type in words
  }
  const int ports = sp_matrix.getNumPorts();
  const int pairs = ports / 2;
  if (pairs < 1)
    return ports == 1 ? tr("it has a single port, so no through path")
                      : tr("it has no ports, so no through path");
  // The paths the figures rate, as throughPaths reads them.
  const bool odd_even = port_order_ == PortOrderOddEven;
  // A path lands in at most one list. Paths with non-finite values are reported first, and silent
  // ones are mentioned only when there are none of those.
  QStringList silent, not_numbers;
  for (int i = 0; i < pairs; ++i) {
    const pelzo_uint64 row = odd_even ? 2 * i + 1 : pairs + i;
    const pelzo_uint64 col = odd_even ? 2 * i : i;
    const std::vector<std::complex<double>> values = sp_matrix.getComplex(row, col);
    // Both flags start true and can only fall. A NaN or infinity clears both, a negative zero
    // still counts as zero, and a path without any values ends up as silent.
    bool finite = true, zero = true;
    for (const std::complex<double>& v : values) {
      finite = finite && std::isfinite(v.real()) && std::isfinite(v.imag());
      zero = zero && v == std::complex<double>(0.0, 0.0);
    }
    // The name follows the matrix's own port definition and mappings, so a mixed-mode path is not
    // named as if it were single-ended.
    const QString name = QString::fromStdString(PelzoParameterMatrix::getComponentName(
        ParameterS, sp_matrix.getPortDefinitionType(), sp_matrix.getPortDefinitionMappings(), ports,
        row, col, false));
    if (!finite)
      not_numbers << name;
    else if (zero)
      silent << name;
  }
  // Joins names as a sentence would: A, B and C become "A, B and C", while a single name stays as
  // it is.
  const auto joined = [](const QStringList& names) {
    if (names.size() < 2)
      return names.join(QString());
    return tr("%1 and %2")
        .arg(QStringList(names.mid(0, names.size() - 1)).join(QStringLiteral(", ")), names.last());
  };
  if (!not_numbers.isEmpty())
    return not_numbers.size() == 1 ? tr("its through path %1 holds values that are not numbers")
                                         .arg(joined(not_numbers))
                                   : tr("its through paths %1 hold values that are not numbers")
                                         .arg(joined(not_numbers));
  if (silent.isEmpty())
    return QString();
  QString reason =
      silent.size() == 1
          ? tr("its through path %1 carries nothing (it is zero at every point), so it has no "
               "response whose causality could be measured")
                .arg(joined(silent))
          : tr("its through paths %1 carry nothing (they are zero at every point), so they have "
               "no response whose causality could be measured")
                .arg(joined(silent));
  // A through file read in the other port order looks the same: where that order carries more
  // (the port order check's rule), its level is given. A fact, not a verdict: a crosstalk file
  // of strong coupling passes that rule too.
  const PortOrderCheck order = portOrderCheckMatrix(sp_matrix, port_order_);
  // The check compares the strongest path of each order at the first point only. One silent path
  // beside a strong one therefore usually adds nothing here, since the chosen order still carries
  // the signal.
  if (order.wrong) {
    const int other = odd_even ? PortOrderSequential : PortOrderOddEven;
    reason += tr("; those of port order %1 carry %2 dB at %3")
                  .arg(portOrderPairsText(ports, other), QString::number(order.other_db, 'f', 1),
                       frequencyText(order.frequency_hz));
  }
  return reason;
}

// Differs from calculateCausality only in the library figure it asks for: rise time and bit rate
// are passed on unchanged, while axis, delays and pair order are built the same way.
double PortNetwork::calculateCausalityPulse(double riseTime, double bitRate) const {
  const PelzoParameterMatrix converted =
      matrix_.getParameterType() == ParameterS ? PelzoParameterMatrix() : scatteringForm(matrix_);
  const PelzoParameterMatrix& sp_matrix =
      matrix_.getParameterType() == ParameterS ? matrix_ : converted;
  const ThroughPaths paths = throughPaths(
      sp_matrix, port_order_, "double Core::PortNetwork::calculateCausalityPulse(double, double)");
  pelzo_int32 status = 0;
  return pelzoCalculateTotalPulseCausalityPercent(
      &sp_matrix, paths.times.data(), static_cast<int>(paths.times.size()), paths.delays.data(),
      riseTime, bitRate, paths.pair_order, &status);
}

// Runs the check and keeps its outcome in the network, where enforceCausality looks for it. Row
// and column both -1 replace the whole stored list; otherwise only the first result is stored, for
// that one entry. An empty outcome leaves the stored results alone.
QVector<CausalityInfo> PortNetwork::checkCausality(int row, int col, int method) {
  const QVector<CausalityInfo> results = Utilities::causalityCheck(matrix_, row, col, method);
  if (!results.isEmpty()) {
    if (row == -1 && col == -1)
      setCausalityInfos(results);
    else
      setCausalityInfo(row, col, results.first());
  }
  return results;
}

// Needs a stored check result for each matrix entry and returns false with a warning when one is
// lacking. The log tells how the attempt ended.
bool PortNetwork::enforceCausality() {
  const int n = matrix_.getNumPorts();
  // Two ports need 2 * 2 = 4 results, each with frequencies. Checking a single entry beforehand is
  // therefore not enough.
  bool complete = causality_infos_.size() == n * n;
  for (const CausalityInfo& info : causality_infos_) complete = complete && !info.freq_.isEmpty();
  if (!complete) {
    logWarning(tr("Causality must be checked before it can be enforced."));
    return false;
  }
  // Reached with an empty list only for a matrix of zero ports, where 0 == 0 * 0 passes the
  // completeness test.
  PELZO_HARD_ASSERT(!causality_infos_.empty());
  logInfo(tr("Start enforcing causality..."));
  // The enforcement works on a copy, so a failed attempt leaves the stored matrix and its check
  // results as they were.
  PelzoParameterMatrix copy = matrix_;
  const bool ok = Utilities::enforceMatrixCausality(copy, causality_infos_);
  if (ok) {
    setMatrix(std::move(copy), true);
    // The old results describe the matrix before the change. Clearing them makes a further call
    // refuse until checkCausality has run on the new one.
    setCausalityInfos(QVector<CausalityInfo>());
  }
  logInfo(ok ? tr("Causality enforced successfully.") : tr("Could not enforce causality."));
  return ok;
}

}  // namespace Core
