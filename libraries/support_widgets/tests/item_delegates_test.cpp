/*
 * Exercises the line edit and combo box delegates against a one-cell model, without a view. The
 * tests play the view's part: createEditor, then setEditorData, then a change in the editor, then
 * setModelData. Two small subclasses supply the editor set-up, while signal spies, the fixture's
 * count of dataChanged and a store counter show whether a commit really wrote. Both delegates are
 * held to the same rule: an editor still at its loaded value writes nothing and reports nothing.
 */
#include "libraries/support_widgets/combo_box_delegate.h"
#include "libraries/support_widgets/line_edit_delegate.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

namespace {

class NumberDelegate : public LineEditDelegate {
 public:
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex&) const override {
    auto* edit = new QLineEdit(parent);
    // Puts the delegate's current validator, if there is one, on the new editor; before
    // setValidator the editor keeps none.
    applyValidator(edit);
    return edit;
  }
};

// Offers "odd"/"even" with the values 1 and 2; stores the chosen value in the user role and its
// text in the display role.
class ParityDelegate : public ComboBoxDelegate {
 public:
  void fillComboBox(QComboBox* combo, const QModelIndex& index) const override {
    // Filling the same combo twice would otherwise leave four entries.
    combo->clear();
    combo->addItem("odd", 1);
    combo->addItem("even", 2);
    // findData gives -1 for a value that is not offered, which leaves the combo without a
    // selection.
    combo->setCurrentIndex(combo->findData(index.data(Qt::UserRole)));
  }
  void storeComboValue(QComboBox* combo, QAbstractItemModel* model,
                       const QModelIndex& index) const override {
    model->setData(index, combo->currentData(), Qt::UserRole);
    model->setData(index, combo->currentText(), Qt::DisplayRole);
    ++stores;
  }
  // Mutable because storeComboValue is const. It counts calls, not the two setData writes in each
  // call.
  mutable int stores = 0;
};

class ItemDelegateTest : public orim_test::WidgetTest {
 protected:
  void SetUp() override {
    model_.appendRow(new QStandardItem("1.5"));
    cell_ = model_.index(0, 0);
    writes_ = 0;
    // Connected last, so only what a test does afterwards is counted.
    QObject::connect(&model_, &QStandardItemModel::dataChanged, [this] { ++writes_; });
  }

  QStandardItemModel model_;
  QModelIndex cell_;
  QWidget parent_;
  int writes_ = 0;  // dataChanged signals of the model
};

TEST_F(ItemDelegateTest, LineEditStoresOnlyAChangedValue) {
  NumberDelegate delegate;
  QSignalSpy committed(&delegate, &LineEditDelegate::changedValueCommited);
  // The editor has a Qt parent as well as a unique_ptr. Deleting a child takes it out of its
  // parent, so nothing is deleted twice as long as the local pointer goes first.
  std::unique_ptr<QWidget> editor(delegate.createEditor(&parent_, QStyleOptionViewItem(), cell_));
  auto* edit = qobject_cast<QLineEdit*>(editor.get());
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->validator(), nullptr);
  delegate.setEditorData(edit, cell_);
  EXPECT_EQ(edit->text(), "1.5");
  delegate.setModelData(edit, &model_, cell_);
  EXPECT_EQ(committed.count(), 0);
  EXPECT_EQ(writes_, 0) << "an unchanged value writes nothing";

  edit->setText("2.25");
  delegate.setModelData(edit, &model_, cell_);
  EXPECT_EQ(model_.data(cell_, Qt::EditRole).toString(), "2.25");
  EXPECT_EQ(committed.count(), 1);
  EXPECT_EQ(writes_, 1);

  QStyleOptionViewItem option;
  option.rect = QRect(3, 4, 50, 20);
  delegate.updateEditorGeometry(edit, option, cell_);
  EXPECT_EQ(edit->geometry(), option.rect);
}

TEST_F(ItemDelegateTest, ValidatorIsAppliedWhileAlive) {
  NumberDelegate delegate;
  auto* validator = new QIntValidator(0, 99, &parent_);
  delegate.setValidator(validator);
  std::unique_ptr<QWidget> editor(delegate.createEditor(&parent_, QStyleOptionViewItem(), cell_));
  EXPECT_EQ(qobject_cast<QLineEdit*>(editor.get())->validator(), validator);
  // The next editor must get null here, not a dangling pointer.
  delete validator;
  std::unique_ptr<QWidget> later(delegate.createEditor(&parent_, QStyleOptionViewItem(), cell_));
  EXPECT_EQ(qobject_cast<QLineEdit*>(later.get())->validator(), nullptr);
}

TEST_F(ItemDelegateTest, ComboStoresOnlyAChangedChoice) {
  // The value 1 is "odd", which gives the editor a loaded choice to compare with.
  model_.setData(cell_, 1, Qt::UserRole);
  ParityDelegate delegate;
  QSignalSpy committed(&delegate, &ComboBoxDelegate::changedValueCommited);
  QSignalSpy index_changed(&delegate, &ComboBoxDelegate::comboIndexChanged);
  std::unique_ptr<QWidget> editor(delegate.createEditor(&parent_, QStyleOptionViewItem(), cell_));
  auto* combo = qobject_cast<QComboBox*>(editor.get());
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->sizeAdjustPolicy(), QComboBox::AdjustToContents);
  delegate.setEditorData(combo, cell_);
  delegate.setEditorData(combo, cell_);  // connects once only
  EXPECT_EQ(combo->currentText(), "odd");
  // Filling the combo can itself move the index, so those signals are dropped before counting.
  index_changed.clear();

  delegate.setModelData(combo, &model_, cell_);
  EXPECT_EQ(delegate.stores, 0);
  EXPECT_EQ(committed.count(), 0);

  combo->setCurrentIndex(1);
  // One signal for one change proves the single connection; a second connection would give 2 here.
  ASSERT_EQ(index_changed.count(), 1);
  EXPECT_EQ(index_changed[0][0].toInt(), 1);
  delegate.setModelData(combo, &model_, cell_);
  EXPECT_EQ(delegate.stores, 1);
  EXPECT_EQ(committed.count(), 1);
  EXPECT_EQ(model_.data(cell_, Qt::UserRole).toInt(), 2);
  EXPECT_EQ(model_.data(cell_, Qt::DisplayRole).toString(), "even");
}

}  // namespace
