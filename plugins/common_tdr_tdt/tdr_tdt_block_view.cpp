/*
 * Shows one block at a time in a scene of its own and turns menu choices into signals. An item's
 * event handler opens a menu and waits in it; the chosen action's data goes through a slot into a
 * signal, and the owner may answer by calling setBlock at once. The old item's handler is then
 * still running, so setBlock only retires the old block and a zero timer deletes it later. Each
 * setBlock also refits the scene and the view's minimum size.
 */
#include "plugins/common_tdr_tdt/tdr_tdt_block_view.h"

#include "libraries/support_widgets/gui_scaling.h"
#include "plugins/common_tdr_tdt/tdr_tdt_block_items.h"

#include <QAction>
#include <QActionGroup>
#include <QGraphicsScene>
#include <QLayout>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <memory>

TdrTdtBlockGraphicsView::~TdrTdtBlockGraphicsView() = default;

TdrTdtBlockView::TdrTdtBlockView(QWidget* container) : geometry_(new TdrTdtBlockGeometry()) {
  qRegisterMetaType<TdrTdtChannelActionData>("TdrTdtChannelActionData");
  // The name must be the full scoped one used in the signal's signature, as the argument's type is
  // looked up by it.
  qRegisterMetaType<Core::PortNetwork::PortOrderType>("Core::PortNetwork::PortOrderType");
  graphics_view_ = new TdrTdtBlockGraphicsView(container);
  if (container && container->layout())
    container->layout()->addWidget(graphics_view_);
  // The scene dies with the graphics view, and the view with its container, so both are held in
  // guarded pointers.
  scene_ = new QGraphicsScene(graphics_view_);
  scene_->setSceneRect(0.0, 0.0, 10.0, 10.0);
  scene_->setBackgroundBrush(Qt::white);
  graphics_view_->setScene(scene_);
  graphics_view_->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  graphics_view_->setDragMode(QGraphicsView::NoDrag);
  graphics_view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  graphics_view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  graphics_view_->centerOn(0.0, 0.0);
  const double scale = getDpiFactor();
  // Brings scene units to screen pixels. updateSceneRect reads the factor back from the view's
  // transform.
  graphics_view_->scale(scale, scale);
}

TdrTdtBlockView::~TdrTdtBlockView() {
  // A pending timer dies with this object, and retired blocks belong to no scene, so they have to
  // be deleted here.
  deleteRetiredItems();
  // If the scene has already gone, it took its block along and the pointer must not be deleted
  // again.
  if (scene_ && block_item_)
    delete block_item_;
  block_item_ = nullptr;
}

void TdrTdtBlockView::deleteRetiredItems() {
  qDeleteAll(retired_items_);
  retired_items_.clear();
}

void TdrTdtBlockView::setBlock(const PortNetworkPtr& port_network,
                               const QSharedPointer<Core::TdrTdtSettings>& settings) {
  if (block_item_) {
    // The owner redraws from inside the menus the items open, so the old block may still be
    // handling its event: it leaves the scene now and is deleted once control is back in the
    // event loop.
    if (scene_)
      scene_->removeItem(block_item_);
    // Tested before the append: only the first block retired starts a timer, and those that follow
    // before it fires go in the same pass.
    if (retired_items_.isEmpty())
      QTimer::singleShot(0, this, &TdrTdtBlockView::deleteRetiredItems);
    retired_items_.append(block_item_);
    block_item_ = nullptr;
  }
  if (port_network && settings && scene_) {
    block_item_ = new TdrTdtBlockItem(port_network, settings, this);
    scene_->addItem(block_item_);
  }
  updateSceneRect();
}

void TdrTdtBlockView::updateSceneRect() {
  if (!scene_ || !graphics_view_)
    return;
  // A 4-port block of 364 x 90 gives a scene rect of 384 x 100 and, with 6 more units above and
  // below, a minimum size of 384 x 112 at scale 1. Without a block the scene rect is 20 x 10
  // around the origin.
  QRectF rect = block_item_ ? block_item_->boundingRect() : QRectF();
  rect.adjust(-10.0, -5.0, 10.0, 5.0);
  scene_->setSceneRect(rect);
  rect.adjust(0.0, -6.0, 0.0, 6.0);
  const QTransform t = graphics_view_->transform();
  graphics_view_->setMinimumSize(static_cast<int>(rect.width() * t.m11()),
                                 static_cast<int>(rect.height() * t.m22()));
  graphics_view_->updateGeometry();
}

void TdrTdtBlockView::showChannelMenu(const QPoint& screen_pos, int port) {
  // The actions are made once and belong to this object. A menu does not own actions added to it
  // this way, so they outlive each menu.
  if (channel_actions_.isEmpty()) {
    for (int channel = 0; channel <= 4; ++channel) {
      auto* action = new QAction(channel == 0 ? tr("None") : tr("Channel %1").arg(channel), this);
      connect(action, &QAction::triggered, this, &TdrTdtBlockView::onChannelActionTriggered);
      channel_actions_.insert(channel, action);
    }
  }
  std::unique_ptr<QMenu> menu(new QMenu());
  for (int channel = 0; channel <= 4; ++channel) {
    QAction* action = channel_actions_.value(channel);
    if (!action)
      continue;
    // Written anew before each opening, since the shared actions otherwise still carry the port of
    // the last click.
    action->setData(QVariant::fromValue(TdrTdtChannelActionData{channel, port}));
    menu->addAction(action);
  }
  menu->exec(screen_pos);
}

void TdrTdtBlockView::showPortOrderMenu(const QPoint& screen_pos) {
  std::unique_ptr<QMenu> menu(new QMenu());
  // The group of the previous menu lives until here; its actions belonged to that menu and went
  // with it.
  delete port_order_group_;
  port_order_group_ = new QActionGroup(this);
  port_order_group_->setExclusive(true);
  // -1 equals neither order, so without a block both entries stay unchecked.
  const int order =
      block_item_ && block_item_->settings() ? block_item_->settings()->port_order_ : -1;
  QAction* odd_even = menu->addAction(tr("Odd / even"));
  odd_even->setCheckable(true);
  odd_even->setData(int(Core::PortNetwork::PortOrderOddEven));
  odd_even->setChecked(order == Core::PortNetwork::PortOrderOddEven);
  port_order_group_->addAction(odd_even);
  QAction* sequential = menu->addAction(tr("Sequential"));
  sequential->setCheckable(true);
  sequential->setData(int(Core::PortNetwork::PortOrderSequential));
  sequential->setChecked(order == Core::PortNetwork::PortOrderSequential);
  port_order_group_->addAction(sequential);
  // The triggered signal also comes when the checked entry is picked, which a toggled signal would
  // not report.
  connect(port_order_group_.data(), &QActionGroup::triggered, this,
          &TdrTdtBlockView::onPortOrderActionTriggered);
  menu->exec(screen_pos);
}

void TdrTdtBlockView::onChannelActionTriggered() {
  // Null when the slot is not called through a signal.
  auto* action = qobject_cast<QAction*>(sender());
  if (!action)
    return;
  const TdrTdtChannelActionData data = action->data().value<TdrTdtChannelActionData>();
  // The signal takes the port first, the record the channel: {4, 2} is reported as port 2, channel
  // 4.
  emit portChannelChanged(data.port, data.channel);
}

void TdrTdtBlockView::onPortOrderActionTriggered(QAction* action) {
  if (action)
    emit blockPortOrderChanged(
        static_cast<Core::PortNetwork::PortOrderType>(action->data().toInt()));
}
