#pragma once
// The marker that stands for one notable point of a plot (a component with a single point, a
// figure read at one frequency): a star at the point with a text above it on a white, partly
// transparent label.

class MarkerPlotItem;
class PlotWidget;
class QPointF;
class QString;

// Adds the marker on the plot's y axis. The star has the plot's default curve symbol size and
// an outline in the colour text (colorFromRgbaString: an empty text, as automatic curve
// colours leave it, draws black); the label has the plot's font.
MarkerPlotItem* addPointMarker(PlotWidget& plot, const QString& text, const QPointF& point,
                               int y_axis, const QString& outline_color);
