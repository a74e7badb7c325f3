/*
 * Watches the tab bar through an event filter, because the bar and not the tab widget receives the
 * mouse and drag events on the tabs. Drag handling comes first; a double click then goes to the
 * renaming, and what neither takes reaches the bar as usual.
 */
#include "libraries/support_widgets/extended_tab_widget.h"

#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/tab_drag_activation_p.h"

#include <QMouseEvent>
#include <QTabBar>

ExtendedTabWidget::ExtendedTabWidget(QWidget* parent) : QTabWidget(parent) {
  tabBar()->setAcceptDrops(true);
  tabBar()->installEventFilter(this);
  tab_drag_activation::setUpTimer(tab_activator_timer_);
  connect(&tab_activator_timer_, &QTimer::timeout, this, &ExtendedTabWidget::onTabActivatorTimeout);
}

ExtendedTabWidget::~ExtendedTabWidget() = default;

bool ExtendedTabWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched != tabBar())
    return QTabWidget::eventFilter(watched, event);
  if (tab_drag_activation::handleDragEvent(event, tabBar(), hover_index_, tab_activator_timer_))
    return true;
  if (event->type() == QEvent::MouseButtonDblClick)
    return renameCurrentTab(event);
  return false;
}

bool ExtendedTabWidget::renameCurrentTab(QEvent* event) {
  // The cast relies on the caller having checked that the event is a double click.
  if (!tab_rename_enabled_ || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
    return false;
  // The first click of the double click has already made the clicked tab current.
  const int index = currentIndex();
  bool ok = false;
  const QString name = modalQuestions().getText(window(), tr("Rename Tab"), tr("New tab name:"),
                                                QLineEdit::Normal, tabText(index), &ok);
  // Cancelling leaves the title alone. An accepted text is used as it is, even if empty or
  // unchanged, and the signal comes after the title is set, so receivers already see the new one.
  if (ok) {
    setTabText(index, name);
    emit tabRenamed(index, name);
  }
  return true;
}

void ExtendedTabWidget::onTabActivatorTimeout() {
  tab_drag_activation::activateHoverTab(tabBar(), hover_index_);
}
