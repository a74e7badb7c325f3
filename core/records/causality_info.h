#pragma once
// The causality result of one matrix component and the choice of how the
// causal reconstruction is built.

#include "core/records/data_stream_encodable.h"

#include <QObject>
#include <QVector>

namespace Core {

class CausalityInfo : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 5;
  static constexpr char kChunkTypeName[] = "class Core::CausalityInfo";

  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  // Every vector element by element, the flag and both doubles; a NaN makes
  // two records unequal, even a record and itself.
  bool operator==(const CausalityInfo& other) const;
  bool operator!=(const CausalityInfo& other) const { return !(*this == other); }

  QVector<double> time_;  // seconds: i * 0.5 / highest frequency
  QVector<double> freq_;  // hertz
  QVector<double> re_;
  QVector<double> im_;
  QVector<double> causal_re_;
  QVector<double> causal_im_;
  QVector<double> time_response_;
  QVector<double> causal_time_response_;
  bool causal_ = false;
  double reference_time_ = 0.0;  // seconds from which the response counts as causal
  double non_causality_ = 0.0;
};

using CausalityInfos = QVector<CausalityInfo>;

// The list form: a count (int64, or int32 in the stream's native count form)
// followed by every record's own form.
SafeDataStream& operator<<(SafeDataStream& stream, const QVector<CausalityInfo>& infos);
// Refuses a bad stream (target unchanged); otherwise empties the target and
// fills it only with a count the stream can actually hold.
SafeDataStream& operator>>(SafeDataStream& stream, QVector<CausalityInfo>& infos);
SafeDataStream& readCausalityInfoList(SafeDataStream& stream, QVector<CausalityInfo>& infos);
qint64 encodedSizeOfCausalityInfoList(const QVector<CausalityInfo>& infos);

}  // namespace Core

// Published to scripts through the Common namespace.
class CausalityMethod : public QObject {
  Q_OBJECT
 public:
  enum Type { FrequencyDomain = 0, TimeDomain = 1 };
  Q_ENUM(Type)
};
