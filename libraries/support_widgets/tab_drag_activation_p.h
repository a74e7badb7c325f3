#pragma once
// The drag rules shared by ExtendedTabWidget (through its filter on its tab bar) and
// ExtendedTabBar (through its own drag events): a tab comes forward once the pointer has
// rested on it for the activation delay during a drag; moving to another tab restarts the
// wait and leaving the bar cancels it. Nothing can be dropped on the bar itself.

#include <QDragMoveEvent>
#include <QEvent>
#include <QTabBar>
#include <QTimer>

namespace tab_drag_activation {

constexpr int kActivationDelayMs = 400;

inline void setUpTimer(QTimer& timer) {
  timer.setSingleShot(true);
  timer.setInterval(kActivationDelayMs);
}

// Handles a drag event over the bar; returns whether the event was one (and so consumed).
inline bool handleDragEvent(QEvent* event, const QTabBar* bar, int& hover_index, QTimer& timer) {
  switch (event->type()) {
    case QEvent::DragEnter:
      event->accept();  // so that move events follow
      return true;
    case QEvent::DragMove: {
      auto* move = static_cast<QDragMoveEvent*>(event);
      const int index = bar->tabAt(move->pos());
      if (index != hover_index) {
        hover_index = index;
        if (index == -1)
          timer.stop();
        else
          timer.start();
      }
      move->ignore();
      return true;
    }
    case QEvent::DragLeave:
      timer.stop();
      hover_index = -1;
      return true;
    default:
      return false;
  }
}

inline void activateHoverTab(QTabBar* bar, int hover_index) {
  if (hover_index != -1)
    bar->setCurrentIndex(hover_index);
}

}  // namespace tab_drag_activation
