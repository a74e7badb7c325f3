/*
 * Turns the results of a two-trace or three-trace analysis into loss per inch for each pair of
 * traces, with a fitted curve. The pair number ties everything together: it is the index into the
 * result list and also selects the label and the two trace lengths. deltaL23LFittedPairs counts
 * the pairs, has deltaL23LPairLoss scale each one by its length difference, and then adds the fit.
 */
#include "plugins/common_deltal/delta_l_23l_pairs.h"

#include "core/delta_l/delta_l_fit.h"
#include "core/matrix_operations/matrix_components.h"
#include "libraries/support/errors.h"

#include <QCoreApplication>

#include <cmath>

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("DeltaL23LReport", text);
}

}  // namespace

// A list of three whose third entry is null counts as a two-trace analysis.
bool deltaL23LHasThreeResults(const DeltaLResultList& results) {
  return results.size() > 2 && results.at(2);
}

// An empty list gives 0 and a list without a third result gives 1, even if it has two entries.
int deltaL23LPairCount(const DeltaLResultList& results) {
  return deltaL23LHasThreeResults(results) ? results.size() : std::min(1, results.size());
}

QString deltaL23LPairLabel(int pair) {
  switch (pair) {
    case 0:
      return tr("L1-L2");
    case 1:
      return tr("L2-L3");
    case 2:
      return tr("L1-L3");
    default:
      return QString();
  }
}

void deltaL23LPairLengthsInches(int pair, const DeltaLTraceLengths& lengths, double& first,
                                double& second) {
  const LengthValue* a = nullptr;
  const LengthValue* b = nullptr;
  switch (pair) {
    case 0:
      a = &lengths.trace1;
      b = &lengths.trace2;
      break;
    case 1:
      a = &lengths.trace2;
      b = &lengths.trace3;
      break;
    case 2:
      a = &lengths.trace1;
      b = &lengths.trace3;
      break;
    default:
      // An unknown pair gets equal lengths of zero, which deltaL23LPairLoss then refuses.
      first = second = 0.0;
      return;
  }
  // Only the two lengths of this pair are checked, so L1-L2 works whatever the third length holds.
  first = Core::DeltaLCheckTraceLength(a->valueIn(LengthIn));
  second = Core::DeltaLCheckTraceLength(b->valueIn(LengthIn));
}

// Multiply by the factor: 2500 MHz * 1e-3 = 2.5 GHz. An unknown unit gives 0.0, which no known
// unit does.
double deltaLFactorToGhz(int unit) {
  switch (unit) {
    case FrequencyHz:
      return 1e-9;
    case FrequencyKHz:
      return 1e-6;
    case FrequencyMHz:
      return 1e-3;
    case FrequencyGHz:
      return 1.0;
    default:
      return 0.0;
  }
}

DeltaL23LPairLoss deltaL23LPairLoss(const Core::PortNetworkPtr& result, int pair,
                                    const DeltaLTraceLengths& lengths) {
  PELZO_HARD_ASSERT(result);
  DeltaL23LPairLoss loss;
  loss.pair = pair;
  loss.label = deltaL23LPairLabel(pair);
  double first = 0.0, second = 0.0;
  deltaL23LPairLengthsInches(pair, lengths, first, second);
  // The order of the traces does not matter: 2 in and 5 in give 3 in either way.
  const double length = std::abs(first - second);
  // Dividing by a zero length difference would turn the whole report into
  // NaN and infinity.
  if (length == 0.0)
    PELZO_THROW_RUNTIME_ERROR(tr("The traces of %1 have the same length.").arg(loss.label));
  const PelzoParameterMatrix& matrix = result->getMatrix();
  const std::vector<double> ghz = matrix.getFreqValues(FrequencyGHz);
  loss.ghz = QVector<double>(ghz.begin(), ghz.end());
  // The dB values come from element (0,0) of the same matrix as the frequencies, so both series
  // share their index.
  Core::DeltaLGetLossPerInch(
      loss.lossPerInch, Core::getMatrixComponentValues(matrix, 0, 0, Core::ComponentDb), length);
  return loss;
}

QVector<DeltaL23LPairLoss> deltaL23LFittedPairs(const DeltaLResultList& results,
                                                const DeltaLTraceLengths& lengths) {
  QVector<DeltaL23LPairLoss> pairs;
  const int count = deltaL23LPairCount(results);
  for (int k = 0; k < count; ++k) {
    // Each counted result must be present, as a null one fails the assertion in deltaL23LPairLoss.
    DeltaL23LPairLoss loss = deltaL23LPairLoss(results.at(k), k, lengths);
    Core::DeltaLGetFittedCurve(loss.ghz, loss.lossPerInch, loss.fitted);
    pairs.append(loss);
  }
  return pairs;
}
