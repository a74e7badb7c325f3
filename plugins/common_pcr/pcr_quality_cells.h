#pragma once
// How the tools that run the PCR check show one quality estimate: the estimate in millivolts,
// its text, and a table cell in the level's colour, name and tool tip.

#include "libraries/support/units.h"

#include <QString>

class QStandardItem;

// The estimate in millivolts; 0 for a unit other than uV, mV and V.
double pcrVoltageInMillivolts(const VoltageValue& estimate);
// An estimate in millivolts with three decimals ("2.345 mV").
QString pcrVoltageText(const VoltageValue& estimate);
// Colours and labels one quality cell for the level; the tool tip names the estimate, or, for
// a result that is no verdict, the reason (`unrated_reason`, in the user's words).
void setQualityEstimationCellStyles(QStandardItem* item, int level, const VoltageValue& estimate,
                                    const QString& unrated_reason = QString());
// The text a result that is no verdict shows in place of its level: "not rated: <reason>".
QString pcrUnratedText(const QString& unrated_reason);
