#pragma once
// A label that shortens its text with an ellipsis (where its elide mode says) when the text
// does not fit; with Qt::ElideNone, the default, it is a plain label.

#include <QLabel>

class ElideLabel : public QLabel {
  Q_OBJECT
 public:
  explicit ElideLabel(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  ~ElideLabel() override;

  void setElideMode(Qt::TextElideMode mode);
  Qt::TextElideMode elideMode() const { return elide_mode_; }

  // With an elide mode the label may become narrower than its text (down to an ellipsis), so
  // that a long text does not widen the window that shows it.
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Qt::TextElideMode elide_mode_ = Qt::ElideNone;
};
