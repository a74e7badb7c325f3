#pragma once
// The input of one time-to-S conversion: a record of TDR and TDT step samples with their time
// instants, and the rise time, stop frequency and stop time the tool shows. Travels to the
// solver as a data chunk.

#include "core/records/data_stream_encodable.h"
#include "libraries/support/units.h"

#include <QMetaType>
#include <QVector>

namespace Core {

class TimeToSnpSettings : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;
  static constexpr char kChunkTypeName[] = "class Core::TimeToSnpSettings";

  // version, three counts (int64) and three values with unit (double and int32 each).
  static constexpr qint64 kFixedEncodedSize = 4 + 3 * 8 + 3 * 12;

  SafeDataStream& encode(SafeDataStream& stream) const override;
  // A bad stream or another version leaves the record unchanged.
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  // Element i of the TDR and TDT waveforms belongs to time instant i (seconds, volts).
  const QVector<double>& getTime() const { return time_; }
  void setTime(const QVector<double>& time) { time_ = time; }
  const QVector<double>& getTdr() const { return tdr_; }
  void setTdr(const QVector<double>& tdr) { tdr_ = tdr; }
  const QVector<double>& getTdt() const { return tdt_; }
  void setTdt(const QVector<double>& tdt) { tdt_ = tdt; }

  // Carried and shown, not used by the conversion.
  const TimeValue& getRiseTime() const { return rise_time_; }
  void setRiseTime(const TimeValue& value) { rise_time_ = value; }
  // The highest frequency of the converted network.
  const FrequencyValue& getStopFrequency() const { return stop_frequency_; }
  void setStopFrequency(const FrequencyValue& value) { stop_frequency_ = value; }
  // The end of the waveform record; carried and shown, not used by the conversion.
  const TimeValue& getStopTime() const { return stop_time_; }
  void setStopTime(const TimeValue& value) { stop_time_ = value; }

 private:
  QVector<double> time_;
  QVector<double> tdr_;
  QVector<double> tdt_;
  TimeValue rise_time_{30.0, TimePs};
  FrequencyValue stop_frequency_{0.0, FrequencyGHz};
  TimeValue stop_time_{0.0, TimeNs};
};

}  // namespace Core

Q_DECLARE_METATYPE(Core::TimeToSnpSettings)
