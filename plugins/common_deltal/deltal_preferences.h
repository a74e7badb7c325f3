#pragma once
// The report frequencies of every Delta-L tool: one process-wide setting,
// "deltal/freq_points_ghz", frequencies in GHz joined by ";" in ascending
// order with two decimals ("4.00;8.00;12.89;16.00;28.00").

#include <QString>
#include <vector>

extern const char kDeltaLFreqPointsKey[];

// 4, 8, 12.89, 16 and 28 GHz.
std::vector<double> deltaLDefaultFreqPointsGhz();
// The stored points in stored order, leaving out empty parts, parts that are
// not numbers and zeros; the defaults when nothing usable is stored. Never
// empty.
std::vector<double> deltaLReadFreqPointsGhz();
// Stores the points sorted ascending with two decimals each.
void deltaLWriteFreqPointsGhz(std::vector<double> points_ghz);
