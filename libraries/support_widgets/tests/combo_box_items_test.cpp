/*
 * Checks the helpers that enable or disable single combo box entries and that move the selection
 * off disabled ones. The fixture gives each test a fresh box of four entries whose user data is
 * the text in upper case, so a lookup by data can be told from one by text. The tests change entry
 * flags through the helpers, then read the flags, the current index or the log to see the effect.
 */
#include "libraries/support_widgets/combo_box_items.h"

#include <QComboBox>
#include <QStandardItemModel>
#include <QTest>

#include "testing/log_capture.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

namespace {

class ComboBoxItemsTest : public orim_test::WidgetTest {
 protected:
  void SetUp() override {
    for (const char* name : {"zero", "one", "two", "three"})
      combo_.addItem(name, QString(name).toUpper());
  }
  Qt::ItemFlags flags(int row) const {
    // The cast holds because a QComboBox creates a QStandardItemModel by default; a test that sets
    // another kind of model can't use this.
    return static_cast<QStandardItemModel*>(combo_.model())->item(row)->flags();
  }

  QComboBox combo_;
};

TEST_F(ComboBoxItemsTest, DisablingKeepsTheOtherFlags) {
  auto* model = static_cast<QStandardItemModel*>(combo_.model());
  // An extra flag that would be lost if the helper wrote a fixed set of flags instead of changing
  // just its own two.
  model->item(1)->setFlags(model->item(1)->flags() | Qt::ItemIsUserCheckable);
  const Qt::ItemFlags before = flags(1);
  setComboBoxItemEnabled(&combo_, false, 1);
  EXPECT_FALSE(getComboBoxItemEnabled(&combo_, 1));
  EXPECT_EQ(flags(1) & (Qt::ItemIsSelectable | Qt::ItemIsEnabled), Qt::ItemFlags());
  EXPECT_TRUE(flags(1) & Qt::ItemIsUserCheckable);
  setComboBoxItemEnabled(&combo_, true, 1);
  EXPECT_TRUE(getComboBoxItemEnabled(&combo_, 1));
  EXPECT_EQ(flags(1), before);

  // By user data: exact and case-sensitive; an unknown value changes nothing.
  setComboBoxItemEnabled(&combo_, false, QVariant("two"));
  // "two" is the text of row 2 but its data is "TWO", so nothing matched.
  EXPECT_TRUE(getComboBoxItemEnabled(&combo_, 2));
  setComboBoxItemEnabled(&combo_, false, QVariant("TWO"));
  EXPECT_FALSE(getComboBoxItemEnabled(&combo_, 2));
  // Rows outside the list read as disabled.
  EXPECT_FALSE(getComboBoxItemEnabled(&combo_, 7));
  EXPECT_FALSE(getComboBoxItemEnabled(&combo_, -1));
}

TEST_F(ComboBoxItemsTest, SelectionMovesToTheFirstEnabledEntry) {
  // Rows 1 and 3 stay enabled. Asking for row 2 must give 1, not 3, which shows that the search
  // for a replacement starts at the top and not at the row asked for.
  setComboBoxItemEnabled(&combo_, false, 0);
  setComboBoxItemEnabled(&combo_, false, 2);
  const struct {
    const char* name;
    int start;
    int asked;
    int expected;
  } cases[] = {
      {"enabled entry", 0, 3, 3},
      {"disabled entry", 3, 2, 1},
      {"no entry", 3, -1, 1},
      {"beyond the list", 3, 9, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    combo_.setCurrentIndex(c.start);
    setComboCurrentIndexOnEnabled(&combo_, c.asked);
    EXPECT_EQ(combo_.currentIndex(), c.expected);
  }
  combo_.setCurrentIndex(3);
  setComboCurrentIndexOnEnabled(&combo_, QVariant("THREE"));
  EXPECT_EQ(combo_.currentIndex(), 3);
  setComboCurrentIndexOnEnabled(&combo_, QVariant("ZERO"));
  EXPECT_EQ(combo_.currentIndex(), 1);
  // Data that matches no entry keeps the selection, whereas the unknown row 9 above moved it to
  // row 1.
  combo_.setCurrentIndex(3);
  setComboCurrentIndexOnEnabled(&combo_, QVariant("none"));
  EXPECT_EQ(combo_.currentIndex(), 3);

  combo_.setCurrentIndex(2);  // a program may still select a disabled entry
  setComboCurrentIndexIfDisabled(&combo_);
  EXPECT_EQ(combo_.currentIndex(), 1);
  // Row 1 is enabled, so a second call has nothing to move.
  setComboCurrentIndexIfDisabled(&combo_);
  EXPECT_EQ(combo_.currentIndex(), 1);
}

TEST_F(ComboBoxItemsTest, AllDisabledLeavesTheSelection) {
  for (int i = 0; i < combo_.count(); ++i) setComboBoxItemEnabled(&combo_, false, i);
  combo_.setCurrentIndex(2);
  // With no enabled entry to fall back on, even a request for no entry keeps row 2.
  setComboCurrentIndexOnEnabled(&combo_, -1);
  EXPECT_EQ(combo_.currentIndex(), 2);
  setComboCurrentIndexIfDisabled(&combo_);
  EXPECT_EQ(combo_.currentIndex(), 2);
}

TEST_F(ComboBoxItemsTest, KeyboardSkipsADisabledEntry) {
  setComboBoxItemEnabled(&combo_, false, 2);
  combo_.setCurrentIndex(1);
  // Qt's own key handling does the skipping, so this shows that the helper clears the flags Qt
  // looks at.
  QTest::keyClick(&combo_, Qt::Key_Down);
  EXPECT_EQ(combo_.currentIndex(), 3);
  QTest::keyClick(&combo_, Qt::Key_Up);
  EXPECT_EQ(combo_.currentIndex(), 1);
}

TEST_F(ComboBoxItemsTest, MissingComboBoxIsANeutralCall) {
  orim_test::LogCapture log;
  setComboBoxItemEnabled(nullptr, true, 0);
  setComboBoxItemEnabled(nullptr, true, QVariant(1));
  EXPECT_FALSE(getComboBoxItemEnabled(nullptr, 0));
  setComboCurrentIndexOnEnabled(nullptr, 0);
  setComboCurrentIndexOnEnabled(nullptr, QVariant(1));
  setComboCurrentIndexIfDisabled(nullptr);
  for (const char* function :
       {"setComboBoxItemEnabled()", "getComboBoxItemEnabled()", "setComboCurrentIndexOnEnabled()",
        "setComboCurrentIndexIfDisabled()"})
    EXPECT_TRUE(log.contains(std::string("ASSERTION FAILED: combo at (function: ") + function))
        << log.text();
}

}  // namespace
