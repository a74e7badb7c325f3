#pragma once
// What the Delta-L script functions that paint need: the widget application,
// and a plot saved as an image of a given pixel size.

#include <QString>

class PlotWidget;

// Refuses (ELogicError) in a solver without the widget application (-g):
// plots and documents paint text, and there are no fonts to paint with.
void deltaLRequireWidgetApplication();

// The plot's image at width x height pixels of `dpi` dots per inch in
// `file` (format by its suffix), its folder made when missing; whether the
// file exists afterwards. On failure `error` (when given) says which file and why.
bool deltaLSavePlotImage(PlotWidget& plot, const QString& file, int width, int height, int dpi,
                         QString* error = nullptr);

// The same; a failure throws ERuntimeError "Cannot save the image to "<file>": <reason>".
void deltaLSavePlotImageOrThrow(PlotWidget& plot, const QString& file, int width, int height,
                                int dpi);
