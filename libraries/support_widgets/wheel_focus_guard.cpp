#include "libraries/support_widgets/wheel_focus_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>

namespace {

const char kNeedsFocusProperty[] = "orim_wheel_needs_focus";

bool isValueWidget(const QObject* object) {
  return qobject_cast<const QComboBox*>(object) != nullptr ||
         qobject_cast<const QAbstractSpinBox*>(object) != nullptr;
}

// Qt gives the focus to a widget with Qt::WheelFocus before the wheel event reaches any filter,
// so a guarded widget would always count as focused. The line edit inside a spin box or an
// editable combo box counts with its box.
void demoteWheelFocus(QWidget* widget) {
  if (widget->focusPolicy() == Qt::WheelFocus)
    widget->setFocusPolicy(Qt::StrongFocus);
}

bool hasFocusWithin(const QWidget* widget) {
  // The window's own focus widget: a window that is not active keeps it as well.
  const QWidget* focus = widget->window()->focusWidget();
  return focus != nullptr && (focus == widget || widget->isAncestorOf(focus));
}

// QAbstractScrollArea turns a mostly horizontal turn into horizontal scrolling.
bool canScroll(const QAbstractScrollArea* area, const QPoint& delta) {
  const QScrollBar* bar = std::abs(delta.x()) > std::abs(delta.y()) ? area->horizontalScrollBar()
                                                                    : area->verticalScrollBar();
  return bar != nullptr && bar->maximum() > bar->minimum();
}

}  // namespace

WheelFocusGuard::WheelFocusGuard() = default;

WheelFocusGuard* WheelFocusGuard::install() {
  static QPointer<WheelFocusGuard> guard;
  if (guard.isNull() && qApp != nullptr) {
    guard = new WheelFocusGuard();
    guard->setParent(qApp);
    qApp->installEventFilter(guard);
  }
  return guard;
}

void WheelFocusGuard::requireFocusForWheel(QWidget* widget) {
  if (widget == nullptr)
    return;
  widget->setProperty(kNeedsFocusProperty, true);
  demoteWheelFocus(widget);
  for (QWidget* child : widget->findChildren<QWidget*>()) demoteWheelFocus(child);
}

bool WheelFocusGuard::passesWheelOn(const QWidget* widget, const QPoint& delta) {
  if (widget == nullptr)
    return false;
  const bool value_widget = isValueWidget(widget);
  if (!value_widget && !widget->property(kNeedsFocusProperty).toBool())
    return false;
  if (hasFocusWithin(widget))
    return false;
  for (const QWidget* parent = widget->parentWidget(); parent != nullptr;
       parent = parent->parentWidget()) {
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(parent)) {
      // A value changed by a stray turn goes unnoticed, scroll or not; a plot whose page
      // cannot scroll that way has no better use for the wheel than its zoom.
      if (value_widget || canScroll(area, delta))
        return true;
    }
    if (parent->isWindow())
      break;
  }
  return false;
}

bool WheelFocusGuard::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Polish:
      if (watched->isWidgetType() && (isValueWidget(watched) || isValueWidget(watched->parent())))
        demoteWheelFocus(static_cast<QWidget*>(watched));
      break;
    case QEvent::Wheel:
      if (watched->isWidgetType() &&
          passesWheelOn(static_cast<QWidget*>(watched),
                        static_cast<QWheelEvent*>(event)->angleDelta())) {
        // Filtered and not accepted: Qt offers the turn to the parents, up to the scroll area.
        event->ignore();
        return true;
      }
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}
