#include "plugin_tools/plot/elided_plot_title.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>
#include <QTextDocument>

#include <qwt_text.h>
#include <qwt_text_label.h>

#include <algorithm>

namespace {

// The title's lines as plain text (a rich-text title may break its lines with <br/>).
QString plainTitle(const QwtText& text) {
  QString plain = text.text();
  if (Qt::mightBeRichText(plain)) {
    QTextDocument document;
    document.setHtml(plain);
    plain = document.toPlainText();
  }
  QStringList lines = plain.split(QRegularExpression(QStringLiteral("[\\n\\x{2028}\\x{2029}]")));
  for (QString& line : lines) line = line.simplified();
  lines.removeAll(QString());
  return lines.join(QLatin1Char('\n'));
}

// The width a centred title may take: the label's text rectangle (the one its own painting
// uses) less, on both sides, what a button over the plot's corner (the maximise button of a
// plot grid) covers of it.
int textWidth(const QwtTextLabel* label) {
  const QRect title = label->geometry();
  int covered = 0;
  if (const QWidget* plot = label->parentWidget()) {
    for (const QAbstractButton* button :
         plot->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) {
      const QRect rect = button->geometry();
      if (button->isHidden() || !rect.intersects(title))
        continue;
      const bool right = rect.center().x() > title.center().x();
      covered = std::max(covered,
                         right ? title.right() - rect.left() + 1 : rect.right() - title.left() + 1);
    }
  }
  return label->textRect().width() - 2 * label->margin() - 2 * covered;
}

}  // namespace

ElidedPlotTitle::ElidedPlotTitle(QwtTextLabel* label) : QObject(label) {}

ElidedPlotTitle* ElidedPlotTitle::install(QwtTextLabel* label) {
  auto* filter = new ElidedPlotTitle(label);
  label->installEventFilter(filter);
  return filter;
}

QString ElidedPlotTitle::shownText(const QwtTextLabel* label) {
  const QwtText& text = label->text();
  const QString plain = plainTitle(text);
  if (plain.isEmpty())
    return plain;
  const QFontMetrics metrics(text.usedFont(label->font()));
  const int width = textWidth(label);
  QStringList lines = plain.split(QLatin1Char('\n'));
  for (QString& line : lines)
    if (metrics.horizontalAdvance(line) > width)
      line = metrics.elidedText(line, Qt::ElideRight, width);
  return lines.join(QLatin1Char('\n'));
}

void ElidedPlotTitle::updateToolTip(QwtTextLabel* label) {
  const QString full = plainTitle(label->text());
  const bool elided = !full.isEmpty() && shownText(label) != full;
  const QString tip = elided ? full : QString();
  if (label->toolTip() != tip)
    label->setToolTip(tip);
}

bool ElidedPlotTitle::eventFilter(QObject* watched, QEvent* event) {
  auto* label = qobject_cast<QwtTextLabel*>(watched);
  if (label == nullptr || event->type() != QEvent::Paint)
    return QObject::eventFilter(watched, event);
  updateToolTip(label);
  if (label->toolTip().isEmpty())
    return false;  // the whole title fits: the label paints it with its own format
  const QwtText& text = label->text();
  QPainter painter(label);
  painter.setFont(text.usedFont(label->font()));
  painter.setPen(text.usedColor(label->palette().color(QPalette::Active, QPalette::Text)));
  const int margin = label->margin();
  painter.drawText(label->textRect().adjusted(margin, margin, -margin, -margin), Qt::AlignCenter,
                   shownText(label));
  return true;
}
