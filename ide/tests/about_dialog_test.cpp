// The About dialog on a documentation folder of the test: the notices with their
// placeholders, a licence text behind a link, and the optional agreement and logo.

#include "ide/about_dialog.h"
#include "libraries/math/math_library_versions.h"
#include "testing/log_capture.h"
#include "testing/widgets/widget_test_env.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Gives each test its own documentation folder behind the "doc:" prefix. The dialog reads its
// documents while it is constructed, so a test adds or removes files first and creates the dialog
// afterwards.
class AboutDialogTest : public orim_test::WidgetTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir(dir_.path()).mkpath("third_party_licenses"));
    // The second paragraph repeats the placeholder names in other letter case; these must come
    // through unchanged.
    write("third_party_license_info.html",
          "<html><body><p>Qt [QT_VERSION], math [MKL_VERSION]</p>"
          "<p>kept: [qt_version] [Mkl_Version] [licdir]</p>"
          "<p><a href=\"[LICDIR]/example.txt\">example licence</a></p></body></html>");
    // The angle brackets and the ampersand show whether the text is displayed literally: treated
    // as HTML, the address would vanish as a tag.
    write("third_party_licenses/example.txt",
          "Example licence\nSee <https://example.org> & more.\n");
    // Search paths belong to the whole process, so the old ones are kept here and put back in
    // TearDown() for the tests that follow.
    saved_doc_ = QDir::searchPaths("doc");
    QDir::setSearchPaths("doc", {dir_.path()});
  }
  void TearDown() override { QDir::setSearchPaths("doc", saved_doc_); }

  void write(const QString& name, const QByteArray& text) {
    QFile file(dir_.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  // The file URL that is expected in place of [LICDIR].
  QString licenceDirUrl() const {
    return QUrl::fromLocalFile(QDir(dir_.filePath("third_party_licenses")).absolutePath())
        .toString();
  }

  QTemporaryDir dir_;
  QStringList saved_doc_;
};

TEST_F(AboutDialogTest, ShowsIdentityAndReplacesOnlyTheExactPlaceholders) {
  AboutDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), "About Calvorin");
  const QString version = dialog.form().app_version_label->text();
  for (const char* part : {"Calvorin", "Version 2021.05.05", "(64-bit)"})
    EXPECT_TRUE(version.contains(part)) << version.toStdString();
  EXPECT_TRUE(dialog.form().app_copyright_label->text().contains("Ostrevo"));

  const QString html = dialog.loadThirdPartyNoticesHtml();
  // qVersion() is the version of the Qt library at run time, so the expectation follows the
  // installed Qt.
  EXPECT_TRUE(html.contains(QStringLiteral("Qt %1,").arg(qVersion()))) << html.toStdString();
  EXPECT_TRUE(html.contains("math " + mathLibraryVersionsText())) << html.toStdString();
  EXPECT_TRUE(html.contains("kept: [qt_version] [Mkl_Version] [licdir]"));
  EXPECT_TRUE(html.contains("href=\"" + licenceDirUrl() + "/example.txt\"")) << html.toStdString();
  EXPECT_TRUE(dialog.form().third_party_components_textbrowser->toPlainText().contains(
      QStringLiteral("Qt %1").arg(qVersion())));

  // No agreement and no logo ship here.
  EXPECT_EQ(dialog.form().main_tab_widget->count(), 1);
  // The form still has the agreement page as a widget; -1 says that it is not among the tabs.
  EXPECT_EQ(dialog.form().main_tab_widget->indexOf(dialog.form().eula_tab), -1);
  // The dialog is not shown in this test, so isVisible() would be false in any case. isVisibleTo()
  // tells whether the logo would appear once the dialog is shown.
  EXPECT_FALSE(dialog.form().logo_container->isVisibleTo(&dialog));
}

TEST_F(AboutDialogTest, ALicenceLinkShowsTheTextAndBackReturnsToTheNotices) {
  AboutDialog dialog;
  // Needed for the isVisible() checks below, which are false for any child of a hidden dialog.
  dialog.show();
  QTextBrowser* browser = dialog.form().third_party_components_textbrowser;
  QWidget* navigation = dialog.form().text_browser_navigation_container;
  EXPECT_FALSE(navigation->isVisible());

  browser->setSource(QUrl(licenceDirUrl() + "/example.txt"));  // what following the link does
  EXPECT_TRUE(navigation->isVisible());
  EXPECT_TRUE(browser->toPlainText().contains("See <https://example.org> & more."))
      << browser->toPlainText().toStdString();
  // A preformatted block keeps the line breaks of the plain text file.
  EXPECT_TRUE(browser->toHtml().contains("<pre")) << browser->toHtml().toStdString();

  dialog.form().text_browser_back_button->click();
  EXPECT_FALSE(navigation->isVisible());
  EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Qt %1").arg(qVersion())))
      << browser->toPlainText().toStdString();
  // Going back must give the notices with their placeholders filled in again, not the file as it
  // is on disk.
  EXPECT_FALSE(browser->toPlainText().contains("[QT_VERSION]"));
}

TEST_F(AboutDialogTest, AnAgreementAddsItsTabAndEveryOpeningStartsOnCopyright) {
  // Written before the dialog exists, since the agreement tab depends on finding this file during
  // construction.
  write("eula.html", "<html><body><p>Agreement text</p></body></html>");
  AboutDialog dialog;
  ASSERT_EQ(dialog.form().main_tab_widget->count(), 2);
  // The ampersand is part of the tab text: it marks the "r" as the shortcut key.
  EXPECT_EQ(dialog.form().main_tab_widget->tabText(0), "Copy&right");
  EXPECT_EQ(dialog.form().main_tab_widget->tabText(1), "EULA");
  EXPECT_TRUE(dialog.form().eula_textbrowser->toPlainText().contains("Agreement text"));

  dialog.show();
  // The same dialog object is closed on the second tab and shown again, so a start tab chosen only
  // in the constructor would fail here.
  dialog.form().main_tab_widget->setCurrentIndex(1);
  dialog.form().dialog_button_box->button(QDialogButtonBox::Close)->click();
  EXPECT_FALSE(dialog.isVisible());
  dialog.show();
  EXPECT_EQ(dialog.form().main_tab_widget->currentWidget(), dialog.form().copyright_tab);
}

TEST_F(AboutDialogTest, AMissingNoticesDocumentIsLoggedAndLeavesTheBrowserEmpty) {
  QFile::remove(dir_.filePath("third_party_license_info.html"));
  debugOutputEnabled = true;
  // The capture has to be in place before the dialog is built, because the failure is logged
  // during construction.
  orim_test::LogCapture log;
  AboutDialog dialog;
  EXPECT_TRUE(log.contains("Could not open file \"doc:/third_party_license_info.html\": "))
      << log.text();
  EXPECT_TRUE(dialog.form().third_party_components_textbrowser->toPlainText().isEmpty());
}

}  // namespace
