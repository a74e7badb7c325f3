/*
 * Keeps the pixmap at its full size and scales a fresh copy on every paint, so repeated resizing
 * never wears down the stored image. setImage replaces the pixmap, then asks for both a new layout
 * and a repaint, since the new image may have another aspect.
 */
#include "libraries/support_widgets/image_label.h"

#include "libraries/support_widgets/gui_scaling.h"

#include <QPaintEvent>
#include <QPainter>

ImageLabel::ImageLabel(QWidget* parent) : QLabel(parent) {}

ImageLabel::~ImageLabel() = default;

void ImageLabel::setImage(const QPixmap& image) {
  image_ = image;
  updateGeometry();
  update();
}

int ImageLabel::heightForWidth(int width) const {
  if (image_.isNull() || image_.width() == 0)
    return -1;
  // A 400 x 300 image at width 201 gives 150.75, cut to 150.
  return static_cast<int>(static_cast<double>(image_.height()) / image_.width() * width);
}

bool ImageLabel::hasHeightForWidth() const {
  return true;
}

void ImageLabel::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);  // the background only: the label's own content stays unpainted
  if (image_.isNull())
    return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double ratio = devicePixelRatioF();
  // Fitted to the whole label, not to the update rectangle: a partial repaint must paint the
  // same pixels as a full one.
  const QSize area(roundHalfUp(width() * ratio), roundHalfUp(height() * ratio));
  // The area is in device pixels: a 100 x 50 label at ratio 2 gives 200 x 100, where a square
  // image becomes 100 x 100.
  QPixmap scaled = image_.scaled(image_.size().scaled(area, Qt::KeepAspectRatio),
                                 Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // Without the ratio, the pixmap would be drawn that many times too large.
  scaled.setDevicePixelRatio(ratio);
  const int b = frameWidth();
  const int w = static_cast<int>(scaled.width() / ratio);
  const int h = static_cast<int>(scaled.height() / ratio);
  int x = b;
  if (alignment() & Qt::AlignHCenter)
    x = b + (width() - 2 * b - w) / 2;
  else if (alignment() & Qt::AlignRight)
    x = b + (width() - 2 * b - w);
  int y = b;
  if (alignment() & Qt::AlignVCenter)
    y = b + (height() - 2 * b - h) / 2;
  else if (alignment() & Qt::AlignBottom)
    y = b + (height() - 2 * b - h);
  painter.drawPixmap(x, y, scaled);
}
