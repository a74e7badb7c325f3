#pragma once
// A scroll area sized by the widget it scrolls, so a side page sized by its content does not
// come up with the scroll area's default size.

#include <QScrollArea>
#include <QSize>

class ExtendedScrollArea : public QScrollArea {
  Q_OBJECT

 public:
  explicit ExtendedScrollArea(QWidget* parent = nullptr);
  ~ExtendedScrollArea() override;

  // The scrolled widget's size hint when it has one, else the standard hint.
  QSize sizeHint() const override;
};
