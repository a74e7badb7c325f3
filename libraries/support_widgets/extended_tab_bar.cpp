/*
 * Passes the drag events to the shared tab activation code, along with the hover index and the
 * timer that all three handlers share. When the timer fires, the tab at the hover index is
 * activated.
 */
#include "libraries/support_widgets/extended_tab_bar.h"

#include "libraries/support_widgets/tab_drag_activation_p.h"

ExtendedTabBar::ExtendedTabBar(QWidget* parent) : QTabBar(parent) {
  // Qt delivers drag events only to widgets that accept drops; without this the handlers would not
  // run.
  setAcceptDrops(true);
  tab_drag_activation::setUpTimer(tab_activator_timer_);
  connect(&tab_activator_timer_, &QTimer::timeout, this, &ExtendedTabBar::onTabActivatorTimeout);
}

ExtendedTabBar::~ExtendedTabBar() = default;

void ExtendedTabBar::dragEnterEvent(QDragEnterEvent* event) {
  tab_drag_activation::handleDragEvent(event, this, hover_index_, tab_activator_timer_);
}

void ExtendedTabBar::dragMoveEvent(QDragMoveEvent* event) {
  tab_drag_activation::handleDragEvent(event, this, hover_index_, tab_activator_timer_);
}

void ExtendedTabBar::dragLeaveEvent(QDragLeaveEvent* event) {
  tab_drag_activation::handleDragEvent(event, this, hover_index_, tab_activator_timer_);
}

void ExtendedTabBar::onTabActivatorTimeout() {
  tab_drag_activation::activateHoverTab(this, hover_index_);
}
