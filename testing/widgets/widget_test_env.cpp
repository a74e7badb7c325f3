#include "testing/widgets/widget_test_env.h"

#include "libraries/support/app_settings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orim_test {

QApplication& widgetTestApp() {
  static int argc = 1;
  static char name[] = "orim_widget_tests";
  static char* argv[] = {name, nullptr};
  // Never destroyed: Qt's thread-local state that windows touch in their destructors is gone
  // by the time a static application object would be torn down at exit.
  static QApplication* instance = new QApplication(argc, argv);
  return *instance;
}

WidgetTest::WidgetTest() {
  widgetTestApp();
}

void initTestSettings() {
  static QTemporaryDir folder;
  static bool done = false;
  if (done)
    return;
  done = true;
  widgetTestApp();
  ASSERT_TRUE(folder.isValid());
  QCoreApplication::setOrganizationName("Calvorin Test");
  QCoreApplication::setApplicationName("widget_tests");
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
  // The default configuration is looked up under the current folder: point it at the
  // empty temporary folder too.
  const QString saved = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(folder.path()));
  ASSERT_TRUE(AppSettings::init());
  QDir::setCurrent(saved);
}

}  // namespace orim_test
