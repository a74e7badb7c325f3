/*
 * Turns design sizes into the hints that layouts read. The minimum hint is the frame's own, raised
 * to the scaled design size, and the preferred size is in turn raised to that minimum.
 */
#include "libraries/support_widgets/sized_frame.h"

#include "libraries/support_widgets/gui_scaling.h"

#include <algorithm>

QSize SizedContainerMixin::expandedMinimumSizeHint(const QSize& own_hint,
                                                   const QWidget* widget) const {
  QSize hint = own_hint;
  const QSize scaled = dpiScaledSize(size_at_least_, widget);
  // Each dimension is tested unscaled and on its own, so a set width with a height of -1 raises
  // only the width.
  if (size_at_least_.width() >= 0)
    hint.setWidth(std::max(hint.width(), scaled.width()));
  if (size_at_least_.height() >= 0)
    hint.setHeight(std::max(hint.height(), scaled.height()));
  return hint;
}

SizedFrame::SizedFrame(QWidget* parent, Qt::WindowFlags flags) : QFrame(parent, flags) {}

SizedFrame::~SizedFrame() = default;

QSize SizedFrame::minimumSizeHint() const {
  return expandedMinimumSizeHint(QFrame::minimumSizeHint(), this);
}

void SizedFrame::setPreferredSize(const QSize& size) {
  preferred_size_ = size;
  updateGeometry();
}

QSize SizedFrame::sizeHint() const {
  // One negative dimension is enough to leave the whole preferred size out.
  if (preferred_size_.width() < 0 || preferred_size_.height() < 0)
    return QFrame::sizeHint();
  return dpiScaledSize(preferred_size_, this).expandedTo(minimumSizeHint());
}
