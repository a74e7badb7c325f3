/*
 * Copies curves out of a calculated result into lists that scripts can use as arrays. Each getter
 * passes a small lambda to read, which does the checking and the conversion in one place.
 */
#include "plugins/script_tdr_tdt/script_tdr_tdt_result.h"

#include "libraries/support/errors.h"
#include "solver/public/script_call_guard.h"

template <class Read>
QList<double> ScriptTdrTdtResult::read(Read&& curve) {
  return ScriptCall::guardedCall<QList<double>>(context(), [&] {
    // Fails for a wrapper that was default-constructed or cleared; the guard turns this into a
    // script error.
    PELZO_HARD_ASSERT(data_);
    const QVector<double> values = curve(*data_);
    // Scripts get a copy, so changing the array leaves the result untouched.
    return QList<double>(values.begin(), values.end());
  });
}

QList<double> ScriptTdrTdtResult::getTime() {
  return read([](const Core::TdrTdtResult& r) { return r.time_; });
}

QList<double> ScriptTdrTdtResult::getTdr(int source_no) {
  return read([&](const Core::TdrTdtResult& r) { return r.getTdrSeData(source_no); });
}

QList<double> ScriptTdrTdtResult::getTdrImpedance(int source_no) {
  return read([&](const Core::TdrTdtResult& r) { return r.getTdrSeImpedance(source_no, false); });
}

QList<double> ScriptTdrTdtResult::getTdrReflection(int source_no) {
  return read([&](const Core::TdrTdtResult& r) { return r.getTdrSeReflection(source_no); });
}

QList<double> ScriptTdrTdtResult::getTdt(int channel) {
  return read([&](const Core::TdrTdtResult& r) { return r.getTdtData(channel); });
}
