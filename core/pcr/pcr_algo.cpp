#include "core/pcr/pcr_algo.h"

#include "core/pcr/pcr_algo_p.h"
#include "libraries/sparameters/complex_representation.h"
#include "libraries/sparameters/pelzo_parameter_conversions.h"
#include "libraries/sparameters/scattering_form.h"
#include "libraries/support/log.h"
#include "libraries/support/units.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

#include <omp.h>
#include <sys/resource.h>
#include <unistd.h>

namespace Core {

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("Core::Pcr", text);
}

constexpr std::uint64_t kMaxGridPoints = std::uint64_t(1) << 24;
constexpr std::uint64_t kMaxGridValues = std::uint64_t(1) << 28;

// The matrix the check rates: the S form, time parameters as they are.
PelzoParameterMatrix ratedForm(const PelzoParameterMatrix& stored) {
  return stored.getParameterType() == ParameterTime ? stored : scatteringForm(stored);
}

// The models are handed back in the type the network is stored in, so that
// they compare with it and export as it does. A model without that form at
// some point (T and ABCD invert its transmission, a near-empty one at DC) is
// refused naming the point: the network's S form, which the check rates,
// has every model.
void modelInStoredType(PcrCommonInfo& info, ParameterType stored, const char* model_name,
                       const QString& network_name) {
  if (!info.model_pn_ || info.model_pn_->getMatrix().getParameterType() == stored)
    return;
  PelzoParameterMatrix model = info.model_pn_->getMatrix();
  try {
    model.convertParameterType(stored);
  } catch (const std::exception&) {
    const PelzoParameterMatrix& s = info.model_pn_->getMatrix();
    const long long point = pelzoFirstPointWithoutForm(s, stored);
    if (point < 0)
      throw;
    PCR_THROW_RUNTIME_ERROR(
        tr("The %1 model of \"%2\" has no %3-parameters at %4 (point %5 of %6), the type the "
           "network is stored in, so the check cannot hand its models back in that type. The "
           "network's S form can be checked: convert it to S-parameters first.")
            .arg(tr(model_name), network_name, getParameterTypeName(stored),
                 frequencyText(s.getFreq(static_cast<pelzo_uint64>(point), FrequencyHz), 6))
            .arg(point + 1)
            .arg(s.getNumFreqs()));
  }
  info.model_pn_->setMatrix(std::move(model), true);
}

// The input checks that keep the calculation's loops finite and its pulses
// defined: first those of the network alone, then those of the settings on it.
QString unusableNetworkReason(const PortNetwork& network, const PcrImpl::RealVector& f) {
  const int N = network.getNumPorts();
  if (N < 1 || network.getMatrix().getNumPorts() != N)
    return tr("The PCR check needs a network with ports.");
  if (f.size() < 3)
    return tr("The PCR check needs at least 3 frequency points.");
  for (size_t i = 1; i < f.size(); ++i)
    if (!(f[i] > f[i - 1]) || !std::isfinite(f[i]) || !std::isfinite(f[0]) || f[0] < 0.0)
      return tr("The frequency points of the network must ascend.");
  return QString();
}

void refuseUnusableSettings(const PortNetwork& network, const PcrImpl::RealVector& f,
                            const PcrSettings& settings) {
  const int N = network.getNumPorts();
  const double rate = settings.dataRateBitsPerSecond();
  const double rise = settings.rise_time_;
  if (!(std::isfinite(rate) && rate > 0.0))
    PCR_THROW_RUNTIME_ERROR(
        tr("Invalid PCR settings: %1.")
            .arg(tr("the data rate %1 %2")
                     .arg(settings.data_rate_.value)
                     .arg(EnumBase<BitRate>::getStorableName(settings.data_rate_.unit))));
  // The record lasts 1 / df; a unit interval longer than that has no second bit to compare,
  // and the difference measure would step through every sample phase of one UI.
  if (rate < f[1] - f[0])
    PCR_THROW_RUNTIME_ERROR(tr("The data rate is too low for the frequency step of the data."));
  if (!(std::isfinite(rise) && rise > 0.0))
    PCR_THROW_RUNTIME_ERROR(
        tr("Invalid PCR settings: %1.").arg(tr("the rise time %1 UI").arg(rise)));
  if (settings.samples_per_ui_ < 1)
    PCR_THROW_RUNTIME_ERROR(
        tr("Invalid PCR settings: %1.").arg(tr("%1 samples per UI").arg(settings.samples_per_ui_)));
  // The rectangular pulses stretch the rise by 1.4; the delay search of the
  // causal model uses a plain-rise rectangle for every shape.
  const bool rectangular = settings.pulse_shape_ != PcrPulseGaussian;
  const double limit = rectangular ? 1.0 / 1.4 : 1.0;
  if (!(rise < limit))
    PCR_THROW_RUNTIME_ERROR(tr("The rise time must be below %1 % of a UI.")
                                .arg(QString::number(100.0 * limit, 'g', 4)));

  // The grid reaches 0.5 * rate * samples per UI in steps of the first step.
  const double df = f[1] - f[0];
  const double top = std::max(f.back(), 0.5 * rate * settings.samples_per_ui_);
  const double points = std::floor(top / df) + 2.0;
  const double values = points * double(N) * double(N);
  const QString count = QString::number(points, 'g', 12);
  if (!(points <= double(kMaxGridPoints)) || !(values <= double(kMaxGridValues)))
    PCR_THROW_RUNTIME_ERROR(tr("The PCR time grid would need %1 points.").arg(count));
  // The arrays of that grid, estimated before any of them is allocated, for the threads the
  // element loop will run on (each holds the working arrays of one element).
  const int threads = PcrImpl::pcrLoopThreads(PcrImpl::pcrElementPairCount(N));
  const double bytes = PcrImpl::pcrEstimatedPeakBytes(points, N, threads);
  const double budget = PcrImpl::pcrMemoryBudgetBytes();
  if (!(bytes <= budget)) {
    constexpr double kGiB = double(1 << 30);
    PCR_THROW_RUNTIME_ERROR(
        tr("The PCR time grid would need %1 points: about %2 GiB at a thread count of %3, "
           "more than the %4 GiB the check may take.")
            .arg(count, QString::number(bytes / kGiB, 'f', 1), QString::number(threads),
                 QString::number(budget / kGiB, 'f', 1)));
  }
}

double inMillivolts(const VoltageValue& value) {
  switch (value.unit) {
    case 0:
      return value.value * 0.001;
    case 1:
      return value.value;
    case 2:
      return value.value * 1000.0;
  }
  return 0.0;
}

}  // namespace

namespace PcrImpl {

double pcrEstimatedPeakBytes(double points, int ports, int threads) {
  // Per grid value (point and element): the DC-extrapolated matrix and the passive model
  // (16 bytes each), the three float responses of two samples per point, and their encoded
  // copy. Per thread and grid point: the spectra, the causal model's transforms and the four
  // responses of the element in work. Both lie above what the check and its encoding were
  // measured to take at their peak (954 MB for 16 ports on 32 002 points with 8 threads
  // before the check worked on one element at a time).
  constexpr double kBytesPerValue = 128.0;
  constexpr double kBytesPerThreadPoint = 320.0;
  const double elements = double(ports) * double(ports);
  return points * (elements * kBytesPerValue + double(std::max(threads, 1)) * kBytesPerThreadPoint);
}

double pcrMemoryBudgetBytes() {
  const double pages = double(sysconf(_SC_PHYS_PAGES));
  const double page_size = double(sysconf(_SC_PAGESIZE));
  double budget = pages > 0 && page_size > 0 ? 0.5 * pages * page_size : 4.0 * (1 << 30);
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    budget = std::min(budget, 0.8 * double(limit.rlim_cur));
  return budget;
}

void pcrNonPassiveRanges(const PcrImpl::RealVector& norm, const PcrImpl::RealVector& pm_freq,
                         QVector<double>& starts, QVector<double>& ends) {
  bool open = false;
  for (size_t i = 0; i < pm_freq.size(); ++i) {
    PCR_HARD_ASSERT(norm.size() == pm_freq.size());
    if (norm[i] > 1.0 && !open) {
      starts.append(pm_freq[i]);
      open = true;
    } else if (norm[i] <= 1.0 && open) {
      ends.append(pm_freq[i]);
      open = false;
    }
  }
  if (open)
    ends.append(pm_freq.back());
}

QStringList pcrEstimateTableLines(const PcrCommonInfo& info) {
  QStringList lines;
  if (!info.model_pn_)
    return lines;
  const int n = info.model_pn_->getNumPorts();
  for (int i = 0; i < n; ++i) {
    QStringList cells;
    for (int j = 0; j < n; ++j) {
      const PcrComponentInfo* component = info.findComponentInfo(i, j);
      cells << (component == nullptr || !component->hasData()
                    ? tr("N/A")
                    : QString::number(inMillivolts(component->quality_estimation_), 'f', 3));
    }
    lines << cells.join(QStringLiteral("  "));
  }
  return lines;
}

}  // namespace PcrImpl

namespace {

void logTable(const char* header, const PcrCommonInfo& info) {
  emitMessageOutput(MessageLevel::Info, QStringLiteral("\n") + tr(header));
  for (const QString& line : PcrImpl::pcrEstimateTableLines(info))
    emitMessageOutput(MessageLevel::Info, line);
}

// Says, after the tables, which estimates are no verdict and why: a reason every element of
// the three checks shares once, the others with the elements they concern.
void logUnratedElements(const PelzoParameterMatrix& matrix,
                        const std::array<const PcrCommonInfo*, 3>& checks) {
  const char* const kNames[3] = {QT_TRANSLATE_NOOP("Core::Pcr", "passivity"),
                                 QT_TRANSLATE_NOOP("Core::Pcr", "causality"),
                                 QT_TRANSLATE_NOOP("Core::Pcr", "reciprocity")};
  QStringList reasons;
  QVector<QStringList> elements;
  int total = 0;
  for (int t = 0; t < 3; ++t)
    for (auto it = checks[t]->component_infos_.cbegin(); it != checks[t]->component_infos_.cend();
         ++it) {
      ++total;
      const QString& reason = it.value().unrated_reason_;
      if (reason.isEmpty())
        continue;
      int index = reasons.indexOf(reason);
      if (index < 0) {
        reasons << reason;
        elements.append(QStringList());
        index = reasons.size() - 1;
      }
      elements[index] << tr(kNames[t]) + QLatin1Char(' ') +
                             QString::fromStdString(PelzoParameterMatrix::getComponentName(
                                 matrix.getParameterType(), matrix.getPortDefinitionType(),
                                 matrix.getPortDefinitionMappings(), matrix.getNumPorts(),
                                 std::uint64_t(it.key().row), std::uint64_t(it.key().column),
                                 false));
    }
  for (int i = 0; i < reasons.size(); ++i)
    emitMessageOutput(MessageLevel::Warning,
                      elements[i].size() == total
                          ? tr("No quality verdict: %1.").arg(reasons[i])
                          : tr("No quality verdict for %1: %2.")
                                .arg(elements[i].join(QStringLiteral(", ")), reasons[i]));
}

}  // namespace

void pcrRefuseUnusableSettings(const PortNetwork& network, const PcrSettings& settings) {
  const PcrImpl::RealVector f = network.getMatrix().getFreqValues(FrequencyHz);
  if (unusableNetworkReason(network, f).isEmpty())
    refuseUnusableSettings(network, f, settings);
}

void pcrCalculateAll(PortNetworkPtr input_pn, const PcrSettings& settings, PcrCheckInfo& info) {
  PCR_HARD_ASSERT(input_pn);
  const PelzoParameterMatrix matrix = ratedForm(input_pn->getMatrix());
  const PcrImpl::RealVector f = matrix.getFreqValues(FrequencyHz);
  const QString unusable = unusableNetworkReason(*input_pn, f);
  if (!unusable.isEmpty())
    PCR_THROW_RUNTIME_ERROR(unusable);
  refuseUnusableSettings(*input_pn, f, settings);

  emitMessageOutput(MessageLevel::Important,
                    QStringLiteral("\n") + tr("Checking matrix: \"%1\"").arg(input_pn->getName()));

  PcrPassivityInfo passivity;
  PcrCausalityInfo causality;
  PcrReciprocityInfo reciprocity;
  passivity.model_pn_ = input_pn->clone();
  causality.model_pn_ = input_pn->clone();
  reciprocity.model_pn_ = input_pn->clone();

  const std::uint64_t F = matrix.getParameterType() == ParameterTime ? matrix.getTimePoints().size()
                                                                     : matrix.getNumFreqs();
  const int N = input_pn->getNumPorts();

  double causality_percentage = 0.0, reciprocity_percentage = 0.0, passivity_percentage = 0.0;
  PcrImpl::RealVector element_causality, norms;
  PcrImpl::pcrCalculateFrequencyDomainMetrics(matrix, F, N, causality_percentage, element_causality,
                                              reciprocity_percentage, passivity_percentage, norms);
  PcrImpl::pcrCalculateTimeDomainQuality(
      f, matrix, N, settings.data_rate_, settings.samples_per_ui_, settings.rise_time_,
      settings.pulse_shape_, settings.extrapolation_method_, passivity, causality, reciprocity);

  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) {
      auto it = causality.component_infos_.find(PortIndexPair(i, j));
      if (it != causality.component_infos_.end())
        it.value().percentage_ = element_causality.at(size_t(i) + size_t(j) * size_t(N));
    }
  passivity.percentage_ = passivity_percentage;
  causality.percentage_ = causality_percentage;
  reciprocity.percentage_ = reciprocity_percentage;

  const ParameterType stored = input_pn->getMatrix().getParameterType();
  const QString name = input_pn->getName(PortNetwork::NameAsStored);
  modelInStoredType(passivity, stored, QT_TRANSLATE_NOOP("Core::Pcr", "passivity"), name);
  modelInStoredType(causality, stored, QT_TRANSLATE_NOOP("Core::Pcr", "causality"), name);
  modelInStoredType(reciprocity, stored, QT_TRANSLATE_NOOP("Core::Pcr", "reciprocity"), name);

  QVector<double> starts, ends;
  PcrImpl::pcrNonPassiveRanges(norms, f, starts, ends);

  logTable(QT_TRANSLATE_NOOP("Core::Pcr", "Passivity quality estimation (mV):"), passivity);
  logTable(QT_TRANSLATE_NOOP("Core::Pcr", "Causality quality estimation (mV):"), causality);
  logTable(QT_TRANSLATE_NOOP("Core::Pcr", "Reciprocity quality estimation (mV):"), reciprocity);
  logUnratedElements(matrix, {&passivity, &causality, &reciprocity});

  info.passivity_info_.component_infos_ = std::move(passivity.component_infos_);
  info.passivity_info_.model_pn_ = passivity.model_pn_;
  info.passivity_info_.percentage_ = passivity.percentage_;
  info.passivity_info_.norms_ = QVector<double>(norms.begin(), norms.end());
  info.passivity_info_.non_passive_starts_ = starts;
  info.passivity_info_.non_passive_ends_ = ends;
  info.causality_info_.component_infos_ = std::move(causality.component_infos_);
  info.causality_info_.model_pn_ = causality.model_pn_;
  info.causality_info_.percentage_ = causality.percentage_;
  info.reciprocity_info_.component_infos_ = std::move(reciprocity.component_infos_);
  info.reciprocity_info_.model_pn_ = reciprocity.model_pn_;
  info.reciprocity_info_.percentage_ = reciprocity.percentage_;
}

}  // namespace Core
