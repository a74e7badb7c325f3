#pragma once
// The result list of the Network Parameters tool: one row per result slot of
// the last job, with a status icon and the result's name. Only rows that hold
// a usable matrix drag to other tools; nothing drops onto the list.

#include "core/port_network/port_network.h"

#include <QList>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>

class QMimeData;
class QStandardItem;

class NetworkParameterResultPnModel : public QStandardItemModel {
  Q_OBJECT
 public:
  enum Column { kStatusColumn = 0, kNameColumn = 1, kColumnCount = 2 };
  static constexpr int kNetworkRole = Qt::UserRole + 1;  // PortNetworkPtr, on column 0
  // bool, on column 0: the row's matrix has a port and more than one point.
  static constexpr int model_status_role = Qt::UserRole + 2;

  explicit NetworkParameterResultPnModel(QObject* parent = nullptr);
  ~NetworkParameterResultPnModel() override;

  // The two items of a result row. A null result (no result came for the
  // slot) gets an empty network named `name`; `name` also names the result.
  static QList<QStandardItem*> createRow(const PortNetworkPtr& result, const QString& name);
  // The network of a row; null outside the list.
  PortNetworkPtr networkAt(int row) const;
  // Whether a row holds a usable result.
  bool isValidAt(int row) const;

  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
};
