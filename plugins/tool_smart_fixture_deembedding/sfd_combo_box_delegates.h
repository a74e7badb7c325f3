#pragma once
// The editors of the wizard's fixture tables: the fixture type of a thru entry, and the port
// order of a fixture block. Both keep the value in the user role and show its text.

#include "libraries/support_widgets/combo_box_delegate.h"

class FixtureTypeComboBoxDelegate : public ComboBoxDelegate {
  Q_OBJECT
 public:
  explicit FixtureTypeComboBoxDelegate(QObject* parent = nullptr);

  // The fixture port count for which types are offered: the short-open and paired types need
  // 2- or 4-port fixtures (0 until the structure type is chosen: the three plain types).
  void setPortCount(int port_count) { port_count_ = port_count; }
  int portCount() const { return port_count_; }

  void fillComboBox(QComboBox* combo, const QModelIndex& index) const override;
  void storeComboValue(QComboBox* combo, QAbstractItemModel* model,
                       const QModelIndex& index) const override;

 private:
  int port_count_ = 0;
};

class LoadPortOrderComboBoxDelegate : public ComboBoxDelegate {
  Q_OBJECT
 public:
  explicit LoadPortOrderComboBoxDelegate(QObject* parent = nullptr);

  void fillComboBox(QComboBox* combo, const QModelIndex& index) const override;
  void storeComboValue(QComboBox* combo, QAbstractItemModel* model,
                       const QModelIndex& index) const override;
};

// The texts of the two port orders, as the port-order combos and table cells show them.
QString sfdPortOrderText(int port_order);
