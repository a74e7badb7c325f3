#pragma once
// The records of the eye analysis: what to simulate (rise/fall time, data
// rate, pattern length), one calculated eye (its traces, the eye-opening lines
// and the measured parameters) and the eyes of one calculation.

#include "core/records/data_stream_encodable.h"
#include "libraries/support/units.h"

#include <QLineF>
#include <QMetaType>
#include <QPointF>
#include <QString>
#include <QVector>

namespace Core {

class EyeAnalysisSettings : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;
  static constexpr char kChunkTypeName[] = "class Core::EyeAnalysisSettings";

  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override { return 32; }

  bool operator==(const EyeAnalysisSettings& other) const;

  TimeValue rise_fall_time_{30.0, TimePs};       // every level transition
  DataRateValue data_rate_{10.0, DataRateGbps};  // one UI is its reciprocal
  qint32 bits_ = 9;                              // the pattern has 2^bits_ bits
};

using EyeTrace = QVector<QPointF>;

class EyeAnalysisPlotData : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;

  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  bool operator==(const EyeAnalysisPlotData& other) const;

  QString title_;
  QVector<EyeTrace> traces_;   // x in seconds within two UIs, y in volts
  QVector<QLineF> eye_lines_;  // 0: eye width (horizontal), 1: eye height (vertical)
  TimeValue rise_time_{0.0, TimeS};
  TimeValue fall_time_{0.0, TimeS};
  TimeValue p2p_jitter_{0.0, TimeS};
  double snr_ = 0.0;
};

class EyeAnalysisResult : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;
  static constexpr char kChunkTypeName[] = "class Core::EyeAnalysisResult";

  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  QVector<EyeAnalysisPlotData> plot_data_;
};

// Bits per second of a data rate; 0 for a unit outside the table.
double dataRateInBitsPerSecond(const DataRateValue& rate);

}  // namespace Core

Q_DECLARE_METATYPE(Core::EyeAnalysisSettings)
Q_DECLARE_METATYPE(Core::EyeAnalysisResult)
