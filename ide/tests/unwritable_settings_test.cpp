// A workbench whose settings cannot be written (the folder of the user file is a regular file,
// as with a $HOME/.config that is a file): it says so once in the output pane, with the place
// and the reason, and keeps working with the values of the session. A program of its own,
// since the process's settings store is made once.

#include "ide/ide_window.h"
#include "libraries/support/app_settings.h"
#include "testing/widgets/widget_test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(UnwritableSettingsTest, TheOutputPaneSaysOnceWhereAndWhy) {
  orim_test::widgetTestApp();
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString config = home.filePath(".config");
  QFile file(config);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  QCoreApplication::setOrganizationName("Calvorin Test");
  QCoreApplication::setApplicationName("unwritable_settings");
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
  const QString saved = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(home.path()));
  ASSERT_TRUE(AppSettings::init());
  QDir::setCurrent(saved);

  const QString expected =
      QString("Settings cannot be saved to \"%1\": \"%2\" is a file, not a folder.")
          .arg(AppSettings::getUserSettingsFile(), config);
  auto window = std::make_unique<IdeWindow>();
  QCoreApplication::processEvents();
  const QString pane = window->form().output_dock_text_edit->toPlainText();
  EXPECT_TRUE(pane.contains(expected)) << pane.toStdString();

  // The session keeps its values; a second window and a failed save say nothing more.
  AppSettings::setValue("ide/show_output_dock_window", false);
  AppSettings::sync();
  EXPECT_EQ(AppSettings::getValue("ide/show_output_dock_window").toBool(), false);
  window = std::make_unique<IdeWindow>();
  QCoreApplication::processEvents();
  EXPECT_FALSE(window->form().output_dock_text_edit->toPlainText().contains("Settings cannot"));
  EXPECT_TRUE(QFileInfo(config).isFile());
}

}  // namespace
