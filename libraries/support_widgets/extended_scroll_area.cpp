/*
 * Takes the size hint from the scrolled widget; without a widget, or with an invalid hint, the
 * standard one applies.
 */
#include "libraries/support_widgets/extended_scroll_area.h"

ExtendedScrollArea::ExtendedScrollArea(QWidget* parent) : QScrollArea(parent) {}

ExtendedScrollArea::~ExtendedScrollArea() = default;

QSize ExtendedScrollArea::sizeHint() const {
  if (widget() != nullptr && widget()->sizeHint().isValid())
    return widget()->sizeHint();
  return QScrollArea::sizeHint();
}
