#pragma once
// What widget tests need of the process: one QApplication (on the offscreen platform that
// CTest selects) and a settings store in a private temporary folder.

#include <gtest/gtest.h>

class QApplication;

namespace orim_test {

// Creates the application object on first use.
QApplication& widgetTestApp();

// A fixture base that creates the application before the fixture's own members, so that
// fixtures may hold widgets as plain members.
class WidgetTest : public ::testing::Test {
 protected:
  WidgetTest();
};

// Creates the process-wide settings store once, with its user file in a temporary folder
// and no default configuration. Tests remove the keys they write.
void initTestSettings();

}  // namespace orim_test
