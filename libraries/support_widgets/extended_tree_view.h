#pragma once
// A tree view that asks for little room (1 wide, three lines of its font high), so a layout
// gives it space only where it stretches it.

#include <QSize>
#include <QTreeView>

class ExtendedTreeView : public QTreeView {
  Q_OBJECT

 public:
  explicit ExtendedTreeView(QWidget* parent = nullptr);
  ~ExtendedTreeView() override;

  QSize sizeHint() const override;

 private:
  QSize size_hint_;
};
