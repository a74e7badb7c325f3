#include "plugin_tools/plot/curve_qwt_plot_curve.h"

CurveQwtPlotCurve::CurveQwtPlotCurve(const QString& title) : QwtPlotCurve(title) {}

CurveQwtPlotCurve::~CurveQwtPlotCurve() = default;
