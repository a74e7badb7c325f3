/*
 * Derives a scroll area's size hints from the grid it holds, capped in units of the font height,
 * and renews them through eventFilter() when the grid's layout changes.
 */
#include "plugin_tools/matrix_page_scroll_area.h"

#include <QEvent>
#include <QLayout>
#include <QStyle>

QSize MatrixPageScrollArea::sizeHint() const {
  // QScrollArea keeps the hint of the first grid it saw (an empty one, as a rule).
  if (widget() == nullptr)
    return QScrollArea::sizeHint();
  const int frame = 2 * frameWidth();
  const int line = fontMetrics().height();
  return (widget()->sizeHint() + QSize(frame, frame)).boundedTo(QSize(36 * line, 12 * line));
}

QSize MatrixPageScrollArea::minimumSizeHint() const {
  if (!keep_small_grids_whole_ || widget() == nullptr)
    return QScrollArea::minimumSizeHint();
  const int frame = 2 * frameWidth();
  const int line = fontMetrics().height();
  // With a line of 16, no frame and a bar of 15, a 400 x 300 grid is cut to 192 x 128 and grows to
  // 207 x 143 for the two bars.
  const QSize whole = widget()->minimumSizeHint() + QSize(frame, frame);
  QSize shown = whole.boundedTo(QSize(12 * line, 8 * line));
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  if (shown.width() < whole.width())
    shown.rheight() += bar;
  if (shown.height() < whole.height())
    shown.rwidth() += bar;
  return shown.expandedTo(QScrollArea::minimumSizeHint());
}

MatrixPageScrollArea* MatrixPageScrollArea::scrollInPlace(QWidget* page) {
  QWidget* parent = page != nullptr ? page->parentWidget() : nullptr;
  QLayout* layout = parent != nullptr ? parent->layout() : nullptr;
  // indexOf() sees only the layout's direct items, so a page in a nested layout also gives null.
  if (layout == nullptr || layout->indexOf(page) < 0)
    return nullptr;
  auto* area = new MatrixPageScrollArea(parent);
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  // The swap must come before setWidget(), which reparents the page and so takes it out of the
  // layout. replaceWidget() hands over the old layout item, hence the delete.
  delete layout->replaceWidget(page, area);
  area->setWidget(page);
  // The page keeps the look of what held it, not the scroll area's own background.
  page->setAutoFillBackground(false);
  area->viewport()->setAutoFillBackground(false);
  return area;
}

bool MatrixPageScrollArea::eventFilter(QObject* watched, QEvent* event) {
  // QScrollArea::setWidget() installs the area as event filter on its widget, which brings these
  // events here.
  if (watched == widget() && event->type() == QEvent::LayoutRequest)
    updateGeometry();
  return QScrollArea::eventFilter(watched, event);
}
