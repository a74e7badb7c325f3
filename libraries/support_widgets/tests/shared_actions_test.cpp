// Shared window actions handed from tool to tool, and the look of tool buttons.

#include "libraries/support_widgets/shared_actions.h"
#include "testing/widgets/widget_test_env.h"

#include <QAction>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class SharedActionsTest : public orim_test::WidgetTest {};

// Between storing and restoring, a shortcut is kept in the action's own stored_shortcut property,
// and the restore removes that property again.
TEST_F(SharedActionsTest, ShortcutsComeBackAsStoredAndConnectionsGo) {
  QAction with("with"), without("without"), bogus("bogus");
  with.setShortcut(QKeySequence("Ctrl+I"));
  // A QSize does not convert to a key sequence, so this stands for a stored value of the wrong
  // type. The restore must drop it and leave the shortcut empty.
  bogus.setProperty("stored_shortcut", QVariant::fromValue(QSize(1, 2)));
  auto* gone = new QAction("gone");
  // The list holds guarded pointers: once gone is deleted, its entry is null, and each call below
  // has to step over it.
  QList<QPointer<QAction>> actions = {&with, &without, gone};
  delete gone;
  int triggered = 0;
  QObject::connect(&with, &QAction::triggered, [&triggered] { ++triggered; });

  storeAndClearActionShortcuts(actions);
  disconnectActions(actions);
  EXPECT_TRUE(with.shortcut().isEmpty());
  // An action without a shortcut gets no property.
  EXPECT_FALSE(without.property("stored_shortcut").isValid());
  with.trigger();
  EXPECT_EQ(triggered, 0);

  restoreActionShortcuts(actions);
  EXPECT_EQ(with.shortcut(), QKeySequence("Ctrl+I"));
  EXPECT_FALSE(with.property("stored_shortcut").isValid());
  EXPECT_TRUE(without.shortcut().isEmpty());
  // A second restore finds nothing stored and keeps the shortcut.
  restoreActionShortcuts(actions);
  EXPECT_EQ(with.shortcut(), QKeySequence("Ctrl+I"));
  restoreActionShortcuts({&bogus});
  EXPECT_TRUE(bogus.shortcut().isEmpty());
  EXPECT_FALSE(bogus.property("stored_shortcut").isValid());
}

TEST_F(SharedActionsTest, ButtonToolTipsAndIconSizes) {
  const struct {
    const char* tip;
    const char* shortcut;
    // Built with NativeText, since the platform decides how Ctrl is written.
    QString expected;
  } tips[] = {
      {"Run", "Ctrl+R", "Run (" + QKeySequence("Ctrl+R").toString(QKeySequence::NativeText) + ")"},
      {"", "Ctrl+R", QKeySequence("Ctrl+R").toString(QKeySequence::NativeText)},
      {"Run", "", "Run"},
  };
  for (const auto& c : tips) {
    QPushButton button;
    button.setToolTip(c.tip);
    button.setShortcut(QKeySequence(c.shortcut));
    appendShortcutToToolTip(&button);
    EXPECT_EQ(button.toolTip(), c.expected) << c.tip << " " << c.shortcut;
  }
  // In these cases the width decides: 16x40 is too narrow and grows to 24x40, while 24x16 stays as
  // it is despite its height of 16.
  for (const auto& sizes :
       {std::make_pair(QSize(16, 16), QSize(24, 24)), std::make_pair(QSize(16, 40), QSize(24, 40)),
        std::make_pair(QSize(24, 16), QSize(24, 16))}) {
    QPushButton button;
    button.setIconSize(sizes.first);
    ensureMinimumButtonIconSize(&button);
    EXPECT_EQ(button.iconSize(), sizes.second);
  }
}

}  // namespace
