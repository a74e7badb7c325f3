/*
 * Keeps what the passivity, causality and reciprocity checks found for each matrix element, rates
 * it against voltage limits and streams it. PcrCheckInfo holds one record per check, which maps a
 * row and column to a PcrComponentInfo with its estimate, time points and responses. Ratings rise
 * from the element: isRated decides whether an estimate counts, and the worst one that counts
 * leads to the level of the check. In these classes encode, encodedSize and unserialize must agree
 * on field order and byte counts. PcrCheckInfo switches to a compact stream when the three checks
 * share their samples.
 */
#include "core/pcr/pcr.h"

#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support/safe_data_stream.h"

#include <QCoreApplication>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace Core {

namespace {

const char kUserDefinedKey[] = "solver/pcr/user_defined_ranges";
const char kMaxGoodKey[] = "solver/pcr/user_max_good";
const char kMaxAcceptableKey[] = "solver/pcr/user_max_acceptable";
const char kMaxInconclusiveKey[] = "solver/pcr/user_max_inconclusive";

QString tr(const char* text) {
  return QCoreApplication::translate("Core::Pcr", text);
}

// `stored` is matched literally when a name is read back, so it must stay the same in each
// language; `display` goes through tr before it is shown.
struct NameRow {
  const char* stored;
  const char* display;
};

// The row index is the enum value: findRow indexes with it and pcrFromStoredName casts it back.
// Rows must therefore follow the enumerators' order without gaps.
template <class E>
struct PcrNames;
template <>
struct PcrNames<PcrPulseShape> {
  static constexpr NameRow rows[] = {{"gaussian", "Gaussian"},
                                     {"gaussianWithButterworth", "Rectangular with Butterworth"},
                                     {"rectangularWithGaussian", "Rectangular with Gaussian"}};
};
template <>
struct PcrNames<PcrExtrapolationMethod> {
  static constexpr NameRow rows[] = {{"zeroPadding", "Zero padding"},
                                     {"constant", "Constant extrapolation"}};
};
template <>
struct PcrNames<PcrQualityLevel> {
  static constexpr NameRow rows[] = {{"good", "Good"},
                                     {"acceptable", "Acceptable"},
                                     {"inconclusive", "Inconclusive"},
                                     {"poor", "Poor"},
                                     {"undetermined", "Undetermined"}};
};
template <>
struct PcrNames<PcrCheckType> {
  static constexpr NameRow rows[] = {
      {"passivity", "Passivity"}, {"causality", "Causality"}, {"reciprocity", "Reciprocity"}};
};

template <class E>
const NameRow* findRow(E value) {
  const qint32 index = static_cast<qint32>(value);
  constexpr qint32 count = sizeof(PcrNames<E>::rows) / sizeof(NameRow);
  return index >= 0 && index < count ? &PcrNames<E>::rows[index] : nullptr;
}

// Float vectors of the compact form: the count, then 4-byte big-endian IEEE
// values, written and read in bulk. Written through a block that stays in
// the cache, so a response costs no buffer of its own size.
void writeFloats(SafeDataStream& stream, const QVector<float>& values) {
  stream.writeCount(values.size());
  // A block is 64 KiB on the stack; 40000 values go out as 16384, 16384 and 7232.
  constexpr int kBlock = 16384;
  quint32 block[kBlock];
  for (int start = 0; start < values.size(); start += kBlock) {
    const int count = std::min(kBlock, values.size() - start);
    std::memcpy(block, values.constData() + start, size_t(count) * 4);
    for (int i = 0; i < count; ++i) block[i] = qToBigEndian(block[i]);
    stream.stream_->writeRawData(reinterpret_cast<const char*>(block), count * 4);
  }
}

// `values` is emptied first and filled only when the whole array has arrived, so after a false
// return it is empty, never half read.
bool readFloats(SafeDataStream& stream, QVector<float>& values) {
  values.clear();
  if (!stream.checkReadable())
    return false;
  quint64 count = 0;
  if (!stream.readCount(count, 4, 4))
    return false;
  QByteArray buffer(static_cast<int>(count * 4), Qt::Uninitialized);
  if (stream.stream_->readRawData(buffer.data(), buffer.size()) != buffer.size()) {
    stream.setStatus(QDataStream::ReadPastEnd);
    return false;
  }
  QVector<float> result(static_cast<int>(count));
  const char* in = buffer.constData();
  for (int i = 0; i < result.size(); ++i) {
    const quint32 bits = qFromBigEndian<quint32>(in + 4 * i);
    std::memcpy(&result[i], &bits, 4);
  }
  values = std::move(result);
  return true;
}

// Widening is exact, so values taken out with widen and put back with narrow come back unchanged;
// PcrComponentInfo::unserialize relies on that when a read fails.
QVector<double> widen(const QVector<float>& values) {
  QVector<double> result(values.size());
  for (int i = 0; i < values.size(); ++i) result[i] = values[i];
  return result;
}

QVector<float> narrow(const QVector<double>& values) {
  QVector<float> result(values.size());
  for (int i = 0; i < values.size(); ++i) result[i] = static_cast<float>(values[i]);
  return result;
}

// A double vector read that changes the target only when the whole read
// succeeded.
void readDoubleVector(SafeDataStream& stream, QVector<double>& target) {
  QVector<double> read;
  stream >> read;
  if (stream.ok())
    target = std::move(read);
}

}  // namespace

template <class E>
QString pcrStoredName(E value) {
  const NameRow* row = findRow(value);
  return row != nullptr ? QString::fromLatin1(row->stored) : QString();
}

template <class E>
QString pcrDisplayName(E value) {
  const NameRow* row = findRow(value);
  return row != nullptr ? tr(row->display) : QString();
}

template <class E>
E pcrFromStoredName(const QString& name, E fallback) {
  constexpr qint32 count = sizeof(PcrNames<E>::rows) / sizeof(NameRow);
  for (qint32 i = 0; i < count; ++i)
    if (name == QLatin1String(PcrNames<E>::rows[i].stored))
      return static_cast<E>(i);
  return fallback;
}

// The template bodies are in this file, so other files can link only the instantiations listed
// here. A new enum needs a PcrNames table and a line below.
#define ORIM_PCR_NAMES(E)                \
  template QString pcrStoredName<E>(E);  \
  template QString pcrDisplayName<E>(E); \
  template E pcrFromStoredName<E>(const QString&, E);
ORIM_PCR_NAMES(PcrPulseShape)
ORIM_PCR_NAMES(PcrExtrapolationMethod)
ORIM_PCR_NAMES(PcrQualityLevel)
ORIM_PCR_NAMES(PcrCheckType)
#undef ORIM_PCR_NAMES

// ---- PcrSettings ---------------------------------------------------------------------------

SafeDataStream& PcrSettings::encode(SafeDataStream& stream) const {
  *stream.stream_ << kVersion;
  // unserialize reads the fields in this same order; a changed order or field needs a new
  // kVersion.
  stream << rise_time_ << data_rate_ << samples_per_ui_ << pulse_shape_ << extrapolation_method_;
  return stream;
}

SafeDataStream& PcrSettings::unserialize(SafeDataStream& stream) {
  static const char* const kFunction = "Core::PcrSettings::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  stream >> rise_time_ >> data_rate_ >> samples_per_ui_ >> pulse_shape_ >> extrapolation_method_;
  return stream;
}

double PcrSettings::dataRateBitsPerSecond() const {
  switch (data_rate_.unit) {
    case DataRateBps:
      return data_rate_.value;
    case DataRateKbps:
      return data_rate_.value * 1e3;
    case DataRateMbps:
      return data_rate_.value * 1e6;
    case DataRateGbps:
      return data_rate_.value * 1e9;
  }
  return 0.0;
}

// ---- levels --------------------------------------------------------------------------------

PcrQualityLevel pcrClassifyEstimate(const VoltageValue& estimate, const PcrQualityRanges& ranges) {
  // The limits are in millivolts and the comparisons strict, so an estimate equal to a limit gets
  // the next worse level. The tests run from the best level down and expect ascending limits: with
  // max_good 5, max_acceptable 10 and max_inconclusive 20, an estimate of 10 mV is Inconclusive.
  constexpr qint32 kMilliVolt = 1;
  if (estimate < VoltageValue{ranges.max_good, kMilliVolt})
    return PcrQualityGood;
  if (estimate < VoltageValue{ranges.max_acceptable, kMilliVolt})
    return PcrQualityAcceptable;
  if (estimate < VoltageValue{ranges.max_inconclusive, kMilliVolt})
    return PcrQualityInconclusive;
  return PcrQualityPoor;
}

std::optional<double> pcrMillivolts(const VoltageValue& estimate) {
  // Indexed by the unit code: 0.25 with unit 2 gives 250 mV. Other codes have no factor and give
  // no value.
  static const double kToMillivolts[] = {0.001, 1.0, 1000.0};
  if (estimate.unit < 0 || estimate.unit > 2)
    return std::nullopt;
  return estimate.value * kToMillivolts[estimate.unit];
}

// ---- PcrComponentInfo ----------------------------------------------------------------------

bool pcrRangeSpansLevels(double low, double high, const PcrQualityRanges& ranges) {
  // A low end under zero counts as zero. Only the ends are classified, which is enough because
  // with ascending limits the level never improves as the voltage grows. With max_good 5, the
  // range from 0.004 V to 0.006 V has ends of 4 mV and 6 mV and spans two levels.
  constexpr qint32 kVolt = 2;
  return pcrClassifyEstimate({std::max(0.0, low), kVolt}, ranges) !=
         pcrClassifyEstimate({high, kVolt}, ranges);
}

void PcrComponentInfo::encodeFields(SafeDataStream& stream, bool with_samples) const {
  // The version follows the content: ranges or an own reason need kRangeVersion, a lone fixed
  // reason kReasonVersion, and an element without a reason keeps kVersion, the shortest form.
  const bool ranges = judged_at_limits_;
  *stream.stream_ << (ranges                      ? kRangeVersion
                      : unrated_reason_.isEmpty() ? kVersion
                                                  : kReasonVersion);
  stream << quality_estimation_ << percentage_;
  if (with_samples) {
    stream << time_ << originalResponse() << modelResponse();
  } else {
    // Three zero counts stand where the three arrays would, so unserialize reads both forms with
    // the same code and gets empty vectors.
    stream.writeCount(0);
    stream.writeCount(0);
    stream.writeCount(0);
  }
  if (ranges) {
    // The ends go out as one flat vector, low and high in turn, followed by the reasons in the
    // same order; the reader gets the number of reasons from half the length of that vector.
    QVector<double> ends;
    for (const PcrLevelRange& range : level_ranges_) ends << range.low << range.high;
    stream << own_reason_ << ends;
    for (const PcrLevelRange& range : level_ranges_) stream << range.reason;
  } else if (!unrated_reason_.isEmpty()) {
    stream << unrated_reason_;
  }
}

qint64 PcrComponentInfo::encodedSizeWithoutSamples() const {
  // A string counts as an 8-byte length and its UTF-8 bytes. The 48 covers the version, estimate,
  // percentage and three 8-byte array counts. An own reason of 10 bytes and one range with a
  // reason of 20 bytes give 48 + 18 + 24 + 28 = 118.
  const auto text = [](const QString& t) { return 8 + qint64(t.toUtf8().size()); };
  if (!judged_at_limits_)
    return 48 + (unrated_reason_.isEmpty() ? 0 : text(unrated_reason_));
  qint64 size = 48 + text(own_reason_) + 8 + 16 * qint64(level_ranges_.size());
  for (const PcrLevelRange& range : level_ranges_) size += text(range.reason);
  return size;
}

SafeDataStream& PcrComponentInfo::encode(SafeDataStream& stream) const {
  encodeFields(stream, true);
  return stream;
}

SafeDataStream& PcrComponentInfo::unserialize(SafeDataStream& stream) {
  static const char* const kFunction = "Core::PcrComponentInfo::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  qint32 version = 0;
  if (!readStreamVersion(stream, kFunction, kVersion, kRangeVersion, &version))
    return stream;
  stream >> quality_estimation_ >> percentage_;
  readDoubleVector(stream, time_);
  // The locals start with the present responses: readDoubleVector leaves them alone when the
  // stream fails, and narrow then puts the same values back.
  QVector<double> original = originalResponse();
  QVector<double> model = modelResponse();
  readDoubleVector(stream, original);
  readDoubleVector(stream, model);
  original_response_ = narrow(original);
  model_response_ = narrow(model);
  QString reason;
  if (version == kReasonVersion)
    stream >> reason;
  QVector<PcrLevelRange> ranges;
  if (version == kRangeVersion) {
    QVector<double> ends;
    stream >> reason;
    readDoubleVector(stream, ends);
    // An odd count would leave a low end without its high end. A record with neither ranges nor a
    // reason cannot come from encodeFields, which uses kRangeVersion only when it has one of them.
    if (ends.size() % 2 != 0 || (ends.isEmpty() && reason.isEmpty()))
      stream.setStatus(QDataStream::ReadCorruptData);
    for (int i = 0; stream.ok() && i + 1 < ends.size(); i += 2) {
      PcrLevelRange range;
      range.low = ends[i];
      range.high = ends[i + 1];
      stream >> range.reason;
      ranges << range;
    }
  }
  // Done last, because setReasons rates the estimate read above, and only from a stream that is
  // still good.
  if (stream.ok()) {
    if (version == kRangeVersion) {
      setReasons(std::move(ranges), reason);
    } else {
      // This clears unrated_reason_ as well, so the reason read from the stream has to be assigned
      // after it.
      setReasons({}, {});
      unrated_reason_ = reason;
    }
  }
  return stream;
}

// Each float counts 8 bytes because encode widens the responses to double before writing them.
qint64 PcrComponentInfo::encodedSize() const {
  return encodedSizeWithoutSamples() +
         8 * (qint64(time_.size()) + original_response_.size() + model_response_.size());
}

// Gives the reason why the estimate cannot be rated under these limits, or an empty string when
// there is none. Without ranges or an own reason, the fixed reason stands whatever the limits are.
QString PcrComponentInfo::unratedReason(const PcrQualityRanges& ranges) const {
  if (!judged_at_limits_)
    return unrated_reason_;
  const std::optional<double> millivolts = pcrMillivolts(quality_estimation_);
  // An estimate below max_good is accepted without a look at the ranges or the own reason.
  if (millivolts && *millivolts < ranges.max_good)
    return QString();
  // The first range that matters wins. The negated comparison catches swapped ends and also a NaN
  // end, for which low <= high is false, so such a range gives its reason without being
  // classified.
  for (const PcrLevelRange& range : level_ranges_)
    if (!(range.low <= range.high) || pcrRangeSpansLevels(range.low, range.high, ranges))
      return range.reason;
  return own_reason_;
}

bool PcrComponentInfo::isRated(const PcrQualityRanges& ranges) const {
  return hasData() && unratedReason(ranges).isEmpty();
}

void PcrComponentInfo::setReasons(QVector<PcrLevelRange> ranges, const QString& own) {
  // judged_at_limits_ has to be set before unratedReason is called, which would otherwise return
  // the old unrated_reason_. That field then keeps the answer for the default limits, and
  // firstUnratedReason reads it without being given any.
  level_ranges_ = std::move(ranges);
  own_reason_ = own;
  judged_at_limits_ = !level_ranges_.isEmpty() || !own_reason_.isEmpty();
  unrated_reason_ = judged_at_limits_ ? unratedReason(PcrQualityRanges()) : QString();
}

PcrQualityLevel PcrComponentInfo::getQualityLevel(const PcrQualityRanges& ranges) const {
  if (!isRated(ranges))
    return PcrQualityUndetermined;
  return pcrClassifyEstimate(quality_estimation_, ranges);
}

QVector<double> PcrComponentInfo::originalResponse() const {
  return widen(original_response_);
}

QVector<double> PcrComponentInfo::modelResponse() const {
  return widen(model_response_);
}

void PcrComponentInfo::setOriginalResponse(const QVector<double>& values) {
  original_response_ = narrow(values);
}

void PcrComponentInfo::setModelResponse(const QVector<double>& values) {
  model_response_ = narrow(values);
}

// ---- PcrCommonInfo -------------------------------------------------------------------------

PcrCommonInfo::~PcrCommonInfo() = default;

void PcrCommonInfo::setComponentInfo(int row, int col, PcrComponentInfo info) {
  PELZO_SOFT_ASSERT(row >= 0 && col >= 0);
  component_infos_.insert(PortIndexPair(row, col), std::move(info));
}

std::optional<PcrComponentInfo> PcrCommonInfo::getComponentInfo(int row, int col) const {
  const PcrComponentInfo* info = findComponentInfo(row, col);
  if (info == nullptr)
    return std::nullopt;
  return *info;
}

// The pointer refers into component_infos_ and must not be kept past a change to the map;
// getComponentInfo returns a copy instead.
const PcrComponentInfo* PcrCommonInfo::findComponentInfo(int row, int col) const {
  const auto it = component_infos_.constFind(PortIndexPair(row, col));
  return it == component_infos_.cend() ? nullptr : &it.value();
}

std::optional<VoltageValue> PcrCommonInfo::getWorstQualityEstimation(
    const PcrQualityRanges& ranges) const {
  std::optional<VoltageValue> worst;
  for (const PcrComponentInfo& info : component_infos_) {
    // An element that is not rated has no estimate to compare.
    if (!info.isRated(ranges))
      continue;
    // The highest voltage is the worst; on a tie the earlier element's value stays.
    if (!worst || *worst < info.quality_estimation_)
      worst = info.quality_estimation_;
  }
  return worst;
}

std::optional<VoltageValue> PcrCommonInfo::getWorstQualityEstimation() const {
  return getWorstQualityEstimation(PcrQualityRanges());
}

QList<PortIndexPair> PcrCommonInfo::unratedComponents(const PcrQualityRanges& ranges) const {
  QList<PortIndexPair> unrated;
  for (auto it = component_infos_.cbegin(); it != component_infos_.cend(); ++it)
    if (!it.value().isRated(ranges))
      unrated << it.key();
  return unrated;
}

QList<PortIndexPair> PcrCommonInfo::unratedComponents() const {
  return unratedComponents(PcrQualityRanges());
}

// Goes by the stored unrated_reason_, so the answer holds for the default limits or for a fixed
// reason. The outputs are written only when true is returned.
bool PcrCommonInfo::firstUnratedReason(int& row, int& col, QString& reason) const {
  for (auto it = component_infos_.cbegin(); it != component_infos_.cend(); ++it)
    if (!it.value().unrated_reason_.isEmpty()) {
      row = it.key().row;
      col = it.key().column;
      reason = it.value().unrated_reason_;
      return true;
    }
  return false;
}

// With limits of 5, 10 and 20 mV, estimates of 3 and 7 mV give Acceptable. The same two beside an
// unrated element give Undetermined, while 25 mV beside an unrated element stays Poor. A check
// without a rated element is Undetermined.
PcrQualityLevel PcrCommonInfo::getQualityLevel(const PcrQualityRanges& ranges) const {
  const std::optional<VoltageValue> worst = getWorstQualityEstimation(ranges);
  if (!worst)
    return PcrQualityUndetermined;
  const PcrQualityLevel rated = pcrClassifyEstimate(*worst, ranges);
  // No element can make a Poor check better; any other level holds only for a check that
  // judged every element.
  if (rated != PcrQualityPoor)
    for (const PcrComponentInfo& info : component_infos_)
      if (!info.isRated(ranges))
        return PcrQualityUndetermined;
  return rated;
}

void PcrCommonInfo::encodeFields(SafeDataStream& stream, bool with_samples) const {
  *stream.stream_ << kVersion;
  stream.writeCount(component_infos_.size());
  for (auto it = component_infos_.cbegin(); it != component_infos_.cend(); ++it) {
    *stream.stream_ << it.key().row << it.key().column;
    it.value().encodeFields(stream, with_samples);
  }
  writeEncodablePortNetwork(stream, model_pn_);
  stream << percentage_;
}

qint64 PcrCommonInfo::encodedSizeFields(bool with_samples) const {
  // 4 bytes of version and 8 of count; each element adds 8 for its two 4-byte key parts, and the
  // last 8 are the percentage.
  qint64 size = 4 + 8;
  for (const PcrComponentInfo& info : component_infos_)
    size += 8 + (with_samples ? info.encodedSize() : info.encodedSizeWithoutSamples());
  return size + encodedSizeOfEncodablePointer(model_pn_) + 8;
}

SafeDataStream& PcrCommonInfo::encode(SafeDataStream& stream) const {
  encodeFields(stream, true);
  return stream;
}

qint64 PcrCommonInfo::encodedSize() const {
  return encodedSizeFields(true);
}

SafeDataStream& PcrCommonInfo::unserialize(SafeDataStream& stream) {
  return unserializeAs(stream, "Core::PcrCommonInfo::unserialize");
}

SafeDataStream& PcrCommonInfo::unserializeAs(SafeDataStream& stream, const char* function) {
  if (!checkStreamStatusForRead(stream, function))
    return stream;
  if (!readStreamVersion(stream, function, kVersion, kVersion))
    return stream;
  // From here a failing read leaves the record without elements, while the model and the
  // percentage keep their old values until the whole read has succeeded.
  component_infos_.clear();
  quint64 count = 0;
  // An entry takes at least its key and an element without samples.
  if (!stream.readCount(count, 8 + 48, 0))
    return stream;
  ComponentMap read;
  for (quint64 i = 0; i < count && stream.ok(); ++i) {
    qint32 row = 0;
    qint32 col = 0;
    PcrComponentInfo info;
    stream >> row >> col;
    info.unserialize(stream);
    if (!stream.ok())
      break;
    const PortIndexPair key(row, col);
    if (!read.contains(key))  // the first of a repeated key wins
      read.insert(key, std::move(info));
  }
  PortNetworkPtr model;
  readEncodablePortNetwork(stream, model);
  double percentage = 0.0;
  stream >> percentage;
  if (stream.ok()) {
    component_infos_ = std::move(read);
    model_pn_ = model;
    percentage_ = percentage;
  }
  return stream;
}

// ---- the three checks ----------------------------------------------------------------------

PcrPassivityInfo::~PcrPassivityInfo() = default;
PcrCausalityInfo::~PcrCausalityInfo() = default;
PcrReciprocityInfo::~PcrReciprocityInfo() = default;

void PcrPassivityInfo::encodePassivityFields(SafeDataStream& stream, bool with_samples) const {
  *stream.stream_ << kVersion;
  // Two versions stand in a row here: the passivity one above, then the one encodeFields writes
  // for the common part. unserialize checks them in that order.
  encodeFields(stream, with_samples);
  stream << norms_ << non_passive_starts_ << non_passive_ends_;
}

qint64 PcrPassivityInfo::encodedSizePassivityFields(bool with_samples) const {
  return 4 + encodedSizeFields(with_samples) + 24 +
         8 * (qint64(norms_.size()) + non_passive_starts_.size() + non_passive_ends_.size());
}

SafeDataStream& PcrPassivityInfo::encode(SafeDataStream& stream) const {
  encodePassivityFields(stream, true);
  return stream;
}

qint64 PcrPassivityInfo::encodedSize() const {
  return encodedSizePassivityFields(true);
}

SafeDataStream& PcrPassivityInfo::unserialize(SafeDataStream& stream) {
  static const char* const kFunction = "Core::PcrPassivityInfo::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  unserializeAs(stream, "Core::PcrCommonInfo::unserialize");
  // No status check is needed in between, since readDoubleVector leaves its target as it is once
  // the stream has failed.
  readDoubleVector(stream, norms_);
  readDoubleVector(stream, non_passive_starts_);
  readDoubleVector(stream, non_passive_ends_);
  return stream;
}

// ---- PcrCheckInfo --------------------------------------------------------------------------

const PcrCommonInfo* PcrCheckInfo::checkInfo(int check) const {
  // `check` is a plain int, so a number outside the three checks can arrive; null then makes the
  // accessors below answer with their empty value.
  switch (check) {
    case PcrCheckPassivity:
      return &passivity_info_;
    case PcrCheckCausality:
      return &causality_info_;
    case PcrCheckReciprocity:
      return &reciprocity_info_;
  }
  return nullptr;
}

PcrCommonInfo* PcrCheckInfo::checkInfo(int check) {
  return const_cast<PcrCommonInfo*>(static_cast<const PcrCheckInfo*>(this)->checkInfo(check));
}

// The compact form stores one time vector and, per element, the original, the passive and the
// causal response. What it leaves out must be derivable, so this tests that all time vectors
// agree, that the three checks share the original, and that the reciprocity model at (row, col) is
// the original at (col, row).
bool PcrCheckInfo::hasCompactForm() const {
  const PcrCommonInfo::ComponentMap& p = passivity_info_.component_infos_;
  const PcrCommonInfo::ComponentMap& c = causality_info_.component_infos_;
  const PcrCommonInfo::ComponentMap& r = reciprocity_info_.component_infos_;
  if (p.isEmpty() || p.size() != c.size() || p.size() != r.size())
    return false;
  const QVector<double>& time = p.cbegin().value().time_;
  for (auto it = p.cbegin(); it != p.cend(); ++it) {
    const PcrComponentInfo* ci = causality_info_.findComponentInfo(it.key().row, it.key().column);
    const PcrComponentInfo* ri = reciprocity_info_.findComponentInfo(it.key().row, it.key().column);
    // An element (0, 1) without a stored (1, 0) rules the compact form out, since its reciprocity
    // model could not be rebuilt.
    const PcrComponentInfo* mirror =
        passivity_info_.findComponentInfo(it.key().column, it.key().row);
    if (ci == nullptr || ri == nullptr || mirror == nullptr)
      return false;
    const PcrComponentInfo& pi = it.value();
    // QVector compares shared data by pointer first, so shared arrays cost nothing here.
    if (!pi.hasData() || pi.time_ != time || ci->time_ != time || ri->time_ != time)
      return false;
    if (ci->original_response_ != pi.original_response_ ||
        ri->original_response_ != pi.original_response_ ||
        ri->model_response_ != mirror->original_response_)
      return false;
  }
  return true;
}

SafeDataStream& PcrCheckInfo::encode(SafeDataStream& stream) const {
  const bool compact = hasCompactForm();
  *stream.stream_ << (compact ? kCompactVersion : kVersion);
  passivity_info_.encodePassivityFields(stream, !compact);
  causality_info_.encodeFields(stream, !compact);
  reciprocity_info_.encodeFields(stream, !compact);
  if (compact) {
    const PcrCommonInfo::ComponentMap& p = passivity_info_.component_infos_;
    stream << p.cbegin().value().time_;
    // The sample arrays carry no keys. The reader hands them out by walking its own passivity map,
    // so both loops have to go over the map in the same order and take original, passive and
    // causal in turn.
    for (auto it = p.cbegin(); it != p.cend(); ++it) {
      writeFloats(stream, it.value().original_response_);
      writeFloats(stream, it.value().model_response_);
      writeFloats(
          stream,
          causality_info_.findComponentInfo(it.key().row, it.key().column)->model_response_);
    }
  }
  return stream;
}

qint64 PcrCheckInfo::encodedSize() const {
  const bool compact = hasCompactForm();
  qint64 size = 4 + passivity_info_.encodedSizePassivityFields(!compact) +
                causality_info_.encodedSizeFields(!compact) +
                reciprocity_info_.encodedSizeFields(!compact);
  if (compact) {
    const PcrCommonInfo::ComponentMap& p = passivity_info_.component_infos_;
    size += 8 + 8 * qint64(p.cbegin().value().time_.size());
    for (auto it = p.cbegin(); it != p.cend(); ++it) {
      // 24 bytes are the three counts, then come 4 bytes a float. With 1000 samples an element
      // takes 12024 bytes here, against 72000 bytes of array values when each of the three checks
      // writes three arrays of doubles.
      size += 24 + 4 * (qint64(it.value().original_response_.size()) +
                        it.value().model_response_.size());
      size += 4 * qint64(causality_info_.findComponentInfo(it.key().row, it.key().column)
                             ->model_response_.size());
    }
  }
  return size;
}

SafeDataStream& PcrCheckInfo::unserialize(SafeDataStream& stream) {
  static const char* const kFunction = "Core::PcrCheckInfo::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  qint32 version = 0;
  if (!readStreamVersion(stream, kFunction, kVersion, kCompactVersion, &version))
    return stream;
  if (version == kVersion) {
    passivity_info_.unserialize(stream);
    causality_info_.unserialize(stream);
    reciprocity_info_.unserialize(stream);
    return stream;
  }
  // The compact form: read into a copy so that a bad stream leaves the record as it was.
  PcrCheckInfo read;
  read.passivity_info_.unserialize(stream);
  read.causality_info_.unserialize(stream);
  read.reciprocity_info_.unserialize(stream);
  QVector<double> time;
  readDoubleVector(stream, time);
  if (!stream.ok())
    return stream;
  PcrCommonInfo::ComponentMap& p = read.passivity_info_.component_infos_;
  PcrCommonInfo::ComponentMap& c = read.causality_info_.component_infos_;
  PcrCommonInfo::ComponentMap& r = read.reciprocity_info_.component_infos_;
  // The same conditions as in hasCompactForm: equal sizes, and in the loop each key in all three
  // maps with its mirror in the passivity map.
  if (p.isEmpty() || c.size() != p.size() || r.size() != p.size()) {
    stream.setStatus(QDataStream::ReadCorruptData);
    return stream;
  }
  for (auto it = p.begin(); it != p.end(); ++it) {
    const auto ci = c.find(it.key());
    const auto ri = r.find(it.key());
    if (ci == c.end() || ri == r.end() ||
        !p.contains(PortIndexPair(it.key().column, it.key().row))) {
      stream.setStatus(QDataStream::ReadCorruptData);
      return stream;
    }
    QVector<float> original;
    QVector<float> passive;
    QVector<float> causal;
    if (!readFloats(stream, original) || !readFloats(stream, passive) ||
        !readFloats(stream, causal))
      return stream;
    // QVector shares its data on copy, so the three checks hold one time array and one original
    // array between them until one is changed.
    for (PcrComponentInfo* info : {&it.value(), &ci.value(), &ri.value()}) {
      info->time_ = time;
      info->original_response_ = original;
    }
    it.value().model_response_ = passive;
    ci.value().model_response_ = causal;
  }
  // This waits until the loop above has read each original, because the mirror of an element can
  // come later in the map: (0, 1) needs the original of (1, 0).
  for (auto it = r.begin(); it != r.end(); ++it)
    it.value().model_response_ =
        p.value(PortIndexPair(it.key().column, it.key().row)).original_response_;
  *this = std::move(read);
  return stream;
}

std::optional<VoltageValue> PcrCheckInfo::getQualityEstimation(int check, int row, int col) const {
  const PcrCommonInfo* info = checkInfo(check);
  const PcrComponentInfo* component = info ? info->findComponentInfo(row, col) : nullptr;
  if (component == nullptr)
    return std::nullopt;
  // The estimate is returned even when the element is unrated; getQualityLevel is the one that
  // takes the reasons into account.
  return component->quality_estimation_;
}

PcrQualityLevel PcrCheckInfo::getQualityLevel(int check, int row, int col,
                                              const PcrQualityRanges& ranges) const {
  const PcrCommonInfo* info = checkInfo(check);
  const PcrComponentInfo* component = info ? info->findComponentInfo(row, col) : nullptr;
  return component ? component->getQualityLevel(ranges) : PcrQualityUndetermined;
}

QVector<double> PcrCheckInfo::getTimeValues(int check, int row, int col) const {
  const PcrCommonInfo* info = checkInfo(check);
  const PcrComponentInfo* component = info ? info->findComponentInfo(row, col) : nullptr;
  return component ? component->time_ : QVector<double>();
}

QVector<double> PcrCheckInfo::getOriginalResponse(int check, int row, int col) const {
  const PcrCommonInfo* info = checkInfo(check);
  const PcrComponentInfo* component = info ? info->findComponentInfo(row, col) : nullptr;
  return component ? component->originalResponse() : QVector<double>();
}

QVector<double> PcrCheckInfo::getModelResponse(int check, int row, int col) const {
  const PcrCommonInfo* info = checkInfo(check);
  const PcrComponentInfo* component = info ? info->findComponentInfo(row, col) : nullptr;
  return component ? component->modelResponse() : QVector<double>();
}

void PcrCheckInfo::shiftToSubmatrix(int check, int submatrix, int num_ports) {
  PcrCommonInfo* info = checkInfo(check);
  if (info == nullptr)
    return;
  // Submatrix 1 moves the elements to the right half, 2 to the lower half and 3 to both; other
  // numbers leave the keys as they are. With 4 ports and submatrix 1, (0, 1) becomes (0, 3).
  const int half = num_ports / 2;
  const int row_offset = (submatrix == 2 || submatrix == 3) ? half : 0;
  const int col_offset = (submatrix == 1 || submatrix == 3) ? half : 0;
  // A second map takes the shifted entries, since keys cannot be changed in place and a shifted
  // key could fall on an entry not yet moved.
  PcrCommonInfo::ComponentMap moved;
  for (auto it = info->component_infos_.begin(); it != info->component_infos_.end(); ++it)
    moved.insert(PortIndexPair(it.key().row + row_offset, it.key().column + col_offset),
                 std::move(it.value()));
  info->component_infos_ = std::move(moved);
}

// ---- limits and colours --------------------------------------------------------------------

PcrQualityRanges pcrLoadQualityRanges() {
  PcrQualityRanges ranges;
  if (AppSettings::valueExists(kUserDefinedKey))
    ranges.user_defined = AppSettings::getValue(kUserDefinedKey).toBool();
  if (!ranges.user_defined)
    return ranges;
  // A missing key keeps the default limit, while a value that is no number sets the limit to 0.
  const auto readLimit = [](const char* key, double& limit) {
    if (!AppSettings::valueExists(key))
      return;
    bool ok = false;
    const double value = AppSettings::getValue(key).toDouble(&ok);
    limit = ok ? value : 0.0;
  };
  readLimit(kMaxGoodKey, ranges.max_good);
  readLimit(kMaxAcceptableKey, ranges.max_acceptable);
  readLimit(kMaxInconclusiveKey, ranges.max_inconclusive);
  return ranges;
}

// The limits are written even when user_defined is false; pcrLoadQualityRanges then returns the
// defaults and takes up the saved limits once the flag is set.
void pcrSaveQualityRanges(const PcrQualityRanges& ranges) {
  AppSettings::setValue(kUserDefinedKey, ranges.user_defined);
  AppSettings::setValue(kMaxGoodKey, ranges.max_good);
  AppSettings::setValue(kMaxAcceptableKey, ranges.max_acceptable);
  AppSettings::setValue(kMaxInconclusiveKey, ranges.max_inconclusive);
}

QColor pcrQualityLevelColor(int level) {
  switch (level) {
    case PcrQualityGood:
      return QColor(Qt::darkGreen);
    case PcrQualityAcceptable:
      return QColor(QStringLiteral("#FFFF00"));
    case PcrQualityInconclusive:
      return QColor(QStringLiteral("#00CCCC"));
    case PcrQualityPoor:
      return QColor(QStringLiteral("#FF0000"));
    case PcrQualityUndetermined:
      return QColor(QStringLiteral("#D0D0D0"));
  }
  // A number that is no level gives an invalid QColor, which a caller can test with isValid().
  return QColor();
}

}  // namespace Core
