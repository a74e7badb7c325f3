#pragma once
// Keeps a vertically scrolled side panel (a tool's dock, a page of the sidebar) at least as
// wide as what it scrolls, so that the panel never needs a horizontal scroll bar and its texts
// are never cut on the right: the scroll area's minimum width follows its widget's minimum
// width, with room for the vertical scroll bar, whenever that widget's layout changes.

#include <QObject>

class QScrollArea;
class QWidget;

class ContentWidthGuard : public QObject {
  Q_OBJECT

 public:
  // Guards the area (owned by it); a second call for the same area changes nothing.
  static void keepContentWidth(QScrollArea* area);

  // Guards the panel when it is a scroll area, and every scroll area directly inside it.
  static void keepPanelWidth(QWidget* panel);

  // The width the area needs to show its widget's minimum width and a vertical scroll bar.
  static int neededWidth(const QScrollArea* area);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit ContentWidthGuard(QScrollArea* area);
  void update();

  QScrollArea* area_;
};
