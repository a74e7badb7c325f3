#pragma once
// How the tools that run the PCR check show its results: an estimate in millivolts and its
// text, the words of one check over its elements, a table cell in the level's colour, name and
// tool tip, and the words of a check result that did not arrive.

#include "core/pcr/pcr.h"
#include "core/port_network/port_network.h"
#include "libraries/support/units.h"

#include <QString>

class QStandardItem;

// The estimate in millivolts; 0 for a unit other than uV, mV and V.
double pcrVoltageInMillivolts(const VoltageValue& estimate);
// An estimate in millivolts with three decimals ("2.345 mV").
QString pcrVoltageText(const VoltageValue& estimate);
// Colours and labels one quality cell for the level, with the tool tip "Quality estimation:"
// and the level's name and estimate (the name alone for undetermined).
void setQualityEstimationCellStyles(QStandardItem* item, int level, const VoltageValue& estimate);
// The quality cell of one check: its level's colour and name, and as tool tip "Quality
// estimation:" and pcrCheckQualityText. Without a result (`result` null) the cell is
// undetermined; `failure`, when given, is the sentence that says why the result did not arrive
// and follows in the tool tip.
void setCheckQualityCellStyles(QStandardItem* item, const PortNetworkPtr& names,
                               const Core::PcrCommonInfo* result,
                               const Core::PcrQualityRanges& ranges,
                               const QString& failure = QString());
// The text an element that is no verdict shows in place of its level: "not rated: <reason>".
QString pcrUnratedText(const QString& unrated_reason);
// The name of element (row, column) in the network's own matrix ("S21", "SDD11"); empty
// without a network.
QString pcrComponentName(const PortNetworkPtr& pn, int row, int column);
// Which elements of a check are not rated, and why: "not rated: <reason>" when every element
// has that one reason, else "not rated " and each reason after the names of the elements it
// concerns ("not rated S11, S22: <reason>; S12: <reason>"); an element without pulse responses
// is named as such. Empty when every element is rated. `names` names the elements; a verdict
// is judged at the given limits.
QString pcrUnratedElementsText(const PortNetworkPtr& names, const Core::PcrCommonInfo& result,
                               const Core::PcrQualityRanges& ranges);
// A check's quality as its views show it, from its level (PcrCommonInfo::getQualityLevel):
//   every element rated:           "Good (2.266 mV)"
//   Poor beside unrated elements:  "Poor (26.001 mV); not rated S11, S22: <reason>"
//   undetermined by unrated ones:  "Undetermined: not rated S13, S24: <reason>; the rated
//                                  elements are Good (2.266 mV)" (the last part only when an
//                                  element is rated)
//   no element:                    "Undetermined"
QString pcrCheckQualityText(const PortNetworkPtr& names, const Core::PcrCommonInfo& result,
                            const Core::PcrQualityRanges& ranges);

// Why a check result that arrived does not read, naming its network, as a clause for
// pcrCheckFailedText.
QString pcrDamagedResultReason(const QString& network_name);
// The output pane's sentence for check results that did not arrive: "PCR check failed:
// <reason>.".
QString pcrCheckFailedText(const QString& reason);
