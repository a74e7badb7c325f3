/*
 * Derives a scroll area's minimum width from its content and renews it when the content's layout,
 * font or style changes. keepContentWidth marks the area, creates one guard as its child and
 * installs it as event filter; the guard's update then applies what neededWidth computes. The
 * filter only observes: events go on to their receivers.
 */
#include "libraries/support_widgets/content_width_guard.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVariant>

namespace {

const char kGuardedProperty[] = "content_width_guarded";

}  // namespace

ContentWidthGuard::ContentWidthGuard(QScrollArea* area) : QObject(area), area_(area) {}

void ContentWidthGuard::keepContentWidth(QScrollArea* area) {
  if (area == nullptr || area->property(kGuardedProperty).toBool())
    return;
  area->setProperty(kGuardedProperty, true);
  auto* guard = new ContentWidthGuard(area);
  area->installEventFilter(guard);
  if (area->widget() != nullptr)
    area->widget()->installEventFilter(guard);
  guard->update();
}

void ContentWidthGuard::keepPanelWidth(QWidget* panel) {
  if (panel == nullptr)
    return;
  if (auto* area = qobject_cast<QScrollArea*>(panel))
    keepContentWidth(area);
  // A scroll area nested deeper, such as one inside the content of a guarded area, is not reached.
  for (QScrollArea* area : panel->findChildren<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly))
    keepContentWidth(area);
}

int ContentWidthGuard::neededWidth(const QScrollArea* area) {
  const QWidget* content = area->widget();
  if (content == nullptr)
    return 0;
  // With a hint of 180, a minimum width of 200, a frame of 1 and a scroll bar of 16 the result is
  // 200 + 2 + 16 = 218. A widget without a usable hint reports -1, which its minimum width, at
  // least 0, replaces.
  int width = content->minimumSizeHint().width();
  if (content->minimumWidth() > width)
    width = content->minimumWidth();
  width += 2 * area->frameWidth();
  if (area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
    width += area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
  return width;
}

void ContentWidthGuard::update() {
  const int width = neededWidth(area_);
  // A width of 0 means there is no content, and the area then keeps its minimum. The minimum also
  // shrinks again when the content needs less.
  if (width > 0 && area_->minimumWidth() != width)
    area_->setMinimumWidth(width);
}

bool ContentWidthGuard::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::LayoutRequest:
    case QEvent::Show:
    case QEvent::Polish:
    case QEvent::FontChange:
    case QEvent::StyleChange:
      if (watched == area_->widget())
        update();
      break;
    case QEvent::ChildAdded:
      // A widget set later on the area: watch it too.
      if (watched == area_ && area_->widget() != nullptr) {
        area_->widget()->removeEventFilter(this);
        area_->widget()->installEventFilter(this);
        update();
      }
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}
