#pragma once
// The settings of one TDR/TDT run: which matrix port each of the four instrument
// channels sees, how the two step sources are shaped and delayed, and how time is
// sampled. Travels between the workbench and the solver in its binary form.

#include "core/records/data_stream_encodable.h"
#include "core/records/fitting_records.h"
#include "core/utilities/unit_conversions.h"
#include "libraries/support/units.h"

#include <QMap>
#include <QMetaType>
#include <QVector>

namespace Core {

// Picoseconds of a time value and volts of a voltage value; a unit outside
// its table converts to 0 (seconds: core/utilities/unit_conversions.h).
double timeValueInPicoseconds(const TimeValue& value);
double voltageValueInVolts(const VoltageValue& value);
// How many of a TimeUnit make one second (1e9 for ns); 0 outside the table.
double timeUnitsPerSecond(qint32 unit);

class TdrTdtSettings : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;
  static constexpr char kChunkTypeName[] = "class Core::TdrTdtSettings";

  enum SimulationType : qint32 { SingleEnded = 0, Differential = 1 };

  TdrTdtSettings();

  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  bool operator==(const TdrTdtSettings& other) const;
  bool operator!=(const TdrTdtSettings& other) const { return !(*this == other); }

  void setChannelPorts(const QMap<qint32, qint32>& ports) { channel_ports_ = ports; }

  // The channels at which transmission is computed: the enabled channels
  // without the source channels and without channels that see no port. A
  // differential run needs two receivers, so a single one left is dropped.
  QVector<qint32> getTdtChannels() const;

  // The simulation types in the order the dock shows them.
  static QVector<qint32> getSimulationTypes();

  // Port (1-based) attached to each channel 1..4; 0 means not attached.
  QMap<qint32, qint32> channel_ports_;
  qint32 simulation_type_ = SingleEnded;
  qint32 port_order_ = 1;  // 0 odd/even, 1 sequential (for the diagram and tools)
  qint32 source1_channel_ = 1;
  qint32 source2_channel_ = 3;        // used in differential runs only
  bool source1_polarization_ = true;  // true: positive step
  bool source2_polarization_ = false;
  TimeValue source1_delay_{0.0, TimeNs};
  TimeValue source2_delay_{0.0, TimeNs};
  bool tdr_enabled_ = true;
  QVector<qint32> tdt_enabled_channels_{1, 2, 3, 4};
  TimeValue rise_time_{35.0, TimePs};
  TimeValue period_{10.0, TimeNs};  // length of the computed window
  TimeValue time_step_{2.0, TimePs};
  VoltageValue amplitude_{1.0, 2};  // volts; the same for both sources
  bool use_fitting_ = false;        // responses from a pole-residue fit: refused by the run
  // Of these the run checks that the initial pole count and the pole step are
  // even; the fit reads them, the pass limit (aux_int_) and the target error.
  FittingOptions fitting_options_;
  TimeValue ideal_tx_line_length_{0.0, TimeS};  // one-way delay before each observed port
};

}  // namespace Core

Q_DECLARE_METATYPE(Core::TdrTdtSettings)
