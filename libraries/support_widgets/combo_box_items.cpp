/*
 * Switches combo box entries on and off through their item flags and moves the selection to an
 * entry that is on. The overloads taking a value find its index first and hand over to the index
 * overloads, so an unknown value changes nothing.
 */
#include "libraries/support_widgets/combo_box_items.h"

#include "libraries/support/errors.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QVariant>

namespace {

constexpr Qt::ItemFlags kEnabledFlags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
// The role under which a standard item model keeps an item's flags.
constexpr int kItemFlagsRole = Qt::UserRole - 1;

int findByData(QComboBox* combo, const QVariant& data) {
  return combo->findData(data, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

}  // namespace

void setComboBoxItemEnabled(QComboBox* combo, bool enabled, int index) {
  if (!PELZO_SOFT_ASSERT(combo))
    return;
  QAbstractItemModel* model = combo->model();
  // An index out of range gives an invalid item here, and the function then returns without a
  // change.
  const QModelIndex item = model->index(index, 0, combo->rootModelIndex());
  if (!item.isValid())
    return;
  Qt::ItemFlags flags = model->flags(item);
  if (enabled)
    flags |= kEnabledFlags;
  else
    flags &= ~kEnabledFlags;
  // Item models have no setter for flags, so they are written as data under the role that the
  // standard item model, a combo box's default, reads them from.
  model->setData(item, static_cast<int>(flags), kItemFlagsRole);
}

// A plain int argument picks the index overload; a numeric user value must come as a QVariant to
// be looked up here.
void setComboBoxItemEnabled(QComboBox* combo, bool enabled, const QVariant& data) {
  if (!PELZO_SOFT_ASSERT(combo))
    return;
  const int index = findByData(combo, data);
  if (index >= 0)
    setComboBoxItemEnabled(combo, enabled, index);
}

bool getComboBoxItemEnabled(QComboBox* combo, int index) {
  if (!PELZO_SOFT_ASSERT(combo))
    return false;
  const QModelIndex item = combo->model()->index(index, 0, combo->rootModelIndex());
  if (!item.isValid())
    return false;
  // Comparing with the whole mask demands both bits: an entry that is enabled but not selectable
  // counts as disabled.
  return (combo->model()->flags(item) & kEnabledFlags) == kEnabledFlags;
}

void setComboCurrentIndexOnEnabled(QComboBox* combo, int index) {
  if (!PELZO_SOFT_ASSERT(combo))
    return;
  if (getComboBoxItemEnabled(combo, index)) {
    combo->setCurrentIndex(index);
    return;
  }
  for (int i = 0; i < combo->count(); ++i) {
    if (getComboBoxItemEnabled(combo, i)) {
      combo->setCurrentIndex(i);
      return;
    }
  }
}

void setComboCurrentIndexOnEnabled(QComboBox* combo, const QVariant& data) {
  if (!PELZO_SOFT_ASSERT(combo))
    return;
  const int index = findByData(combo, data);
  if (index >= 0)
    setComboCurrentIndexOnEnabled(combo, index);
}

void setComboCurrentIndexIfDisabled(QComboBox* combo) {
  if (!PELZO_SOFT_ASSERT(combo))
    return;
  // Without a current entry the index is -1, which counts as not enabled, so the first enabled
  // entry gets selected.
  setComboCurrentIndexOnEnabled(combo, combo->currentIndex());
}
