/*
 * Collects wheel angles into whole zoom steps for the owning plot widget and re-emits plain
 * context-menu events as a signal.
 */
#include "plugin_tools/plot/curve_qwt_plot.h"

#include "plugin_tools/plot/elided_plot_title.h"
#include "plugin_tools/plot/plot_widget.h"

#include <QContextMenuEvent>
#include <QWheelEvent>

#include <qwt_text_label.h>

namespace {

constexpr int kWheelStep = 120;

}  // namespace

CurveQwtPlot::CurveQwtPlot(PlotWidget* owner, QWidget* parent) : QwtPlot(parent), owner_(owner) {
  // With the custom policy Qt would emit the signal itself and never call contextMenuEvent(),
  // where the modifiers are checked.
  setContextMenuPolicy(Qt::DefaultContextMenu);
  ElidedPlotTitle::install(titleLabel());
}

CurveQwtPlot::~CurveQwtPlot() = default;

void CurveQwtPlot::wheelEvent(QWheelEvent* event) {
  if (!owner_)
    return;
  wheel_delta_ += event->angleDelta().y();
  if (std::abs(wheel_delta_) >= kWheelStep) {
    // Carrying 50 and receiving 90 makes 140: one step, 20 kept. A sum of -300 gives -2 steps and
    // keeps -60.
    const int steps = wheel_delta_ / kWheelStep;  // truncates toward zero
    wheel_delta_ %= kWheelStep;                   // keeps the sign of the sum
    owner_->zoomPlot(steps, event->position().toPoint());
  }
  event->accept();
}

void CurveQwtPlot::contextMenuEvent(QContextMenuEvent* event) {
  if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
    return;
  emit customContextMenuRequested(event->pos());
  event->accept();
}
