/*
 * Writes values from a script into the wrapped settings record. Each setter passes a lambda to
 * edit, which checks that a record is present and reports failures as script errors. The setters
 * do not judge the values themselves.
 */
#include "plugins/script_tdr_tdt/script_tdr_tdt_settings.h"

#include "libraries/support/errors.h"
#include "solver/public/script_call_guard.h"

template <class Edit>
void ScriptTdrTdtSettings::edit(Edit&& apply) {
  ScriptCall::guardedVoidCall(context(), [&] {
    // The check comes before the record is dereferenced, since data_ is empty after clear() or
    // default construction.
    PELZO_HARD_ASSERT(data_);
    apply(*data_);
  });
}

void ScriptTdrTdtSettings::setChannelPort(int channel, int port) {
  edit([&](Core::TdrTdtSettings& s) { s.channel_ports_[channel] = port; });
}

void ScriptTdrTdtSettings::setSimulationDifferential(bool diff) {
  // The record keeps a number: 1 for differential, 0 for single-ended.
  edit([&](Core::TdrTdtSettings& s) { s.simulation_type_ = diff ? 1 : 0; });
}

void ScriptTdrTdtSettings::setPortOrderOddEven(bool odd_even) {
  // The mapping runs the other way round than for the simulation type: true, odd/even order, is
  // stored as 0 and false as 1.
  edit([&](Core::TdrTdtSettings& s) { s.port_order_ = odd_even ? 0 : 1; });
}

void ScriptTdrTdtSettings::setSource1Channel(int channel) {
  edit([&](Core::TdrTdtSettings& s) { s.source1_channel_ = channel; });
}

void ScriptTdrTdtSettings::setSource2Channel(int channel) {
  edit([&](Core::TdrTdtSettings& s) { s.source2_channel_ = channel; });
}

void ScriptTdrTdtSettings::setSource1Polarization(bool value) {
  edit([&](Core::TdrTdtSettings& s) { s.source1_polarization_ = value; });
}

void ScriptTdrTdtSettings::setSource2Polarization(bool value) {
  edit([&](Core::TdrTdtSettings& s) { s.source2_polarization_ = value; });
}

void ScriptTdrTdtSettings::setSource1Delay(double time_ns) {
  // The number is stored unconverted next to its unit, so 0.5 becomes {0.5, TimeNs}.
  edit([&](Core::TdrTdtSettings& s) { s.source1_delay_ = {time_ns, TimeNs}; });
}

void ScriptTdrTdtSettings::setSource2Delay(double time_ns) {
  edit([&](Core::TdrTdtSettings& s) { s.source2_delay_ = {time_ns, TimeNs}; });
}

void ScriptTdrTdtSettings::setIdealTxLineLength(double time_s) {
  // Takes seconds, unlike the delays: a length of 1 ns is passed as 1e-9.
  edit([&](Core::TdrTdtSettings& s) { s.ideal_tx_line_length_ = {time_s, TimeS}; });
}

void ScriptTdrTdtSettings::setTdrEnabled(bool value) {
  edit([&](Core::TdrTdtSettings& s) { s.tdr_enabled_ = value; });
}

void ScriptTdrTdtSettings::setTdtEnabledChannels(QList<int> channels) {
  edit([&](Core::TdrTdtSettings& s) {
    // Replaces the whole list instead of adding to it, so an empty list leaves no channel enabled.
    s.tdt_enabled_channels_ = QVector<qint32>(channels.begin(), channels.end());
  });
}

void ScriptTdrTdtSettings::setRiseTime(double time_ps) {
  // Rise time and time step are in picoseconds while the period is in nanoseconds: a rise time of
  // 35 ps is passed as 35, a period of 10 ns as 10.
  edit([&](Core::TdrTdtSettings& s) { s.rise_time_ = {time_ps, TimePs}; });
}

void ScriptTdrTdtSettings::setPeriod(double time_ns) {
  edit([&](Core::TdrTdtSettings& s) { s.period_ = {time_ns, TimeNs}; });
}

void ScriptTdrTdtSettings::setTimeStep(double time_ps) {
  edit([&](Core::TdrTdtSettings& s) { s.time_step_ = {time_ps, TimePs}; });
}

void ScriptTdrTdtSettings::setAmplitude(double voltage_V) {
  edit([&](Core::TdrTdtSettings& s) { s.amplitude_ = {voltage_V, 2}; });
}
