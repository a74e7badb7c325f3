#pragma once
// How the tools that run the PCR check show one quality estimate: the estimate in millivolts,
// its text, and a table cell in the level's colour, name and tool tip.

#include "core/port_network/port_network.h"
#include "libraries/support/units.h"

#include <QString>

class QStandardItem;

namespace Core {
class PcrCommonInfo;
}

// The estimate in millivolts; 0 for a unit other than uV, mV and V.
double pcrVoltageInMillivolts(const VoltageValue& estimate);
// An estimate in millivolts with three decimals ("2.345 mV").
QString pcrVoltageText(const VoltageValue& estimate);
// Colours and labels one quality cell for the level; the tool tip names the estimate and, for
// a result with elements that are no verdict, the reason (`unrated_reason`, in the user's
// words, as pcrCheckQualityText words it).
void setQualityEstimationCellStyles(QStandardItem* item, int level, const VoltageValue& estimate,
                                    const QString& unrated_reason = QString());
// The text a result that is no verdict shows in place of its level: "not rated: <reason>".
QString pcrUnratedText(const QString& unrated_reason);
// The name of element (row, column) in the network's own matrix ("S21", "SDD11"); empty
// without a network.
QString pcrComponentName(const PortNetworkPtr& pn, int row, int column);
// Which elements of a check carry a reason against a verdict, and why: the reason alone when
// every element of the check has that one reason, else each reason after the names of the
// elements it concerns ("S11, S22: <reason>", several reasons joined by "; "); empty when no
// element carries one. `pn` names the elements.
QString pcrUnratedElementsText(const PortNetworkPtr& pn, const Core::PcrCommonInfo& result);
// A check's quality as its views show it: "Poor (26.500 mV)"; with elements that are not rated
// (`unrated`, as pcrUnratedElementsText gives it) their text follows, "Poor (26.500 mV); not
// rated: S11: <reason>", or stands alone when no element is rated (level undetermined).
QString pcrCheckQualityText(int level, const VoltageValue& worst, const QString& unrated);
