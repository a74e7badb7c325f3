/*
 * Builds the rows of the file list and turns dragged rows into port-network MIME data. createItem
 * stores the data pointer under kDataRole, and the other methods read it back: flags lets a row be
 * dragged if it has a source network, and mimeData collects those networks and encodes them.
 */
#include "plugins/common_plot/component_plot_file_model.h"

#include "libraries/support/errors.h"
#include "plugin_tools/port_network_tools.h"

#include <QMimeData>
#include <QStandardItem>

QStandardItem* ComponentPlotFileModel::createItem(const ComponentPlotDataPtr& data) {
  auto* item = new QStandardItem();
  if (data) {
    item->setText(data->getName());
    item->setToolTip(data->getDisplayPath().isEmpty() ? data->getName() : data->getDisplayPath());
  }
  item->setData(QVariant::fromValue(data), kDataRole);
  return item;
}

QStringList ComponentPlotFileModel::mimeTypes() const {
  return {QString::fromLatin1(kPortNetworkBlocksMimeType)};
}

QMimeData* ComponentPlotFileModel::mimeData(const QModelIndexList& indexes) const {
  if (indexes.isEmpty())
    return nullptr;
  QList<PortNetworkPtr> pns;
  for (const QModelIndex& index : indexes) {
    // A selection can hold several indexes of one row; taking column 0 alone adds its network
    // once.
    if (index.column() != 0)
      continue;
    const ComponentPlotDataPtr comp_data =
        index.sibling(index.row(), 0).data(kDataRole).value<ComponentPlotDataPtr>();
    if (!PELZO_SOFT_ASSERT(comp_data && comp_data->getSourcePortNetwork()))
      continue;
    pns.append(comp_data->getSourcePortNetwork());
  }
  return encodePortNetworkBlocksMimeData(pns);
}

Qt::ItemFlags ComponentPlotFileModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags result = QStandardItemModel::flags(index);
  const ComponentPlotDataPtr data = index.isValid()
                                        ? index.data(kDataRole).value<ComponentPlotDataPtr>()
                                        : ComponentPlotDataPtr();
  if (data && data->getSourcePortNetwork())
    return (result & ~Qt::ItemIsDropEnabled) | Qt::ItemIsDragEnabled;
  // The invalid index, which stands for the view's empty area, loses its drop flag here too.
  return result & ~(Qt::ItemIsDropEnabled | Qt::ItemIsDragEnabled);
}
