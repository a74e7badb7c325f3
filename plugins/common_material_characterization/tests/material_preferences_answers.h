#pragma once
// Answers the material characterization preferences dialog of a Configure action once it
// shows: the built-in solver and OK, or Cancel; the dialog's title and parent are checked.

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace material_preferences_test {

inline void answerPreferences(bool accept, QWidget* expected_parent) {
  QTimer::singleShot(0, [accept, expected_parent] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Configure Material Characterization");
    EXPECT_EQ(dialog->parentWidget(), expected_parent);
    if (!accept) {
      dialog->reject();
      return;
    }
    dialog->findChild<QRadioButton*>("xsectional_built_in_solver_radio")->click();
    dialog->findChild<QDialogButtonBox*>("dialog_button_box")
        ->button(QDialogButtonBox::Ok)
        ->click();
  });
}

}  // namespace material_preferences_test
