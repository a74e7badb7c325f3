#pragma once
// The wheel over a scrolled page scrolls the page. Without this guard Qt hands every wheel turn
// to the widget under the pointer: scrolling a tall settings page changes whichever combo box or
// spin box passes under it, unnoticed, and a plot zooms where the user meant to scroll.
//
// One guard serves the whole application (an event filter on it):
// - combo boxes and spin boxes get Qt::StrongFocus instead of Qt::WheelFocus, so the wheel no
//   longer gives them the keyboard focus;
// - inside a scroll area they take the wheel only while they have the focus (a click or the Tab
//   key gives it); otherwise the wheel goes on to the scroll area;
// - a widget marked with requireFocusForWheel (a plot) passes the wheel on likewise without the
//   focus, but only while one of its scroll areas can scroll that way: a page that fits keeps
//   its plot's wheel zoom.

#include <QObject>

class QWidget;

class WheelFocusGuard : public QObject {
  Q_OBJECT

 public:
  // The application's guard, installed on the application at the first call; later calls
  // return the same guard. Install it before the first window is shown: widgets polished
  // earlier keep their focus policy.
  static WheelFocusGuard* install();

  // Marks a widget that uses the wheel for itself (a plot) and gives it and its children
  // Qt::StrongFocus where they had Qt::WheelFocus. Works whether or not the guard is installed.
  static void requireFocusForWheel(QWidget* widget);

  // Whether the guard would keep a wheel turn of angle `delta` away from `widget` and pass it
  // to the page: the widget is guarded, inside a scroll area and has no focus.
  static bool passesWheelOn(const QWidget* widget, const QPoint& delta);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  WheelFocusGuard();
};
