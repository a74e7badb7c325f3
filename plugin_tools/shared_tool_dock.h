#pragma once
// A dock window of the main window that all instances of one tool type share: while an
// instance is active its input panel sits in the dock; switching to another instance of the
// same type swaps the panels and keeps the dock shown, switching to another tool hides it.

#include "ide/public/tool_base.h"

#include <QPointer>
#include <QString>
#include <Qt>

class IdeWindowInterface;
class QDockWidget;
class QFrame;
class QWidget;

class SharedToolDock {
 public:
  // Creates the dock (movable and floatable, not closable) around a framed page and adds it
  // to the window: on the right of a screen less than 1080 pixels high, else on the left.
  // The first time it is shown it asks the window for first_height pixels at 96 dpi (scaled
  // to the screen).
  SharedToolDock(IdeWindowInterface* window, const QString& title, const QString& object_name,
                 int first_height = 700);
  ~SharedToolDock();
  SharedToolDock(const SharedToolDock&) = delete;
  SharedToolDock& operator=(const SharedToolDock&) = delete;

  // Right below 1080 pixels of screen height, left from there on.
  static Qt::DockWidgetArea areaForScreenHeight(int height);

  QDockWidget* dock() const { return dock_.data(); }
  QFrame* frame() const { return frame_.data(); }

  // Puts the panel into the dock and shows it. Unless the previous tool is of the same type,
  // the dock is shown too, and the first time it is shown in the process it asks the window
  // for its first height.
  void activate(QWidget* panel, const ToolBaseWeakPtr& previous, const QString& tool_type,
                IdeWindowInterface* window);
  // Takes the panel out of the dock and hides it; hides the dock unless the next tool is of
  // the same type.
  void deactivate(QWidget* panel, const ToolBaseWeakPtr& next, const QString& tool_type);

 private:
  QPointer<QDockWidget> dock_;
  QPointer<QFrame> frame_;
  int first_height_;
};
