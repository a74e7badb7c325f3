#pragma once
// The records of the passivity, causality and reciprocity (PCR) check: the
// calculation settings, the result of one matrix element, the result of one
// check over a matrix, the three checks of one matrix together, the user's
// quality limits and the quality levels with their names and colours.
//
// Sample arrays are shared, not copied: QVector is implicitly shared, so the
// check keeps one time axis for every element of its three checks and each
// element's measured response once for all three. Pulse samples are plot
// data and are kept as 32-bit floats; every estimate is computed in double
// before it is stored.

#include "core/port_network/port_network.h"
#include "core/records/data_stream_encodable.h"
#include "libraries/support/port_index_pair.h"
#include "libraries/support/units.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QSharedPointer>
#include <QString>
#include <QVector>

#include <optional>

namespace Core {

// The test pulse of the time-domain estimate. Value 1 keeps its historic
// stored name; its pulse is the trapezoid through a first-order low-pass.
enum PcrPulseShape : qint32 {
  PcrPulseGaussian = 0,
  PcrPulseGaussianWithButterworth = 1,
  PcrPulseRectangularWithGaussian = 2,
};

// How a response is continued beyond the measured band.
enum PcrExtrapolationMethod : qint32 {
  PcrExtrapolationZeroPadding = 0,
  PcrExtrapolationConstant = 1,
};

enum PcrQualityLevel : qint32 {
  PcrQualityGood = 0,
  PcrQualityAcceptable = 1,
  PcrQualityInconclusive = 2,
  PcrQualityPoor = 3,
  PcrQualityUndetermined = 4,
};

enum PcrCheckType : qint32 {
  PcrCheckPassivity = 0,
  PcrCheckCausality = 1,
  PcrCheckReciprocity = 2,
};

// Stored names (settings, saved UI state) and translated display names of
// the four enumerations; an unknown value gives an empty text.
template <class E>
QString pcrStoredName(E value);
template <class E>
QString pcrDisplayName(E value);
// The value whose stored name is exactly `name`, else `fallback`.
template <class E>
E pcrFromStoredName(const QString& name, E fallback);

// The calculation settings of one check run.
class PcrSettings : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;
  static constexpr char kChunkTypeName[] = "class Core::PcrSettings";

  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override { return 36; }

  // The data rate in bits per second (0 for an unknown unit).
  double dataRateBitsPerSecond() const;

  double rise_time_ = 0.4;  // fraction of one unit interval
  DataRateValue data_rate_{20.0, DataRateGbps};
  qint32 samples_per_ui_ = 32;
  PcrPulseShape pulse_shape_ = PcrPulseGaussian;
  PcrExtrapolationMethod extrapolation_method_ = PcrExtrapolationConstant;
};

// The user's quality limits in millivolts; each maximum is exclusive.
struct PcrQualityRanges {
  bool user_defined = false;
  double max_good = 5.0;
  double max_acceptable = 10.0;
  double max_inconclusive = 15.0;
};

// The level of an estimate against the limits (an estimate equal to a limit
// falls into the worse level).
PcrQualityLevel pcrClassifyEstimate(const VoltageValue& estimate, const PcrQualityRanges& ranges);
// An estimate in millivolts; none for a unit other than uV, mV and V.
std::optional<double> pcrMillivolts(const VoltageValue& estimate);

// A reason against a verdict that holds only where its cause could move the estimate to another
// level: whatever the cause does, the estimate lies in [low, high] (volts). It withholds the
// verdict at the limits in force where the estimate is at or above the Good limit (a smaller
// one says the data match the model wherever they were read) and the two ends lie at two levels.
struct PcrLevelRange {
  double low = 0.0;
  double high = 0.0;
  QString reason;
};

// Whether [low, high] (volts) spans two levels at the limits.
bool pcrRangeSpansLevels(double low, double high, const PcrQualityRanges& ranges);

// The result of one matrix element in one check.
//
// Version 2 is written only for an element that carries a reason instead of a verdict at any
// limits: the version-1 fields followed by the reason as text. Version 3 is written only for an
// element whose reasons are judged at the limits in force (setReasons): the version-1 fields,
// its own reason (text, empty for none), the ranges' ends as one double vector (low and high of
// each in turn) and their reasons as texts. Every other element is written as version 1.
class PcrComponentInfo : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;
  static constexpr qint32 kReasonVersion = 2;
  static constexpr qint32 kRangeVersion = 3;

  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;
  // The size of encodeFields without samples (the compact form of PcrCheckInfo).
  qint64 encodedSizeWithoutSamples() const;

  bool hasData() const { return !time_.isEmpty(); }
  // Whether the estimate rates the element at the default limits: it has data and no reason
  // against a verdict.
  bool isRated() const { return hasData() && unrated_reason_.isEmpty(); }
  // The same at the given limits.
  bool isRated(const PcrQualityRanges& ranges) const;
  // Why the estimate is no verdict at the given limits. For reasons judged at the limits
  // (setReasons), none for an estimate under the Good limit (a smaller difference says the data
  // match the model wherever they were read), else the first level range whose ends lie at two
  // levels, else the element's own reason. Otherwise unrated_reason_, whatever the limits.
  QString unratedReason(const PcrQualityRanges& ranges) const;
  // Makes the reasons judged at the limits in force: the level ranges in the order their
  // reasons come first and the element's own reason (its model cannot be formed, its record is
  // too short; empty for none); unrated_reason_ becomes the reason at the default limits. Without
  // either, the element has no reason at any limits.
  void setReasons(QVector<PcrLevelRange> ranges, const QString& own);
  const QVector<PcrLevelRange>& levelRanges() const { return level_ranges_; }
  // Undetermined for an element that is not rated at these limits.
  PcrQualityLevel getQualityLevel(const PcrQualityRanges& ranges) const;

  // The responses widened to double (the time axis is stored in double).
  QVector<double> originalResponse() const;
  QVector<double> modelResponse() const;
  void setOriginalResponse(const QVector<double>& values);
  void setModelResponse(const QVector<double>& values);

  // Writes the fields; with `with_samples` false the three vectors go out
  // empty (the compact form of PcrCheckInfo writes them separately).
  void encodeFields(SafeDataStream& stream, bool with_samples) const;

  VoltageValue quality_estimation_{0.0, 2};  // 0 V
  double percentage_ = 0.0;                  // only the causality check fills it
  QVector<double> time_;
  QVector<float> original_response_;
  QVector<float> model_response_;
  // Why the estimate is no verdict on the element at the default limits, in the user's words
  // (its causal model cannot be formed, the test pulse needs more band than the data hold);
  // empty when it is.
  QString unrated_reason_;

 private:
  // Whether the reasons are judged at the limits in force; what could move the estimate, in the
  // order their reasons come first; the element's own reason.
  bool judged_at_limits_ = false;
  QVector<PcrLevelRange> level_ranges_;
  QString own_reason_;
};

// The result of one check over one matrix.
class PcrCommonInfo : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;
  using ComponentMap = QMap<PortIndexPair, PcrComponentInfo>;

  ~PcrCommonInfo() override;
  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  // Replaces an entry with the same key. A negative index is reported by a
  // soft assertion and stored all the same.
  void setComponentInfo(int row, int col, PcrComponentInfo info);
  std::optional<PcrComponentInfo> getComponentInfo(int row, int col) const;
  const PcrComponentInfo* findComponentInfo(int row, int col) const;

  // The largest estimate of the elements rated at the limits in (row, column) order (ties keep
  // the earlier one with its unit); none when no element is rated. It is the check's estimate
  // only when every element is rated or the check reads Poor (see getQualityLevel). Without
  // limits, at the defaults.
  std::optional<VoltageValue> getWorstQualityEstimation(const PcrQualityRanges& ranges) const;
  std::optional<VoltageValue> getWorstQualityEstimation() const;
  // The elements that are not rated at the limits (a reason against a verdict, or no data), in
  // (row, column) order.
  QList<PortIndexPair> unratedComponents(const PcrQualityRanges& ranges) const;
  QList<PortIndexPair> unratedComponents() const;
  // The first element in (row, column) order that is not rated for a reason at the default
  // limits, with that reason; false when there is none.
  bool firstUnratedReason(int& row, int& col, QString& reason) const;
  // Poor when a rated element is Poor, whatever the others; otherwise undetermined while any
  // element is not rated (what it could not judge may be worse than what it could) or there is
  // no element; otherwise the level of the worst estimate.
  PcrQualityLevel getQualityLevel(const PcrQualityRanges& ranges) const;

  void encodeFields(SafeDataStream& stream, bool with_samples) const;
  qint64 encodedSizeFields(bool with_samples) const;

  ComponentMap component_infos_;
  PortNetworkPtr model_pn_;
  double percentage_ = 0.0;

 protected:
  // The reader shared by the derived records; `function` names the caller.
  SafeDataStream& unserializeAs(SafeDataStream& stream, const char* function);
};

class PcrPassivityInfo : public PcrCommonInfo {
 public:
  static constexpr char kChunkTypeName[] = "class Core::PcrPassivityInfo";

  ~PcrPassivityInfo() override;
  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  void encodePassivityFields(SafeDataStream& stream, bool with_samples) const;
  qint64 encodedSizePassivityFields(bool with_samples) const;

  QVector<double> norms_;               // largest singular value per frequency point
  QVector<double> non_passive_starts_;  // hertz
  QVector<double> non_passive_ends_;    // hertz
};

class PcrCausalityInfo : public PcrCommonInfo {
 public:
  static constexpr char kChunkTypeName[] = "class Core::PcrCausalityInfo";
  ~PcrCausalityInfo() override;
};

class PcrReciprocityInfo : public PcrCommonInfo {
 public:
  static constexpr char kChunkTypeName[] = "class Core::PcrReciprocityInfo";
  ~PcrReciprocityInfo() override;
};

// The three checks of one matrix.
//
// Version 2 is the compact form written when the three checks share their
// arrays as the calculation leaves them (the same elements in all three, all
// with data, one time axis, each element's measured response the same in the
// three checks and the reciprocal model of (r, c) the measured response of
// (c, r)): the version-1 layout with the elements' vectors empty, then the
// time axis (double vector) and per element in (row, column) order its
// measured, passive-model and causal-model responses as float vectors.
// Every other shape is written as version 1.
class PcrCheckInfo : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;
  static constexpr qint32 kCompactVersion = 2;
  static constexpr char kChunkTypeName[] = "class Core::PcrCheckInfo";
  // A check of a large file holds a gigabyte of samples: the channel sends
  // the record while it encodes it instead of holding its bytes whole.
  static constexpr bool kSentWhileEncoded = true;

  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  // Whether encode() writes the compact version 2.
  bool hasCompactForm() const;

  // The check selected by a PcrCheckType value; null for any other value.
  const PcrCommonInfo* checkInfo(int check) const;
  PcrCommonInfo* checkInfo(int check);

  std::optional<VoltageValue> getQualityEstimation(int check, int row, int col) const;
  PcrQualityLevel getQualityLevel(int check, int row, int col,
                                  const PcrQualityRanges& ranges) const;
  QVector<double> getTimeValues(int check, int row, int col) const;
  QVector<double> getOriginalResponse(int check, int row, int col) const;
  QVector<double> getModelResponse(int check, int row, int col) const;

  // Moves the element keys of one check into the place of a mixed-mode
  // submatrix (0 DD, 1 DC, 2 CD, 3 CC; any other value keeps them).
  void shiftToSubmatrix(int check, int submatrix, int num_ports);

  PcrPassivityInfo passivity_info_;
  PcrCausalityInfo causality_info_;
  PcrReciprocityInfo reciprocity_info_;
};

using PcrCheckInfoPtr = QSharedPointer<PcrCheckInfo>;

// The limits in force: the defaults unless "solver/pcr/user_defined_ranges"
// is true, then the stored maxima (a missing key keeps its default).
PcrQualityRanges pcrLoadQualityRanges();
void pcrSaveQualityRanges(const PcrQualityRanges& ranges);
// The colour of a level; an invalid colour for any other value.
QColor pcrQualityLevelColor(int level);

}  // namespace Core

Q_DECLARE_METATYPE(Core::PcrCheckInfoPtr)
