#pragma once
// A frame that never becomes smaller than its design size scaled to the screen; it hosts
// every plot.

#include <QFrame>
#include <QSize>

// Carries a design size: width and height in pixels at 96 DPI. A negative dimension is unset
// and adds no minimum; both start unset.
class SizedContainerMixin {
 public:
  virtual ~SizedContainerMixin() = default;

  QSize sizeAtLeast() const { return size_at_least_; }
  void setSizeAtLeast(const QSize& size) { size_at_least_ = size; }

 protected:
  // The widget's own minimum size hint enlarged, per set dimension, to the design size
  // scaled for the widget's screen.
  QSize expandedMinimumSizeHint(const QSize& own_hint, const QWidget* widget) const;

 private:
  QSize size_at_least_{-1, -1};
};

class SizedFrame : public QFrame, public SizedContainerMixin {
  Q_OBJECT

 public:
  explicit SizedFrame(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  ~SizedFrame() override;

  QSize minimumSizeHint() const override;

  // The size the frame asks for where there is room (pixels at 96 DPI, scaled like the design
  // size), which unlike the design size lets a crowded page shrink the frame below it; unset
  // (negative), the frame asks for what its layout asks for.
  QSize preferredSize() const { return preferred_size_; }
  void setPreferredSize(const QSize& size);
  QSize sizeHint() const override;

 private:
  QSize preferred_size_{-1, -1};
};
