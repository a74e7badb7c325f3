#pragma once
// The settings of one gating run: the gate list and what the conversions to
// time and back need. Travels as a data chunk to the solver and is the
// content of the gating settings file (XML, document type
// "PelzoGatingSettings").

#include "core/gating/gating_single_gate.h"
#include "core/records/data_stream_encodable.h"
#include "libraries/support/units.h"

#include <QMetaType>
#include <QString>
#include <QVector>

#include <limits>

class QXmlStreamReader;
class QXmlStreamWriter;

namespace Core {

class GatingSettings : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;
  static constexpr char kChunkTypeName[] = "class Core::GatingSettings";

  // version, gate count (int64), differential flag, port order, rise time
  // and delay (double and int32 unit each), before the gates.
  static constexpr qint64 kFixedEncodedSize = 41;

  SafeDataStream& encode(SafeDataStream& stream) const override;
  // A bad stream or another version leaves the settings unchanged; a gate
  // list that fails to read leaves no gates.
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  // A "gatingSettings" element with the attributes version, diffMode,
  // portOrder, riseTime, riseTimeUnit, delay and delayUnit and one "gate"
  // child per gate.
  void writeGatingSettingsXml(QXmlStreamWriter& xml) const;
  // Raises the reader's error for a number attribute that is no number and
  // for a rise time that is neither NaN nor in the range the gating page
  // takes (finite, from the double epsilon on, in its own unit); otherwise
  // unknown values take their defaults, unknown child elements are logged
  // with their line and column and skipped. The gate list is replaced, also
  // by an empty one.
  void readGatingSettingsXml(QXmlStreamReader& xml);

  bool operator==(const GatingSettings& other) const;
  bool operator!=(const GatingSettings& other) const { return !(*this == other); }

  QVector<GatingSingleGate> gates_;  // applied in list order
  bool diff_mode_ = false;
  qint32 port_order_ = 1;  // 0 odd/even, 1 sequential (as for port networks)
  // NaN asks the conversion to time for its default rise time.
  TimeValue rise_time_{std::numeric_limits<double>::quiet_NaN(), TimeS};
  TimeValue delay_{0.0, TimeNs};
};

// The settings file. Both return an error text for the user, empty on
// success; a failed load leaves `settings` as it was.
QString saveGatingSettingsFile(const QString& file_name, const GatingSettings& settings);
QString loadGatingSettingsFile(const QString& file_name, GatingSettings& settings);

}  // namespace Core

Q_DECLARE_METATYPE(Core::GatingSettings)
