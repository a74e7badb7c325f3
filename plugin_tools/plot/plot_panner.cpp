/*
 * Wraps the base class's canvas move so that, with an equal aspect ratio, the rescaler is off
 * during the shift and resumes from refreshed interval hints.
 */
#include "plugin_tools/plot/plot_panner.h"

#include "plugin_tools/plot/curve_qwt_plot.h"
#include "plugin_tools/plot/plot_widget.h"

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_rescaler.h>

PlotPanner::PlotPanner(PlotWidget* owner)
    : QwtPlotPanner(owner->getQwtPlot()->canvas()), owner_(owner) {}

PlotPanner::~PlotPanner() = default;

void PlotPanner::moveCanvas(int dx, int dy) {
  QwtPlotRescaler* rescaler = owner_->isEqualAspectRatio() ? owner_->getRescaler() : nullptr;
  if (rescaler != nullptr)
    rescaler->setEnabled(false);
  QwtPlotPanner::moveCanvas(dx, dy);
  if (rescaler != nullptr) {
    // Hints first: the rescaler must resume from the panned ranges.
    owner_->updateRescalerIntervalHints();
    rescaler->setEnabled(true);
  }
}
