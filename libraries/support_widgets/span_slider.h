#pragma once
// A slider with two handles that choose a span [lower, upper] of its range, such as the
// start and the stop of a time window. It keeps QSlider's range, orientation and look; its
// own QSlider value is not used.
//
// Each handle has a position (where it is drawn, changed while the user drags it) and a
// value (the accepted one). With tracking off, which is the default here, a drag emits the
// handle's position signal on every move and its value signal once, on release. The lower
// handle always stays at least one step below the upper one while the user drags.

#include <QRect>
#include <QSlider>
#include <QStyle>

class SpanSlider : public QSlider {
  Q_OBJECT
 public:
  explicit SpanSlider(QWidget* parent = nullptr);
  explicit SpanSlider(Qt::Orientation orientation, QWidget* parent = nullptr);
  ~SpanSlider() override;

  int lowerValue() const { return lower_value_; }
  int upperValue() const { return upper_value_; }
  int lowerPosition() const { return lower_position_; }
  int upperPosition() const { return upper_position_; }

  // The rectangle a handle is drawn in, in widget coordinates.
  QRect handleRect(bool upper) const;

 public slots:
  // Orders the two values and clamps them to the range; positions follow the values.
  void setSpan(int lower, int upper);
  void setLowerValue(int lower) { setSpan(lower, upper_value_); }
  void setUpperValue(int upper) { setSpan(lower_value_, upper); }

 signals:
  void lowerValueChanged(int lower);
  void upperValueChanged(int upper);
  void lowerPositionChanged(int lower);
  void upperPositionChanged(int upper);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  enum Handle { NoHandle, LowerHandle, UpperHandle };

  void onRangeChanged(int minimum, int maximum);
  void setHandlePosition(Handle handle, int position);
  // Makes the dragged handle's position its value (with signals) when they differ.
  void acceptPosition(Handle handle);
  int pick(const QPoint& point) const;
  int pixelToValue(int pixel) const;
  void initHandleOption(QStyleOptionSlider* option, Handle handle) const;

  int lower_value_ = 0;
  int upper_value_ = 0;
  int lower_position_ = 0;
  int upper_position_ = 0;
  Handle pressed_ = NoHandle;
  // Where in the handle the user grabbed it, along the slider.
  int press_offset_ = 0;
  // The handle drawn on top (the one last moved) wins a press where both overlap.
  Handle last_moved_ = UpperHandle;
};
