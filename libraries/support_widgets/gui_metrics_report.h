#pragma once
// The GUI metrics section of the workbench's start-up report: pixel ratio, DPI and resolution
// of the primary screen, the scaling factors, the application font and the style's icon
// sizes. Every line begins with a line break.

#include <QString>

QString getGuiMetricsReport();
