/*
 * Empties a plot grid, and lets one plot fill it by hiding the other widgets in the layout. When
 * the others are shown again, the view scrolls back to the plot that had been enlarged.
 */
#include "plugin_tools/plot/plot_grid.h"

#include "libraries/support_widgets/sized_frame.h"
#include "plugin_tools/plot/plot_widget.h"

#include <QGridLayout>
#include <QLayoutItem>
#include <QScrollArea>
#include <QTimer>

void clearPlotGrid(QGridLayout* layout) {
  while (layout->count() > 0) {
    // The remaining items move down after each removal, so index 0 is always the next one.
    QLayoutItem* item = layout->takeAt(0);
    // Deleting a layout item does not delete its widget, which would stay visible at its old place
    // if not hidden.
    if (item->widget())
      item->widget()->hide();
    delete item;
  }
}

PlotGridMaximizer::PlotGridMaximizer(QObject* parent) : QObject(parent) {}

void PlotGridMaximizer::addMaximizeButtons(const QVector<QSharedPointer<PlotWidget>>& plots,
                                           QGridLayout* layout) {
  layout_ = layout;
  for (const QSharedPointer<PlotWidget>& plot : plots) {
    plot->createMaximizeButton();
    PlotWidget* toggled = plot.data();
    connect(toggled, &PlotWidget::maximizeToggled, this,
            [this, toggled](bool maximize) { onMaximizeToggled(toggled, maximize); });
  }
}

void PlotGridMaximizer::onMaximizeToggled(PlotWidget* plot, bool maximize) {
  if (!layout_)
    return;
  QWidget* own = plot->getWidget();
  for (int i = 0; i < layout_->count(); ++i) {
    QWidget* widget = layout_->itemAt(i)->widget();
    if (widget && widget != own)
      widget->setVisible(!maximize);
  }
  if (!maximize) {
    restored_plot_ = own;
    // Run from the event loop, after this handler returns, so the layout can place the reappearing
    // widgets before positions are used.
    QTimer::singleShot(0, this, &PlotGridMaximizer::scrollToRestoredPlot);
  }
}

void PlotGridMaximizer::scrollToRestoredPlot() {
  if (!restored_plot_ || !restored_plot_->parentWidget())
    return;
  for (QWidget* ancestor = restored_plot_->parentWidget()->parentWidget(); ancestor;
       ancestor = ancestor->parentWidget()) {
    // The walk does not stop at the first scroll area, so nested ones each bring the plot into
    // view, with a 50 pixel margin.
    if (auto* area = qobject_cast<QScrollArea*>(ancestor))
      area->ensureWidgetVisible(restored_plot_, 50, 50);
  }
}
