/*
 * Keeps one dock window per tool type and swaps the input panels of that type's instances through
 * it. The constructor builds the dock around a frame and hands it to the main window; activate()
 * then puts a panel into the frame's layout and deactivate() takes it out. Both compare the other
 * tool's type with their own to decide whether the dock itself is shown or hidden.
 */
#include "plugin_tools/shared_tool_dock.h"

#include "ide/public/ide_window_interface.h"
#include "libraries/support_widgets/content_width_guard.h"
#include "libraries/support_widgets/gui_scaling.h"

#include <QDockWidget>
#include <QFrame>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Set as a dynamic property on the dock, so the mark lives as long as the dock and not as long as
// this record.
const char kAlreadyShown[] = "already_shown";

// A tool that is already gone counts as another type, so the dock is then shown or hidden as for a
// foreign tool.
bool isOfType(const ToolBaseWeakPtr& tool, const QString& type) {
  const ToolBasePtr strong = tool.toStrongRef();
  return strong && strong->getId() == type;
}

}  // namespace

SharedToolDock::SharedToolDock(IdeWindowInterface* window, const QString& title,
                               const QString& object_name, int first_height)
    : first_height_(first_height) {
  dock_ = new QDockWidget(title);
  dock_->setObjectName(object_name);
  dock_->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  frame_ = new QFrame();
  frame_->setFrameShape(QFrame::StyledPanel);
  auto* layout = new QVBoxLayout(frame_);
  layout->setContentsMargins(0, 0, 0, 0);
  dock_->setWidget(frame_);

  QScreen* screen = nullptr;
  if (window) {
    // The window handle is null until the native window exists; the primary screen then decides,
    // and without any screen height 0 picks the right side.
    const QPointer<QMainWindow> main = window->getWindowPointer();
    if (main && main->windowHandle())
      screen = main->windowHandle()->screen();
  }
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  if (window)
    window->addPluginDockWidget(areaForScreenHeight(screen ? screen->geometry().height() : 0),
                                dock_, Qt::Vertical);
}

Qt::DockWidgetArea SharedToolDock::areaForScreenHeight(int height) {
  return height < 1080 ? Qt::RightDockWidgetArea : Qt::LeftDockWidgetArea;
}

// The dock belongs to the main window once added; it outlives this record.
SharedToolDock::~SharedToolDock() = default;

void SharedToolDock::activate(QWidget* panel, const ToolBaseWeakPtr& previous,
                              const QString& tool_type, IdeWindowInterface* window) {
  if (frame_ && panel) {
    // A panel scrolls up and down; the dock is never narrower than what it scrolls.
    ContentWidthGuard::keepPanelWidth(panel);
    frame_->layout()->addWidget(panel);
    panel->show();
  }
  if (!dock_ || isOfType(previous, tool_type))
    return;
  dock_->show();
  if (dock_->property(kAlreadyShown).toBool())
    return;
  // With the default 700 and a factor of 1.5 this asks for 1050 pixels.
  if (window)
    window->resizePluginDockWidget(dock_, static_cast<int>(first_height_ * getDpiFactor()));
  dock_->setProperty(kAlreadyShown, true);
}

void SharedToolDock::deactivate(QWidget* panel, const ToolBaseWeakPtr& next,
                                const QString& tool_type) {
  if (dock_ && !isOfType(next, tool_type))
    dock_->hide();
  if (frame_ && panel)
    frame_->layout()->removeWidget(panel);
  // removeWidget() leaves the panel a child of the frame, so without hide() it would stay visible
  // there beside the next panel.
  if (panel)
    panel->hide();
}
