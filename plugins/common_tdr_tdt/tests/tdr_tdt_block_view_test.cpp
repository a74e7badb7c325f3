// The channel diagram offscreen: where the ports stand in both port orders, what an ending
// shows, what the menus report, and that a drawn diagram is not blank.
#include "plugins/common_tdr_tdt/tdr_tdt_block_view.h"

#include "plugins/common_tdr_tdt/common_tdr_tdt.h"
#include "plugins/common_tdr_tdt/tdr_tdt_block_items.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/widget_test_env.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsSvgItem>
#include <QImage>
#include <QMenu>
#include <QSet>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The images as the source tree holds them: a test program lies too deep in the build tree
// for the data-path lookup, which serves the orim beside the tree.
void useSourceImages() {
  // Appended behind the paths already set, so it serves only for images not found there.
  QDir::addSearchPath(QStringLiteral("common_tdr_tdt_images"),
                      QStringLiteral(ORIM_SOURCE_DIR "/plugins/common_tdr_tdt/images"));
}

// Runs in its own process under CTest: nothing else has set the resources up yet.
TEST(CommonTdrTdtResources, InitRunsOncePerProcess) {
  EXPECT_TRUE(initCommonTdrTdtResources());
  EXPECT_FALSE(initCommonTdrTdtResources());
  // Read before useSourceImages adds a second path, which would break the count of one.
  const QStringList paths = QDir::searchPaths(QStringLiteral("common_tdr_tdt_images"));
  ASSERT_EQ(paths.size(), 1);
  EXPECT_TRUE(paths[0].endsWith("plugins/common_tdr_tdt/images") ||
              paths[0].endsWith("res/common_tdr_tdt_images"))
      << paths[0].toStdString();
  useSourceImages();
  EXPECT_TRUE(QFile::exists(QStringLiteral("common_tdr_tdt_images:/block_termination.svg")));
  // The same pointer twice shows that the file is not loaded into a new renderer on each call.
  EXPECT_EQ(getSharedSvgRenderer(QString::fromLatin1(kTdrTdtTerminationImage)),
            getSharedSvgRenderer(QString::fromLatin1(kTdrTdtTerminationImage)));
}

// The diagram reads only the port count, so the matrix values do not matter here.
PortNetworkPtr network(int ports) {
  PortNetworkPtr pn(new Core::PortNetwork());
  pn->setMatrix(orim_test::decayingMatrix(ports, 3), true);
  pn->setName(QStringLiteral("net"));
  return pn;
}

// Order 0 is odd/even and 1 is sequential. Without a port map no channel is attached.
QSharedPointer<Core::TdrTdtSettings> settings(int port_order, QMap<qint32, qint32> ports = {}) {
  QSharedPointer<Core::TdrTdtSettings> s(new Core::TdrTdtSettings());
  s->port_order_ = port_order;
  s->setChannelPorts(ports);
  return s;
}

// Picks the entry with that text of the menu that opens next.
void pickFromNextMenu(const QString& text) {
  // Must be called before the menu is opened: opening blocks until the menu closes, and the timer
  // fires in the menu's own event loop. An unknown text triggers nothing but still closes the
  // menu, so the test goes on and fails at its signal count.
  QTimer::singleShot(0, [text] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "no menu open";
    for (QAction* action : menu->actions())
      if (action->text() == text)
        action->trigger();
    menu->close();
  });
}

class TdrTdtBlockViewTest : public orim_test::WidgetTest {
 protected:
  TdrTdtBlockViewTest() {
    initCommonTdrTdtResources();
    useSourceImages();
    // The layout has to be there before the view is built, because the view adds itself to it only
    // in its constructor.
    new QVBoxLayout(&container_);
    view_.reset(new TdrTdtBlockView(&container_));
  }

  // Asked for anew each time, since every setBlock replaces the item.
  TdrTdtBlockItem* block() const { return view_->blockItem(); }

  QWidget container_;
  // Declared after the container and so destroyed before it, the order the diagram asks of its
  // owner.
  std::unique_ptr<TdrTdtBlockView> view_;
};

TEST_F(TdrTdtBlockViewTest, PortsStandBySideAndRowOfTheirOrder) {
  struct Case {
    const char* name;
    int ports;
    int order;
    QVector<bool> left;  // per port
    QVector<double> y;   // per port
    double height;
  };
  // The expected y is 30 + 30 * row, the height 30 * (rows - 1) + 60: two rows give 90, one row
  // 60. With 3 ports the second row on the right stays empty.
  const QVector<Case> cases = {
      {"4-port odd/even", 4, 0, {true, false, true, false}, {30, 30, 60, 60}, 90},
      {"4-port sequential", 4, 1, {true, true, false, false}, {30, 60, 30, 60}, 90},
      {"3-port odd/even", 3, 0, {true, false, true}, {30, 30, 60}, 90},
      {"3-port sequential", 3, 1, {true, true, false}, {30, 60, 30}, 90},
      {"2-port odd/even", 2, 0, {true, false}, {30, 30}, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No event loop runs between the cases, so the replaced blocks wait in the view's retired
    // list.
    view_->setBlock(network(c.ports), settings(c.order));
    ASSERT_NE(block(), nullptr);
    // The path's own rect leaves out the pen, so this is the exact block height.
    EXPECT_DOUBLE_EQ(block()->path().boundingRect().height(), c.height);
    EXPECT_EQ(block()->boundingRect(), QRectF(-112, 0, 364, c.height));
    ASSERT_EQ(block()->portLines().size(), c.ports);
    for (int p = 1; p <= c.ports; ++p) {
      QGraphicsLineItem* line = block()->portLines()[p - 1];
      EXPECT_EQ(line->data(0).toInt(), p);
      EXPECT_EQ(line->data(1).toBool(), c.left[p - 1]) << "port " << p;
      EXPECT_DOUBLE_EQ(line->pos().y(), c.y[p - 1]) << "port " << p;
      EXPECT_DOUBLE_EQ(line->pos().x(), c.left[p - 1] ? -22.0 : 140.0) << "port " << p;
      // The ending (bounds 92 x 28 with its pen) stands at the line's outer end, centred on it.
      EXPECT_EQ(block()->portEndings()[p - 1]->pos(),
                QPointF(c.left[p - 1] ? -22.0 - 92.0 : 162.0, c.y[p - 1] - 14.0));
    }
  }
}

TEST_F(TdrTdtBlockViewTest, EndingsShowTheirChannelOrTheTerminationSymbol) {
  // Channels 1 and 3 both name port 2: the higher channel wins.
  view_->setBlock(network(4), settings(0, {{1, 2}, {2, 0}, {3, 2}, {4, 4}}));
  const auto& endings = block()->portEndings();
  ASSERT_EQ(endings.size(), 4);
  // Per port: 1 and 3 are named by no channel, 2 gets channel 3 and 4 gets channel 4. Channel 2 is
  // detached by its port 0.
  const QVector<int> channels{0, 3, 0, 4};
  for (int p = 1; p <= 4; ++p) {
    SCOPED_TRACE(p);
    TdrTdtPortEndingItem* ending = endings[p - 1];
    EXPECT_EQ(ending->channel(), channels[p - 1]);
    EXPECT_EQ(ending->rect(), QRectF(0, 0, 90, 26));
    // An ending has one child, either the text or the symbol; the casts below tell which. The text
    // item is no QObject, so it takes a dynamic_cast.
    ASSERT_EQ(ending->childItems().size(), 1);
    QGraphicsItem* child = ending->childItems().first();
    if (channels[p - 1] != 0) {
      EXPECT_EQ(ending->brush().color(), QColor("#B7CCFF"));
      auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(child);
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(text->text(), QString("Channel %1").arg(channels[p - 1]));
    } else {
      EXPECT_EQ(ending->brush().color(), QColor(181, 230, 190, 200));
      auto* symbol = dynamic_cast<QGraphicsSvgItem*>(child);
      ASSERT_NE(symbol, nullptr);
      ASSERT_NE(symbol->renderer(), nullptr);
      EXPECT_TRUE(symbol->renderer()->isValid());
      // Drawn for the left; mirrored on the right (port 3 is on the left in odd/even order).
      const bool left = (p % 2) == 1;
      EXPECT_EQ(symbol->transform().m11(), left ? 1.0 : -1.0);
    }
  }
}

TEST_F(TdrTdtBlockViewTest, MenusReportTheChoiceAndANullBlockEmptiesTheScene) {
  view_->setBlock(network(4), settings(1));
  QSignalSpy channels(view_.get(), &TdrTdtBlockView::portChannelChanged);
  // Made after the view, whose constructor registers the argument's type that the spy needs to
  // record it.
  QSignalSpy orders(view_.get(), &TdrTdtBlockView::blockPortOrderChanged);

  pickFromNextMenu("None");
  // Blocks until the timer has picked the entry, so the signal has been recorded when the call
  // returns.
  view_->showChannelMenu(QPoint(10, 10), 3);
  pickFromNextMenu("Channel 4");
  view_->showChannelMenu(QPoint(10, 10), 2);
  ASSERT_EQ(channels.size(), 2);
  // Port first, then channel: "None" for port 3 is reported as 3 and 0.
  EXPECT_EQ(channels[0], (QVariantList{3, 0}));
  EXPECT_EQ(channels[1], (QVariantList{2, 4}));

  // The checked order is reported again.
  pickFromNextMenu("Sequential");
  view_->showPortOrderMenu(QPoint(10, 10));
  pickFromNextMenu("Odd / even");
  view_->showPortOrderMenu(QPoint(10, 10));
  ASSERT_EQ(orders.size(), 2);
  EXPECT_EQ(orders[0][0].value<Core::PortNetwork::PortOrderType>(),
            Core::PortNetwork::PortOrderSequential);
  EXPECT_EQ(orders[1][0].value<Core::PortNetwork::PortOrderType>(),
            Core::PortNetwork::PortOrderOddEven);

  // Valid settings alone draw nothing. The scene rect is then an empty rect widened by 10 to each
  // side and 5 up and down.
  view_->setBlock(PortNetworkPtr(), settings(1));
  EXPECT_EQ(block(), nullptr);
  EXPECT_EQ(view_->scene()->sceneRect(), QRectF(-10, -5, 20, 10));
}

TEST_F(TdrTdtBlockViewTest, RedrawFromInsideTheChannelMenuKeepsTheDiagramWhole) {
  // The owner redraws while the ending that opened the menu still handles its event.
  auto s = settings(0, {{1, 0}, {2, 0}, {3, 0}, {4, 0}});
  view_->setBlock(network(4), s);
  // Plays the owner: stores the choice and redraws at once, while the action's signal is still
  // being delivered.
  QObject::connect(view_.get(), &TdrTdtBlockView::portChannelChanged, [&](int port, int channel) {
    s->channel_ports_[channel] = port;
    view_->setBlock(network(4), s);
  });
  pickFromNextMenu("Channel 1");
  // The redraw happens within this call, so the block looked at afterwards is already the new one.
  view_->showChannelMenu(QPoint(10, 10), 2);
  ASSERT_NE(block(), nullptr);
  EXPECT_EQ(block()->portEndings()[1]->channel(), 1);
  // Gives the zero timer its turn to delete the old block. The new one must still be in the scene,
  // and just once.
  QCoreApplication::processEvents();
  EXPECT_EQ(view_->scene()->items().count(block()), 1);
}

TEST_F(TdrTdtBlockViewTest, DrawnDiagramsAreNotBlank) {
  for (int ports : {4, 16}) {
    SCOPED_TRACE(ports);
    // Channels 1 and 2 sit at ports 1 and 2, which leaves 2 symbols with 4 ports and 14 with 16.
    view_->setBlock(network(ports), settings(0, {{1, 1}, {2, 2}}));
    // The size hint may be smaller than the view's minimum. With 16 ports the diagram has 8 rows
    // and needs 292 pixels of height at scale 1.
    container_.resize(container_.sizeHint().expandedTo(view_->graphicsView()->minimumSize()));
    container_.show();
    // Lets the showing and the layout take effect before the picture is taken.
    QCoreApplication::processEvents();
    const QImage image = view_->graphicsView()->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // Every second pixel in both directions is sampled. An empty white scene would give a single
    // colour, while fills, text and smoothed edges give many.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
      for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 10) << "the diagram looks blank";
    // A symbol whose file was not found is still an item in the scene, so its renderer and width
    // are checked as well.
    int symbols = 0;
    for (TdrTdtPortEndingItem* ending : block()->portEndings())
      for (QGraphicsItem* child : ending->childItems())
        if (auto* svg = dynamic_cast<QGraphicsSvgItem*>(child))
          symbols += svg->renderer()->isValid() && svg->boundingRect().width() > 0 ? 1 : 0;
    EXPECT_EQ(symbols, ports - 2);
  }
}

}  // namespace
