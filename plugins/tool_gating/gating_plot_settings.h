#pragma once
// What the Gating tool's time and frequency plots show, as chosen in the tool's dock panel.

#include <QMetaType>

struct GatingPlotSettings {
  // Quantity of the time plot: 0 impedance, 1 voltage, 2 voltage and impedance.
  enum Units : int { Impedance = 0, Voltage = 1, VoltageAndImpedance = 2 };

  int units = Voltage;
  bool show_gated = true;
  bool show_original = true;
  // All gate intervals in the time plot, or only the selected gate's.
  bool show_all_intervals = true;
};

Q_DECLARE_METATYPE(GatingPlotSettings)
