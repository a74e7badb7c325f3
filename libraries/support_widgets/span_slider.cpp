/*
 * Turns QSlider into a slider with two handles: the base class supplies range, orientation and
 * style, while the handle state lives in members of its own. A press stores the grabbed handle in
 * pressed_, a move turns the pointer's pixel into a position with pixelToValue and
 * setHandlePosition, and the release makes that position the value with acceptPosition. Calls from
 * code and range changes go through setSpan instead. Painting and hit testing both ask the style
 * for one handle at a time through initHandleOption, so what is drawn is what can be grabbed.
 */
#include "libraries/support_widgets/span_slider.h"

#include <QMouseEvent>
#include <QStyleOptionSlider>
#include <QStylePainter>

#include <algorithm>

SpanSlider::SpanSlider(QWidget* parent) : SpanSlider(Qt::Horizontal, parent) {}

SpanSlider::SpanSlider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent) {
  setTracking(false);
  // The base class knows nothing of the two handles when its range is set, so this signal is what
  // pulls the span back into a changed range.
  connect(this, &QAbstractSlider::rangeChanged, this, &SpanSlider::onRangeChanged);
  lower_value_ = lower_position_ = minimum();
  upper_value_ = upper_position_ = maximum();
}

SpanSlider::~SpanSlider() = default;

void SpanSlider::setSpan(int lower, int upper) {
  // With a range of 0 to 99, setSpan(120, 30) gives low 30 and high 99.
  const int low = std::clamp(std::min(lower, upper), minimum(), maximum());
  const int high = std::clamp(std::max(lower, upper), minimum(), maximum());
  const bool lower_changed = low != lower_value_;
  const bool upper_changed = high != upper_value_;
  // Values are stored before positions: if a handle is held and tracking is on, acceptPosition
  // then finds no difference, and the value signal is sent just once, below. Slots also see both
  // new values.
  lower_value_ = low;
  upper_value_ = high;
  setHandlePosition(LowerHandle, low);
  setHandlePosition(UpperHandle, high);
  if (lower_changed)
    emit lowerValueChanged(low);
  if (upper_changed)
    emit upperValueChanged(high);
  update();
}

void SpanSlider::onRangeChanged(int /*minimum*/, int /*maximum*/) {
  setSpan(lower_value_, upper_value_);
}

void SpanSlider::setHandlePosition(Handle handle, int position) {
  int& stored = handle == LowerHandle ? lower_position_ : upper_position_;
  if (stored == position)
    return;
  stored = position;
  // When setSpan moves both handles, the upper one is set last and so ends on top.
  last_moved_ = handle;
  update();
  // Position signals belong to the handle being held; a handle moved by code while nothing is
  // pressed changes without one.
  if (pressed_ == handle) {
    if (handle == LowerHandle)
      emit lowerPositionChanged(position);
    else
      emit upperPositionChanged(position);
    if (hasTracking())
      acceptPosition(handle);
  }
}

void SpanSlider::acceptPosition(Handle handle) {
  if (handle == LowerHandle && lower_position_ != lower_value_) {
    lower_value_ = lower_position_;
    emit lowerValueChanged(lower_value_);
  } else if (handle == UpperHandle && upper_position_ != upper_value_) {
    upper_value_ = upper_position_;
    emit upperValueChanged(upper_value_);
  }
}

void SpanSlider::initHandleOption(QStyleOptionSlider* option, Handle handle) const {
  initStyleOption(option);
  // The base class fills the option for its own single position, so both fields are replaced to
  // make the style place and draw this handle.
  option->sliderPosition = handle == LowerHandle ? lower_position_ : upper_position_;
  option->sliderValue = handle == LowerHandle ? lower_value_ : upper_value_;
}

QRect SpanSlider::handleRect(bool upper) const {
  QStyleOptionSlider option;
  initHandleOption(&option, upper ? UpperHandle : LowerHandle);
  return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

int SpanSlider::pick(const QPoint& point) const {
  return orientation() == Qt::Horizontal ? point.x() : point.y();
}

int SpanSlider::pixelToValue(int pixel) const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  const QRect groove =
      style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
  const QRect handle =
      style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
  int slider_min = 0;
  int slider_max = 0;
  if (orientation() == Qt::Horizontal) {
    slider_min = groove.x();
    // The handle's leading edge can travel the groove's length less the handle's. QRect::right()
    // is x + width - 1, hence the + 1: a groove of 200 pixels at 0 and a handle of 10 give 0 to
    // 190, and pixel 95 in a range of 0 to 100 becomes 50.
    slider_max = groove.right() - handle.width() + 1;
  } else {
    slider_min = groove.y();
    slider_max = groove.bottom() - handle.height() + 1;
  }
  return QStyle::sliderValueFromPosition(minimum(), maximum(), pixel - slider_min,
                                         slider_max - slider_min, option.upsideDown);
}

void SpanSlider::paintEvent(QPaintEvent* /*event*/) {
  QStylePainter painter(this);
  QStyleOptionSlider option;
  initStyleOption(&option);
  option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderTickmarks;
  option.sliderPosition = option.upsideDown ? maximum() : minimum();
  painter.drawComplexControl(QStyle::CC_Slider, option);

  // The chosen span as a highlighted band along the groove.
  const QRect groove =
      style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
  const QPoint lower = handleRect(false).center();
  const QPoint upper = handleRect(true).center();
  QRect band;
  // QRect corners are inclusive, so -2 to +1 makes a band four pixels thick. The min and max are
  // needed because an inverted or vertical slider can put the lower handle at the larger
  // coordinate.
  if (orientation() == Qt::Horizontal)
    band = QRect(QPoint(std::min(lower.x(), upper.x()), groove.center().y() - 2),
                 QPoint(std::max(lower.x(), upper.x()), groove.center().y() + 1));
  else
    band = QRect(QPoint(groove.center().x() - 2, std::min(lower.y(), upper.y())),
                 QPoint(groove.center().x() + 1, std::max(lower.y(), upper.y())));
  painter.fillRect(band.intersected(groove), palette().color(QPalette::Highlight));

  const Handle top = last_moved_;
  const Handle below = top == LowerHandle ? UpperHandle : LowerHandle;
  // The handle painted last covers the other; mousePressEvent tries the same pair in reverse order
  // to match.
  for (Handle handle : {below, top}) {
    QStyleOptionSlider handle_option;
    initHandleOption(&handle_option, handle);
    handle_option.subControls = QStyle::SC_SliderHandle;
    if (pressed_ == handle) {
      handle_option.activeSubControls = QStyle::SC_SliderHandle;
      handle_option.state |= QStyle::State_Sunken;
    } else {
      handle_option.activeSubControls = QStyle::SC_None;
    }
    painter.drawComplexControl(QStyle::CC_Slider, handle_option);
  }
}

void SpanSlider::mousePressEvent(QMouseEvent* event) {
  if (minimum() == maximum() || event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  const Handle top = last_moved_;
  const Handle below = top == LowerHandle ? UpperHandle : LowerHandle;
  pressed_ = NoHandle;
  for (Handle handle : {top, below}) {
    const QRect rect = handleRect(handle == UpperHandle);
    if (rect.contains(event->pos())) {
      pressed_ = handle;
      // Keeps the handle from jumping to the pointer: a handle at 40 grabbed at 46 stores 6, and a
      // move to 66 then asks for pixel 60.
      press_offset_ = pick(event->pos() - rect.topLeft());
      break;
    }
  }
  if (pressed_ == NoHandle) {
    event->ignore();
    return;
  }
  setSliderDown(true);
  update();
  event->accept();
}

void SpanSlider::mouseMoveEvent(QMouseEvent* event) {
  if (pressed_ == NoHandle) {
    event->ignore();
    return;
  }
  int position = pixelToValue(pick(event->pos()) - press_offset_);
  // The other handle's value is the limit: with the upper value at 60 the lower handle stops at
  // 59. The inner max and min keep std::clamp's bounds in order when that value already sits at
  // the end of the range.
  if (pressed_ == LowerHandle)
    position = std::clamp(position, minimum(), std::max(minimum(), upper_value_ - 1));
  else
    position = std::clamp(position, std::min(maximum(), lower_value_ + 1), maximum());
  setHandlePosition(pressed_, position);
  event->accept();
}

void SpanSlider::mouseReleaseEvent(QMouseEvent* event) {
  if (pressed_ == NoHandle || event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  const Handle released = pressed_;
  // Cleared before the value is accepted, so a slot that calls setSpan from the value signal no
  // longer counts as a drag.
  pressed_ = NoHandle;
  setSliderDown(false);
  acceptPosition(released);
  update();
  event->accept();
}
