// The plotted-file list: which rows drag, and what a drag carries.

#include "plugins/common_plot/component_plot_file_model.h"

#include "core/port_network/port_network.h"
#include "core/startup/core_meta_types.h"
#include "plugin_tools/port_network_tools.h"

#include <QMimeData>
#include <QStandardItem>

#include "testing/log_capture.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The fixture keeps its own pointers to the networks and data behind the rows, so a test can
// compare what the model returns with what went in.
class ComponentPlotFileModelTest : public orim_test::WidgetTest {
 protected:
  void SetUp() override { registerCoreMetaTypes(); }

  // A row for network data (4 ports, mixed mode on) and one for custom data.
  void addRows() {
    // Mixed mode is switched on so that the source and the plotted network differ; otherwise the
    // drag test could not tell which of them was carried.
    source_.reset(new Core::PortNetwork());
    source_->setMatrix(orim_test::randomPassive(4, 5, 7), true);
    source_->setMatrixFile("/data/nets/thru.s4p");
    network_data_.reset(new ComponentPlotData());
    network_data_->setSourcePortNetwork(source_);
    ASSERT_TRUE(network_data_->setDiffMode(0));
    custom_data_.reset(new ComponentPlotData());
    custom_data_->setName("curves.csv");
    custom_data_->customComponents().append(CustomComponent());
    model_.appendRow(ComponentPlotFileModel::createItem(network_data_));
    model_.appendRow(ComponentPlotFileModel::createItem(custom_data_));
  }

  ComponentPlotFileModel model_;
  PortNetworkPtr source_;
  ComponentPlotDataPtr network_data_;
  ComponentPlotDataPtr custom_data_;
};

TEST_F(ComponentPlotFileModelTest, ItemsAndFlags) {
  addRows();
  EXPECT_EQ(model_.item(0)->text(), "thru.s4p");
  EXPECT_EQ(model_.item(0)->toolTip(), "/data/nets/thru.s4p");
  EXPECT_EQ(model_.item(1)->toolTip(), "curves.csv") << "no path: the name";
  // The item holds the shared pointer itself, so the data read back is the same object, not an
  // equal one.
  EXPECT_EQ(
      model_.index(1, 0).data(ComponentPlotFileModel::kDataRole).value<ComponentPlotDataPtr>(),
      custom_data_);

  const Qt::ItemFlags network_row = model_.flags(model_.index(0, 0));
  EXPECT_TRUE(network_row & Qt::ItemIsDragEnabled);
  EXPECT_FALSE(network_row & Qt::ItemIsDropEnabled);
  EXPECT_TRUE(network_row & Qt::ItemIsSelectable) << "the standard flags stay";
  // An invalid index stands for the empty area of the list. It must refuse drops as the rows do,
  // or something could be dropped between them.
  for (const QModelIndex& index : {model_.index(1, 0), QModelIndex()}) {
    const Qt::ItemFlags flags = model_.flags(index);
    EXPECT_FALSE(flags & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(flags & Qt::ItemIsDropEnabled);
  }
  EXPECT_EQ(model_.mimeTypes(), QStringList{"application/x-pelzo-blocks"});
}

TEST_F(ComponentPlotFileModelTest, DragCarriesTheSingleEndedSourceNetworks) {
  addRows();
  // No rows means no data object at all, which keeps Qt from starting a drag.
  EXPECT_EQ(model_.mimeData({}), nullptr);
  orim_test::LogCapture log;
  // The caller owns the object that mimeData returns, hence the unique_ptr. The custom row is
  // selected along with the network row; it has no source network, so it logs one assertion and is
  // left out, and the network row still gets through.
  std::unique_ptr<QMimeData> data(model_.mimeData({model_.index(0, 0), model_.index(1, 0)}));
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->hasFormat("application/x-pelzo-blocks"));
  const std::string text = log.text();
  const std::string assertion = "comp_data && comp_data->getSourcePortNetwork()";
  ASSERT_NE(text.find(assertion), std::string::npos) << text;
  EXPECT_EQ(text.find(assertion, text.find(assertion) + 1), std::string::npos) << "logged once";
  EXPECT_NE(text.find("ComponentPlotFileModel::mimeData"), std::string::npos) << text;

  const QList<PortNetworkPtr> dragged = decodePortNetworkBlocksMimeData(data.get());
  ASSERT_EQ(dragged.size(), 1);
  // Decoding builds a new network, so the pointers differ and the comparison has to go by name and
  // matrix.
  EXPECT_NE(dragged[0], source_);
  EXPECT_EQ(dragged[0]->getName(), "thru.s4p");
  EXPECT_EQ(dragged[0]->getMatrix(), source_->getMatrix())
      << "the source network, single-ended although the plot shows it in mixed mode";
}

}  // namespace
