/*
 * Draws one block as a tree of Qt graphics items and hands clicks on them to the view. The block's
 * constructor does the whole layout in one pass: lines and numbers first, then the channel map
 * turned round from channel-to-port into port-to-channel, then an ending at the outer end of each
 * line. Nothing is updated afterwards, so changed settings or sizes need a new block. Sizes come
 * from the view's geometry record, which must exist before an item is built.
 */
#include "plugins/common_tdr_tdt/tdr_tdt_block_items.h"

#include "libraries/support/errors.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "plugins/common_tdr_tdt/common_tdr_tdt.h"
#include "plugins/common_tdr_tdt/tdr_tdt_block_view.h"

#include <QBrush>
#include <QCursor>
#include <QFontMetrics>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSvgItem>
#include <QMap>
#include <QPainterPath>
#include <QPen>
#include <QSvgRenderer>
#include <QTransform>

#include <cmath>

const char kTdrTdtTerminationImage[] = "common_tdr_tdt_images:/block_termination.svg";

namespace {

// The pen is 2 units wide and half of it lies outside the shape, so a rectangle of 90 x 26 gets
// bounds of 92 x 28. The placing of the endings counts on that.
QPen outlinePen(Qt::PenCapStyle cap) {
  return QPen(QBrush(QColor(QStringLiteral("#000000"))), 2.0, Qt::SolidLine, cap, Qt::BevelJoin);
}

}  // namespace

TdrTdtPortEndingItem::TdrTdtPortEndingItem(QGraphicsItem* block, TdrTdtBlockView* view, int port,
                                           int channel, bool left)
    : QGraphicsRectItem(block), view_(view), port_(port), channel_(channel) {
  const TdrTdtBlockGeometry& g = *view->geometry();
  setRect(0.0, 0.0, g.port_ending_width, g.port_ending_height);
  setCursor(Qt::PointingHandCursor);
  setToolTip(QObject::tr("Click to assign channel"));
  setPen(outlinePen(Qt::SquareCap));

  // Channel 0 means that no channel is attached to the port.
  if (channel != 0) {
    setBrush(QColor(QStringLiteral("#B7CCFF")));
    auto* text = new QGraphicsSimpleTextItem(QObject::tr("Channel %1").arg(channel), this);
    QFont font = fontWithPixelSize(text->font());
    font.setPixelSize(14);
    font.setBold(false);
    text->setFont(font);
    const int text_height = QFontMetrics(font).boundingRect(text->text()).height();
    text->setPos(4.0, (g.port_ending_height - text_height) / 2.0);
  } else {
    setBrush(QColor(181, 230, 190, 200));
    auto* symbol = new QGraphicsSvgItem(this);
    // Must come before the width is read: the symbol takes its size from the renderer. The item
    // does not own a shared renderer, so deleting a diagram leaves it to the others.
    symbol->setSharedRenderer(getSharedSvgRenderer(QString::fromLatin1(kTdrTdtTerminationImage)));
    const double width = symbol->boundingRect().width();
    // Centres the symbol. The mirroring below turns x into width - x, so the symbol covers the
    // same place on both sides.
    symbol->setPos(std::round((g.port_ending_width - width) / 2.0), 0.0);
    // The symbol is drawn for the left side; on the right it faces the other way.
    if (!left)
      symbol->setTransform(QTransform().translate(width, 0.0).scale(-1.0, 1.0));
  }
}

TdrTdtPortEndingItem::~TdrTdtPortEndingItem() = default;

// The scene delivers this event already accepted, so an empty body is enough to stop it. The base
// class would ignore it and let it go on to the block.
void TdrTdtPortEndingItem::contextMenuEvent(QGraphicsSceneContextMenuEvent*) {}

// The base class would ignore the press, as the item is neither movable nor selectable, and the
// release would then go elsewhere.
void TdrTdtPortEndingItem::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  // Accepted so that the release comes to this item.
  event->accept();
}

void TdrTdtPortEndingItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
  QGraphicsRectItem::mouseReleaseEvent(event);
  // Returns only when the menu has closed. A choice made there can lead the owner to replace the
  // whole block, so this stays the last statement.
  view_->showChannelMenu(event->screenPos(), port_);
}

// The base class passes a double click on to mousePressEvent, which accepts it, so the second
// release opens the menu too.
void TdrTdtPortEndingItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) {
  QGraphicsRectItem::mouseDoubleClickEvent(event);
}

TdrTdtBlockItem::TdrTdtBlockItem(const PortNetworkPtr& port_network,
                                 const QSharedPointer<Core::TdrTdtSettings>& settings,
                                 TdrTdtBlockView* view)
    : port_network_(port_network), settings_(settings), view_(view) {
  // Without a network or settings the item keeps an empty path and has no lines, labels or
  // endings.
  if (!PELZO_SOFT_ASSERT(port_network) || !settings)
    return;
  setFlag(QGraphicsItem::ItemDoesntPropagateOpacityToChildren, true);
  const TdrTdtBlockGeometry& g = *view->geometry();
  const int n = port_network->getNumPorts();
  // Rounded up, so an odd port count gives the left side one port more: with 3 ports the left
  // holds 1 and 3 in odd/even order, 1 and 2 in sequential order.
  const int rows = (n + 1) / 2;

  QPainterPath path;
  path.addRoundedRect(QRectF(0.0, 0.0, g.block_width, blockHeight()), g.corner_radius,
                      g.corner_radius, Qt::AbsoluteSize);
  setPath(path);
  const QPen pen = outlinePen(Qt::RoundCap);
  setPen(pen);

  QFont number_font = fontWithPixelSize(view->graphicsView()->font());
  number_font.setPixelSize(g.port_number_pixel_size);

  // Any other value of the order is laid out as odd/even.
  const bool sequential = settings->port_order_ == Core::PortNetwork::PortOrderSequential;
  QVector<bool> left_side(n);
  // With 4 ports in sequential order rows is 2: port 3 has k = 2, stands on the right in row 2 % 2
  // = 0, at y = 30. In odd/even order it stands on the left in row 2 / 2 = 1, at y = 60.
  for (int p = 1; p <= n; ++p) {
    const int k = p - 1;
    const bool left = sequential ? p <= rows : (p % 2) == 1;
    const int row = sequential ? k % rows : k / 2;
    const double y = row * g.port_pitch + g.top_margin;
    left_side[k] = left;

    auto* line = new QGraphicsLineItem(0.0, 0.0, g.port_line_length, 0.0, this);
    line->setPen(pen);
    line->setPos(left ? -g.port_line_length : g.block_width, y);
    // Key 0 holds the port number, by which the loop over the endings finds the line again; key 1
    // holds the side.
    line->setData(0, p);
    line->setData(1, left);
    port_lines_.append(line);

    auto* label = new QGraphicsSimpleTextItem(QString::number(p), this);
    label->setFont(number_font);
    const QRectF text = label->boundingRect();
    // The number sits on top of its line, outside the block and 3 units from its edge.
    label->setPos(left ? -text.width() - 3.0 : g.block_width + 3.0, y - text.height());
    port_labels_.append(label);
  }

  // Port to channel; where two channels name one port the higher channel wins.
  QMap<int, int> port_channels;
  // Channels come in ascending order, so with 1 and 3 both at port 2 the 3 overwrites the 1. Port
  // 0 marks a detached channel. A port beyond the network is stored but not asked for below.
  for (auto it = settings->channel_ports_.cbegin(); it != settings->channel_ports_.cend(); ++it)
    if (it.value() != 0)
      port_channels[it.value()] = it.key();

  for (int p = 1; p <= n; ++p) {
    const bool left = left_side[p - 1];
    QPointF outer(0.0, 0.0);
    for (QGraphicsLineItem* line : qAsConst(port_lines_)) {
      if (line->data(0).toInt() != p)
        continue;
      // Picks the end away from the block: x = -22 on the left, 162 on the right with the default
      // sizes. The detour through scene coordinates is undone by mapFromScene when the ending is
      // placed.
      const QPointF a = line->mapToScene(line->line().p1());
      const QPointF b = line->mapToScene(line->line().p2());
      outer = left ? (a.x() < b.x() ? a : b) : (a.x() > b.x() ? a : b);
      break;
    }
    auto* ending = new TdrTdtPortEndingItem(this, view, p, port_channels.value(p, 0), left);
    // Includes the pen, so port 1 of the default layout gets x = -22 - 92 = -114 and y = 30 - 14 =
    // 16.
    const QRectF bounds = ending->boundingRect();
    double x = outer.x();
    if (left)
      x -= bounds.width();
    const double y = std::round(outer.y() - bounds.height() / 2.0);
    ending->setPos(mapFromScene(QPointF(x, y)));
    port_endings_.append(ending);
  }
  setBrush(QColor(161, 179, 200, 200));
}

TdrTdtBlockItem::~TdrTdtBlockItem() = default;

// Four ports make 2 rows and 30 + 30 + 30 = 90 units. A null network counts as 0 rows and gives
// 30, so the bounds can be asked for even then.
double TdrTdtBlockItem::blockHeight() const {
  const TdrTdtBlockGeometry& g = *view_->geometry();
  const int rows = port_network_ ? (port_network_->getNumPorts() + 1) / 2 : 0;
  return (rows - 1) * g.port_pitch + g.top_margin + g.bottom_margin;
}

// A side takes 90 + 22 = 112 units by default, which makes the rect 364 wide from x = -112. The
// geometry is read on each call, so changing it while a block is shown would move the bounds away
// from the drawn items.
QRectF TdrTdtBlockItem::boundingRect() const {
  const TdrTdtBlockGeometry& g = *view_->geometry();
  const double side = g.port_ending_width + g.port_line_length;
  return QRectF(-side, 0.0, 2.0 * side + g.block_width, blockHeight());
}

// The order menu runs inside this handler and may get the block replaced. The block still exists
// afterwards because setBlock puts off its deletion.
void TdrTdtBlockItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event) {
  view_->showPortOrderMenu(event->screenPos());
  event->accept();
}
