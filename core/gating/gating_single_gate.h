#pragma once
// One gate of a gating run: its window, its span in nanoseconds, its mode and
// the matrix elements it acts on.

#include "core/gating/gating_window.h"
#include "core/records/data_stream_encodable.h"
#include "libraries/support/port_index_pair.h"

#include <QVector>

class QXmlStreamReader;
class QXmlStreamWriter;

namespace Core {

class GatingSingleGate : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;

  // version, window, start, stop, inside, pair count (int64), all affected;
  // each pair adds two int32.
  static constexpr qint64 kFixedEncodedSize = 34;

  SafeDataStream& encode(SafeDataStream& stream) const override;
  // A bad stream or another version leaves the gate unchanged; the window is
  // stored only when every field was read.
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  // An empty "gate" element with the attributes version, windowFunc,
  // startNs, stopNs, inside, affectedComponents ("r,c;r,c") and allAffected.
  void writeGatingSingleGateXml(QXmlStreamWriter& xml) const;
  // Reads the element the reader stands on and leaves it behind its end.
  // Never fails: a missing or unknown value reads as hanning, 0, false or an
  // empty list.
  void readGatingSingleGateXml(QXmlStreamReader& xml);

  bool operator==(const GatingSingleGate& other) const;
  bool operator!=(const GatingSingleGate& other) const { return !(*this == other); }

  GatingWindowFunction window_function_ = GatingWindowRectangular;
  double start_ = 0.0;  // ns
  double stop_ = 10.0;  // ns
  // True keeps the response inside [start, stop] ("Bandpass"), false removes
  // it ("Notch").
  bool inside_ = true;
  // Zero-based (row, column) elements; not consulted when all_affected_.
  QVector<PortIndexPair> affected_components_;
  bool all_affected_ = false;
};

}  // namespace Core
