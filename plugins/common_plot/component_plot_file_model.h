#pragma once
// The list of plotted files of the plot tools. Each row's item carries its ComponentPlotData
// under kDataRole; rows bound to a network can be dragged to other tools, which receive the
// source network (single-ended, even while the plot shows it in mixed mode) as port-network
// blocks.

#include "plugins/common_plot/public/component_plot_data.h"

#include <QStandardItemModel>

class QStandardItem;

class ComponentPlotFileModel : public QStandardItemModel {
  Q_OBJECT

 public:
  static constexpr int kDataRole = Qt::UserRole + 1;

  using QStandardItemModel::QStandardItemModel;

  // A row item for the data: its name as text, its path (else its name) as tool tip.
  static QStandardItem* createItem(const ComponentPlotDataPtr& data);

  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
};
