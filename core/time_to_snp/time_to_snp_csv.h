#pragma once
// The waveform CSV file: one sample per line, no header, three numeric columns (time in
// seconds, TDR and TDT in volts) separated by commas or semicolons. An empty or missing field
// is NaN.

#include <QString>

namespace Core {

class TimeToSnpSettings;

// Replaces the samples of `settings` with the file's, the stop frequency with the Nyquist
// frequency of the first sample interval (MHz) and the stop time with the last time (ns).
// Returns "" on success, else the text for the user; a failure leaves `settings` unchanged.
QString timeToSnpLoadInputCsv(TimeToSnpSettings& settings, const QString& file_name);

}  // namespace Core
