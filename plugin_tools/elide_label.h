#pragma once
// A label that shortens its text with an ellipsis (where its elide mode says) when the text
// does not fit; with Qt::ElideNone, the default, it is a plain label.

#include <QLabel>

class ElideLabel : public QLabel {
  Q_OBJECT
 public:
  explicit ElideLabel(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  ~ElideLabel() override;

  void setElideMode(Qt::TextElideMode mode) { elide_mode_ = mode; }
  Qt::TextElideMode elideMode() const { return elide_mode_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Qt::TextElideMode elide_mode_ = Qt::ElideNone;
};
