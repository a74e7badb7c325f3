#pragma once
// The trace pairs of a 2L or 3L result list and the loss per inch of each.
//
// A result list holds the de-embedded networks of the pairs in this order:
// 0 "L1-L2" (traces 1 and 2), 1 "L2-L3" (traces 2 and 3), 2 "L1-L3" (traces
// 1 and 3). It counts as 3L when it has more than two entries and the third
// is set; otherwise only its first entry is read.

#include "core/port_network/port_network.h"
#include "libraries/support/units.h"

#include <QList>
#include <QString>
#include <QVector>

using DeltaLResultList = QList<Core::PortNetworkPtr>;

struct DeltaLTraceLengths {
  LengthValue trace1, trace2, trace3;
};

bool deltaL23LHasThreeResults(const DeltaLResultList& results);
// The number of pairs the builders read: up to all entries for 3L, else at
// most the first.
int deltaL23LPairCount(const DeltaLResultList& results);
// "L1-L2", "L2-L3", "L1-L3"; empty for any other index.
QString deltaL23LPairLabel(int pair);
// The first and second trace's lengths of a pair in inches (0 and 0 beyond
// the third pair). Refuses a length that is not finite and above zero.
void deltaL23LPairLengthsInches(int pair, const DeltaLTraceLengths& lengths, double& first,
                                double& second);
// Factor from a frequency unit to GHz; 0 for a code outside 0 to 3.
double deltaLFactorToGhz(int unit);

// The loss per inch of one pair and, once fitted, its smoothed curve.
struct DeltaL23LPairLoss {
  int pair = 0;
  QString label;
  QVector<double> ghz;
  QVector<double> lossPerInch;
  QVector<double> fitted;  // empty until fitted (or when the fit refused)
};

// The pair's loss per inch from `result` (element (1,1) in dB over the length
// difference). Refuses a pair whose traces have the same length.
DeltaL23LPairLoss deltaL23LPairLoss(const Core::PortNetworkPtr& result, int pair,
                                    const DeltaLTraceLengths& lengths);
// Every pair the builders read, each fitted once (the fit's errors pass).
QVector<DeltaL23LPairLoss> deltaL23LFittedPairs(const DeltaLResultList& results,
                                                const DeltaLTraceLengths& lengths);
