#pragma once
// Edits which part of a mixed-mode input row is checked: the total matrix or one of its four
// mixed-mode submatrices.

#include "libraries/support_widgets/combo_box_delegate.h"

class PcrSubmatrixComboBoxDelegate : public ComboBoxDelegate {
  Q_OBJECT
 public:
  explicit PcrSubmatrixComboBoxDelegate(QObject* parent = nullptr);
  ~PcrSubmatrixComboBoxDelegate() override;

  void fillComboBox(QComboBox* combo, const QModelIndex& index) const override;
  // Shows the choice and stores it in the row (-1 total, 0 DD, 1 DC, 2 CD, 3 CC).
  void storeComboValue(QComboBox* combo, QAbstractItemModel* model,
                       const QModelIndex& index) const override;
};
