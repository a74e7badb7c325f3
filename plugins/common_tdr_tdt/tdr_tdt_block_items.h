#pragma once
// The drawn parts of the channel diagram: the block with its port lines and numbers, and the
// ending at the outer end of each port line.

#include "core/port_network/port_network.h"
#include "core/tdr_tdt/tdr_tdt_settings.h"

#include <QGraphicsLineItem>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QSharedPointer>
#include <QVector>

class TdrTdtBlockView;

// Path of the termination symbol drawn at a free port.
extern const char kTdrTdtTerminationImage[];

class TdrTdtPortEndingItem : public QGraphicsRectItem {
 public:
  TdrTdtPortEndingItem(QGraphicsItem* block, TdrTdtBlockView* view, int port, int channel,
                       bool left);
  ~TdrTdtPortEndingItem() override;

  int port() const { return port_; }
  int channel() const { return channel_; }

 protected:
  // Swallowed, so that a right click on an ending opens no block menu.
  void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  // Any button opens the channel menu.
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

 private:
  TdrTdtBlockView* view_;
  int port_;
  int channel_;
};

class TdrTdtBlockItem : public QGraphicsPathItem {
 public:
  TdrTdtBlockItem(const PortNetworkPtr& port_network,
                  const QSharedPointer<Core::TdrTdtSettings>& settings, TdrTdtBlockView* view);
  ~TdrTdtBlockItem() override;

  // The block and the lines and endings of both sides.
  QRectF boundingRect() const override;

  const QVector<QGraphicsLineItem*>& portLines() const { return port_lines_; }
  const QVector<QGraphicsSimpleTextItem*>& portLabels() const { return port_labels_; }
  const QVector<TdrTdtPortEndingItem*>& portEndings() const { return port_endings_; }
  const QSharedPointer<Core::TdrTdtSettings>& settings() const { return settings_; }

 protected:
  void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

 private:
  double blockHeight() const;

  PortNetworkPtr port_network_;
  QSharedPointer<Core::TdrTdtSettings> settings_;
  TdrTdtBlockView* view_;
  QVector<QGraphicsLineItem*> port_lines_;         // index port - 1
  QVector<QGraphicsSimpleTextItem*> port_labels_;  // index port - 1
  QVector<TdrTdtPortEndingItem*> port_endings_;    // index port - 1
};
