#pragma once
// The channel diagram: one port network drawn as a block with a line, a number and an ending
// per port. An ending shows the TDR/TDT channel attached to its port ("Channel 2") or a
// termination symbol. Clicking an ending offers the channels, a right click on the block the
// port orders; the diagram reports the choice and never changes the settings itself. The
// owner updates its settings and calls setBlock again.

#include "core/port_network/port_network.h"
#include "core/tdr_tdt/tdr_tdt_settings.h"

#include <QGraphicsView>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSharedPointer>

class QAction;
class QActionGroup;
class QGraphicsScene;
class QWidget;
class TdrTdtBlockItem;

// Sizes of the diagram in scene units (pixels at 96 DPI). The owner may change them before it
// shows a block.
struct TdrTdtBlockGeometry {
  double port_ending_height = 26.0;
  double port_ending_width = 90.0;
  double block_width = 140.0;
  double port_pitch = 30.0;
  double top_margin = 30.0;  // y of the first row of ports
  double bottom_margin = 30.0;
  double port_line_length = 22.0;
  double corner_radius = 5.0;
  int port_number_pixel_size = 12;
};

// The data of a channel-menu entry: the channel offered (0 detaches) for the port clicked.
struct TdrTdtChannelActionData {
  int channel = 0;
  int port = 0;
};
Q_DECLARE_METATYPE(TdrTdtChannelActionData)
// The argument of blockPortOrderChanged, also through queued connections.
Q_DECLARE_METATYPE(Core::PortNetwork::PortOrderType)

// The diagram's view; a class of its own so that it can be told apart.
class TdrTdtBlockGraphicsView : public QGraphicsView {
 public:
  using QGraphicsView::QGraphicsView;
  ~TdrTdtBlockGraphicsView() override;
};

class TdrTdtBlockView : public QObject {
  Q_OBJECT
 public:
  // Puts the graphics view into the container's layout. No Qt parent: the owner deletes the
  // diagram before its own child widgets go.
  explicit TdrTdtBlockView(QWidget* container);
  ~TdrTdtBlockView() override;

  QSharedPointer<TdrTdtBlockGeometry> geometry() const { return geometry_; }
  TdrTdtBlockGraphicsView* graphicsView() const { return graphics_view_.data(); }
  QGraphicsScene* scene() const { return scene_.data(); }
  // The block shown; null when the diagram is empty.
  TdrTdtBlockItem* blockItem() const { return block_item_; }

  // Draws the network with the channels and port order of the settings (replacing what was
  // drawn); a null network empties the diagram.
  void setBlock(const PortNetworkPtr& port_network,
                const QSharedPointer<Core::TdrTdtSettings>& settings);
  // Fits the scene to the block with a small border and gives the view room for it.
  void updateSceneRect();

  // The menus the items open.
  void showChannelMenu(const QPoint& screen_pos, int port);
  void showPortOrderMenu(const QPoint& screen_pos);

 signals:
  void portChannelChanged(int port, int channel);
  // Also for the order already checked.
  void blockPortOrderChanged(Core::PortNetwork::PortOrderType port_order);

 private slots:
  void onChannelActionTriggered();
  void onPortOrderActionTriggered(QAction* action);
  void deleteRetiredItems();

 private:
  QPointer<TdrTdtBlockGraphicsView> graphics_view_;
  QPointer<QGraphicsScene> scene_;
  QSharedPointer<TdrTdtBlockGeometry> geometry_;
  TdrTdtBlockItem* block_item_ = nullptr;  // owned by the scene
  QList<TdrTdtBlockItem*> retired_items_;  // replaced blocks, out of the scene, owned here
  QMap<int, QPointer<QAction>> channel_actions_;
  QPointer<QActionGroup> port_order_group_;
};
