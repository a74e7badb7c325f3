#pragma once
// Edits the port order of an input row of the Network Parameters tool in
// place: odd/even or sequential through paths. The choice is written into the
// row's network, so the next job sends it.

#include "libraries/support_widgets/combo_box_delegate.h"

class NetworkParametersPortOrderComboBoxDelegate : public ComboBoxDelegate {
  Q_OBJECT
 public:
  explicit NetworkParametersPortOrderComboBoxDelegate(QObject* parent = nullptr);
  ~NetworkParametersPortOrderComboBoxDelegate() override;

  // The two orders, the row network's own one selected.
  void fillComboBox(QComboBox* combo, const QModelIndex& index) const override;
  // Shows the chosen order's text, keeps its code in the cell and sets it on
  // the row's network.
  void storeComboValue(QComboBox* combo, QAbstractItemModel* model,
                       const QModelIndex& index) const override;
};
