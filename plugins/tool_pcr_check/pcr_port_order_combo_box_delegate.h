#pragma once
// Edits the port order of an input row's network: odd/even or sequential pairs.

#include "libraries/support_widgets/combo_box_delegate.h"

class PcrPortOrderComboBoxDelegate : public ComboBoxDelegate {
  Q_OBJECT
 public:
  explicit PcrPortOrderComboBoxDelegate(QObject* parent = nullptr);
  ~PcrPortOrderComboBoxDelegate() override;

  void fillComboBox(QComboBox* combo, const QModelIndex& index) const override;
  // Shows the order's text and sets it on the row's network.
  void storeComboValue(QComboBox* combo, QAbstractItemModel* model,
                       const QModelIndex& index) const override;
};
