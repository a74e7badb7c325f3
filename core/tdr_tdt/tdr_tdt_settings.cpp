/*
 * Converts the unit-tagged times and voltages, selects the channels that receive transmission, and
 * streams and compares the settings. The conversions map a unit code to a factor and give 0 for an
 * unknown code instead of reporting an error. Channel selection combines the enabled list, the
 * source channels and the port map, so it reflects the fields at the moment of the call. The field
 * order in encode is the binary format, and unserialize must follow it step by step.
 */
#include "core/tdr_tdt/tdr_tdt_settings.h"

#include "libraries/support/safe_data_stream.h"

namespace Core {

namespace {

// Scales a number in the given unit to picoseconds. The caller passes 1.0 to get the bare factor,
// so 10 ns becomes 10 * 1e3 = 10000 ps.
double timeFactor(qint32 unit, double ps) {
  switch (unit) {
    case TimePs:
      return ps;
    case TimeNs:
      return ps * 1e3;
    case TimeUs:
      return ps * 1e6;
    case TimeMs:
      return ps * 1e9;
    case TimeS:
      return ps * 1e12;
    case TimeFs:
      return ps * 1e-3;
    default:
      return 0.0;
  }
}

// Value and unit are compared separately, without conversion: 1000 ps and 1 ns are the same time
// but count as different settings.
bool sameTime(const TimeValue& a, const TimeValue& b) {
  return a.value == b.value && a.unit == b.unit;
}

}  // namespace

double timeValueInPicoseconds(const TimeValue& value) {
  return value.value * timeFactor(value.unit, 1.0);
}

// The factor goes from seconds to the unit, the opposite direction to timeFactor: 2e-12 s times
// 1e12 is 2 ps.
double timeUnitsPerSecond(qint32 unit) {
  switch (unit) {
    case TimePs:
      return 1e12;
    case TimeNs:
      return 1e9;
    case TimeUs:
      return 1e6;
    case TimeMs:
      return 1e3;
    case TimeS:
      return 1.0;
    case TimeFs:
      return 1e15;
    default:
      return 0.0;
  }
}

double voltageValueInVolts(const VoltageValue& value) {
  // The codes rise by a factor of 1000 from microvolts to volts, so a value of 250 with unit 1 is
  // 0.25 V.
  switch (value.unit) {
    case 0:
      return value.value * 1e-6;
    case 1:
      return value.value * 1e-3;
    case 2:
      return value.value;
    default:
      return 0.0;
  }
}

TdrTdtSettings::TdrTdtSettings() {
  // All four channels exist from the start but are unattached, so getTdtChannels returns an empty
  // list until ports are assigned.
  for (qint32 channel = 1; channel <= 4; ++channel) channel_ports_.insert(channel, 0);
}

QVector<qint32> TdrTdtSettings::getTdtChannels() const {
  // Works on a copy, leaving the user's selection intact. With channels 1 to 4 enabled and
  // attached, and sources on 1 and 3, a differential run yields 2 and 4, while a single-ended one
  // yields 2, 3 and 4.
  QVector<qint32> channels = tdt_enabled_channels_;
  channels.removeOne(source1_channel_);
  if (simulation_type_ == Differential)
    channels.removeOne(source2_channel_);
  // Runs backwards because a removal shifts only the entries after it, which have already been
  // checked. A channel missing from the map counts as unattached.
  for (int i = channels.size() - 1; i >= 0; --i) {
    if (channel_ports_.value(channels[i], 0) == 0)
      channels.remove(i);
  }
  // If channel 4 in the example had no port, only 2 would remain and the list would become empty.
  if (simulation_type_ == Differential && channels.size() == 1)
    channels.clear();
  return channels;
}

QVector<qint32> TdrTdtSettings::getSimulationTypes() {
  return {SingleEnded, Differential};
}

SafeDataStream& TdrTdtSettings::encode(SafeDataStream& stream) const {
  *stream.stream_ << kVersion;
  // The map travels from the highest channel down.
  stream.writeCount(channel_ports_.size());
  for (auto it = channel_ports_.constEnd(); it != channel_ports_.constBegin();) {
    --it;
    *stream.stream_ << it.key() << it.value();
  }
  *stream.stream_ << simulation_type_ << port_order_ << source1_channel_ << source2_channel_
                  << source1_polarization_ << source2_polarization_;
  stream << source1_delay_ << source2_delay_;
  *stream.stream_ << tdr_enabled_;
  stream << tdt_enabled_channels_;
  stream << rise_time_ << period_ << time_step_ << amplitude_;
  *stream.stream_ << use_fitting_;
  // The nested record writes its own form in the middle of the stream, so a change to its layout
  // moves the field that follows.
  fitting_options_.encode(stream);
  stream << ideal_tx_line_length_;
  return stream;
}

SafeDataStream& TdrTdtSettings::unserialize(SafeDataStream& stream) {
  static const char* const kFunction = "Core::TdrTdtSettings::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  // Oldest and newest accepted version are the same, so a raised kVersion would reject existing
  // records unless a lower bound is kept.
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  qint32 simulation_type = 0;
  qint32 port_order = 0;
  stream >> channel_ports_;
  stream >> simulation_type >> port_order >> source1_channel_ >> source2_channel_;
  stream >> source1_polarization_ >> source2_polarization_;
  stream >> source1_delay_ >> source2_delay_;
  stream >> tdr_enabled_;
  stream >> tdt_enabled_channels_;
  stream >> rise_time_ >> period_ >> time_step_ >> amplitude_;
  stream >> use_fitting_;
  fitting_options_.unserialize(stream);
  stream >> ideal_tx_line_length_;
  // These two are read into locals and taken over only when the whole read succeeded; after a
  // failure they keep their previous values.
  if (stream.ok()) {
    simulation_type_ = simulation_type;
    port_order_ = port_order;
  }
  return stream;
}

qint64 TdrTdtSettings::encodedSize() const {
  // The variable part is 8 bytes per channel entry, two 32-bit integers, and 4 per enabled
  // channel. Four entries of each add 32 and 16 bytes. The constant has to follow any change to
  // the fixed fields in encode.
  return 124 + 8 * qint64(channel_ports_.size()) + 4 * qint64(tdt_enabled_channels_.size()) +
         fitting_options_.encodedSize();
}

bool TdrTdtSettings::operator==(const TdrTdtSettings& other) const {
  return channel_ports_ == other.channel_ports_ && simulation_type_ == other.simulation_type_ &&
         port_order_ == other.port_order_ && source1_channel_ == other.source1_channel_ &&
         source2_channel_ == other.source2_channel_ &&
         source1_polarization_ == other.source1_polarization_ &&
         source2_polarization_ == other.source2_polarization_ &&
         sameTime(source1_delay_, other.source1_delay_) &&
         sameTime(source2_delay_, other.source2_delay_) && tdr_enabled_ == other.tdr_enabled_ &&
         tdt_enabled_channels_ == other.tdt_enabled_channels_ &&
         sameTime(rise_time_, other.rise_time_) && sameTime(period_, other.period_) &&
         sameTime(time_step_, other.time_step_) && amplitude_.value == other.amplitude_.value &&
         amplitude_.unit == other.amplitude_.unit && use_fitting_ == other.use_fitting_ &&
         fitting_options_ == other.fitting_options_ &&
         sameTime(ideal_tx_line_length_, other.ideal_tx_line_length_);
}

}  // namespace Core
