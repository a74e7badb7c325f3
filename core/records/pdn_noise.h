#pragma once
// Settings and result records of the PDN noise analysis. They are data only:
// created, copied and streamed; nothing in the system evaluates them.

#include "core/records/data_stream_encodable.h"
#include "core/records/fitting_records.h"
#include "libraries/sparameters/parameter_matrix.h"
#include "libraries/support/units.h"

#include <QMetaType>
#include <QString>
#include <QVector>

class SafeDataStream;

namespace Core {

// A value with a unit index that the system carries without interpreting.
struct PdnNoiseValue {
  double value_ = 0.0;
  qint32 unit_ = 0;
  bool operator==(const PdnNoiseValue& other) const {
    return value_ == other.value_ && unit_ == other.unit_;
  }
};

// Reads the double and the unit index into temporaries that start at 0 and
// stores both; a bad stream leaves the target as it was.
SafeDataStream& readPdnNoiseValues(SafeDataStream& stream, PdnNoiseValue& value);
SafeDataStream& operator<<(SafeDataStream& stream, const PdnNoiseValue& value);

using PdnNoiseTable = QVector<QVector<double>>;

class PdnNoiseSettings : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;
  static constexpr char kChunkTypeName[] = "class Core::PdnNoiseSettings";

  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  qint32 kind_ = 0;
  PdnNoiseTable first_table_;
  QString first_text_;
  TimeValue first_time_{1.0, TimeNs};
  TimeValue second_time_{10.0, TimeNs};
  PdnNoiseValue first_value_{0.0, 1};
  PdnNoiseValue second_value_{1.0, 1};
  qint32 first_count_ = 5;
  qint32 second_count_ = 10;
  TimeValue third_time_{0.1, TimeNs};
  bool flag_ = false;
  PdnNoiseValue third_value_{0.1, 2};
  TimeValue fourth_time_{1.0, TimeNs};
  FittingOptions fitting_options_;
  qint32 second_kind_ = 0;
  PdnNoiseTable second_table_;
  QString second_text_;
};

class PdnNoiseResult : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;
  static constexpr char kChunkTypeName[] = "class Core::PdnNoiseResult";

  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  PelzoParameterMatrix matrix_;
  QString text_;
  PdnNoiseTable first_table_;
  PdnNoiseTable second_table_;
  qint32 first_value_ = 0;
  qint32 second_value_ = 0;
};

// The table form: outer count, then every row as a count and its values.
SafeDataStream& writePdnNoiseTable(SafeDataStream& stream, const PdnNoiseTable& table);
SafeDataStream& readPdnNoiseTable(SafeDataStream& stream, PdnNoiseTable& table);
qint64 encodedSizeOfPdnNoiseTable(const PdnNoiseTable& table);

}  // namespace Core

Q_DECLARE_METATYPE(Core::PdnNoiseSettings)
Q_DECLARE_METATYPE(Core::PdnNoiseResult)
