#pragma once
// The scrolled page of a large grid of element buttons (a 16- or 32-port matrix): it asks for
// room for its grid, up to about seven rows of buttons so that the tool's other controls and
// its plot keep theirs, and asks again whenever the grid is rebuilt; a page with spare height
// may give it more. The grid scrolls inside it, so the tool's page never grows with the port
// count.

#include <QScrollArea>

class MatrixPageScrollArea : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;

  QSize sizeHint() const override;
  // With keepSmallGridsWhole: the grid's own minimum, up to about five rows and five columns
  // of buttons (with the scroll bar that a cut side brings), so that a small matrix is never
  // cut and a large one leaves the page room for its other controls and its plot. Otherwise
  // the scroll area's own small minimum.
  QSize minimumSizeHint() const override;
  void setKeepSmallGridsWhole(bool keep) { keep_small_grids_whole_ = keep; }

  // Puts `page` into a new, frameless scroll area (the page resized with it) in the page's
  // place in its parent's layout, and returns the area. Null when the page is in no layout.
  static MatrixPageScrollArea* scrollInPlace(QWidget* page);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool keep_small_grids_whole_ = false;
};
