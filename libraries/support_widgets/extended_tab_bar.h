#pragma once
// A tab bar whose tabs come forward while something is dragged over them.

#include <QTabBar>
#include <QTimer>

class ExtendedTabBar : public QTabBar {
  Q_OBJECT

 public:
  explicit ExtendedTabBar(QWidget* parent = nullptr);
  ~ExtendedTabBar() override;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;

 protected slots:
  void onTabActivatorTimeout();

 private:
  int hover_index_ = -1;
  QTimer tab_activator_timer_;
};
