#pragma once
// The controls both material pages fill and read alike: number fields, the port-order and
// copper-conductivity combos, and the element picker of the model comparison.

#include "core/port_network/port_network.h"

#include <QString>
#include <QStringList>

class PortNetworkMatrixWidget;
class QComboBox;
class QLineEdit;

// Text that does not read as a number (C locale) counts as 0.
double materialFieldNumber(const QString& text);

// Selects the entry whose data is `data`; nothing changes when there is none.
void selectMaterialComboData(QComboBox* combo, int data);

// The two port orders, odd/even first, each with its PortOrderType code as data.
void addMaterialPortOrderItems(QComboBox* combo);

// The conductivity presets, room temperature (4.7e7 S/m) and ideal copper (5.8e7 S/m), each
// with its number text as data, then "Custom" with empty data; the typed text must read as a
// number from 0 up.
void setUpCopperConductivityCombo(QComboBox* combo);
// A picked entry puts its data in the edit text ("Custom" empties it).
void applyCopperConductivityPreset(QComboBox* combo, int index);
// A conductivity as the combo shows it: two decimals in exponent form ("4.70e+07").
QString copperConductivityText(double conductivity);

// The picker offers the rough model's elements on a magnitude and a phase tab with the
// magnitude of element (1, 0) checked, or nothing without a model. Its buttonsToggled signal
// stays quiet meanwhile: the caller draws once afterwards.
void showModelElementsInPicker(PortNetworkMatrixWidget* picker, const PortNetworkPtr& rough_model);

// Marks a result field whose value a warning of the run concerns: a warning sign inside the
// field, and the warning as its tool tip, so that the warning stands where the value does; an
// empty warning takes the mark away.
void markMaterialResultField(QLineEdit* edit, const QString& warning);

// The warnings among those a run gave that concern the Df field (the Df search left at its start
// value, a Df below what the band resolves, a through path that gains), one a line, or empty.
QString materialDfFieldWarning(const QStringList& run_warnings);

// Says the warnings that concern the result fields again, the empty ones left out, where a run
// ends: the model runs after the Dk/Df step print far more than it does.
void repeatMaterialResultWarnings(const QStringList& field_warnings);
