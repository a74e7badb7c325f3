#pragma once
// A wheel turn as the window system delivers it: to the deepest widget under the point and
// marked spontaneous, so that Qt moves the focus by focus policy and offers a turn that the
// widget does not take to its parents, as it does for a real mouse.

#include <QtTest/qtestspontaneevent.h>
#include <QApplication>
#include <QPoint>
#include <QWheelEvent>
#include <QWidget>

namespace orim_test {

// One notch (120) towards the user by default, which scrolls a page down. Returns whether
// some widget took the turn.
inline bool turnWheel(QWidget* widget, QPoint pos = QPoint(-1, -1), int delta = -120) {
  if (pos == QPoint(-1, -1))
    pos = widget->rect().center();
  QWidget* window = widget->window();
  const QPoint in_window = widget->mapTo(window, pos);
  QWidget* target = window->childAt(in_window);
  if (target == nullptr)
    target = window;
  const QPoint local = target->mapFrom(window, in_window);
  QWheelEvent event(QPointF(local), QPointF(target->mapToGlobal(local)), QPoint(), QPoint(0, delta),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QSpontaneKeyEvent::setSpontaneous(&event);
  qApp->notify(target, &event);
  return event.isAccepted();
}

}  // namespace orim_test
