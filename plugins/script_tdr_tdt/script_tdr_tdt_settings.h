#pragma once
// TdrTdtSettings in scripts: one setter per field of the wrapped record, with
// the units scripts use (delays and period in ns, rise time and step in ps).

#include "core/tdr_tdt/tdr_tdt_settings.h"
#include "solver/public/script_object.h"

#include <QList>
#include <QSharedPointer>

class ScriptTdrTdtSettings : public ScriptObject {
  Q_OBJECT
 public:
  ScriptTdrTdtSettings() = default;
  explicit ScriptTdrTdtSettings(QSharedPointer<Core::TdrTdtSettings> data)
      : data_(std::move(data)) {}

  const QSharedPointer<Core::TdrTdtSettings>& getData() const { return data_; }
  void setData(const QSharedPointer<Core::TdrTdtSettings>& data) { data_ = data; }
  void clear() override { data_.reset(); }

  Q_INVOKABLE void setChannelPort(int channel, int port);
  Q_INVOKABLE void setSimulationDifferential(bool diff);
  Q_INVOKABLE void setPortOrderOddEven(bool odd_even);
  Q_INVOKABLE void setSource1Channel(int channel);
  Q_INVOKABLE void setSource2Channel(int channel);
  Q_INVOKABLE void setSource1Polarization(bool value);
  Q_INVOKABLE void setSource2Polarization(bool value);
  Q_INVOKABLE void setSource1Delay(double time_ns);
  Q_INVOKABLE void setSource2Delay(double time_ns);
  Q_INVOKABLE void setIdealTxLineLength(double time_s);
  Q_INVOKABLE void setTdrEnabled(bool value);
  Q_INVOKABLE void setTdtEnabledChannels(QList<int> channels);
  Q_INVOKABLE void setRiseTime(double time_ps);
  Q_INVOKABLE void setPeriod(double time_ns);
  Q_INVOKABLE void setTimeStep(double time_ps);
  Q_INVOKABLE void setAmplitude(double voltage_V);

 private:
  // Runs the edit on the record; without one the script sees "Condition data_ failed.".
  template <class Edit>
  void edit(Edit&& apply);

  QSharedPointer<Core::TdrTdtSettings> data_;
};
