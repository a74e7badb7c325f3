/*
 * Computes the size hint once, in the constructor; a later font change does not alter it.
 */
#include "libraries/support_widgets/extended_tree_view.h"

#include <QFontInfo>

ExtendedTreeView::ExtendedTreeView(QWidget* parent)
    : QTreeView(parent), size_hint_(1, 3 * QFontInfo(font()).pixelSize()) {}

ExtendedTreeView::~ExtendedTreeView() = default;

QSize ExtendedTreeView::sizeHint() const {
  return size_hint_;
}
