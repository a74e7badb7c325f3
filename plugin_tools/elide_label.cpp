#include "plugin_tools/elide_label.h"

#include <QFontMetrics>
#include <QPainter>

ElideLabel::ElideLabel(QWidget* parent, Qt::WindowFlags flags) : QLabel(parent, flags) {}

ElideLabel::~ElideLabel() = default;

void ElideLabel::setElideMode(Qt::TextElideMode mode) {
  elide_mode_ = mode;
  updateGeometry();
}

QSize ElideLabel::minimumSizeHint() const {
  QSize size = QLabel::minimumSizeHint();
  if (elide_mode_ != Qt::ElideNone) {
    const int margins = size.width() - fontMetrics().boundingRect(text()).width();
    const int ellipsis = fontMetrics().horizontalAdvance(QChar(0x2026));
    size.setWidth(qMin(size.width(), qMax(margins, 0) + ellipsis));
  }
  return size;
}

void ElideLabel::paintEvent(QPaintEvent* event) {
  const QFontMetrics metrics(font());
  if (metrics.boundingRect(text()).width() <= contentsRect().width()) {
    QLabel::paintEvent(event);
    return;
  }
  // The shortened text is drawn from the top left of the whole widget; the label's own
  // alignment is meant for a text that fits.
  const QString shortened =
      metrics.elidedText(text(), elide_mode_, rect().width(), Qt::TextShowMnemonic);
  QPainter painter(this);
  painter.drawText(rect(), 0, shortened);
}
