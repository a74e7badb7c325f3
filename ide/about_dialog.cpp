/*
 * Builds the dialog in code and fills it from the build's identity constants and from files found
 * through Qt search-path prefixes. The constructor runs setupUi first, since the later steps use
 * the widgets it creates, then sets texts, connects the slots and loads the two documents. Reading
 * the notices is driven by the browser's history: following a local link or going back ends in
 * onHistoryChanged, which puts the prepared text in place of what the browser loaded. If the
 * notices or a licence text cannot be opened, a line is logged and the dialog goes on.
 */
#include "ide/about_dialog.h"

#include "common/application/application_identity.h"
#include "ide/updates_dialog.h"
#include "libraries/math/math_library_versions.h"
#include "libraries/support/log.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/theme_icons.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const char kNoticesFile[] = "doc:/third_party_license_info.html";
const char kLicenceFolder[] = "doc:/third_party_licenses";
const char kEulaFile[] = "doc:/eula.html";

// The real path behind a "prefix:/name" of the search paths: the first search path that
// holds the name, as QFile resolves it.
QString resolvedPath(const QString& name) {
  // A colon at 0 or 1, or none at all (-1), marks no search path: ":/a" is a Qt resource and
  // "C:/a" has a drive letter, which is why Qt wants prefixes of at least two characters. Such
  // names are just made absolute.
  const int colon = name.indexOf(QLatin1Char(':'));
  if (colon <= 1)
    return QFileInfo(name).absoluteFilePath();
  const QString relative = name.mid(colon + 1);
  const QStringList paths = QDir::searchPaths(name.left(colon));
  for (const QString& path : paths) {
    // For "doc:/eula.html" relative is "/eula.html"; its slash has to go, because QDir::filePath
    // returns an absolute name unchanged and would ignore the search path.
    const QString candidate = QDir(path).filePath(relative.mid(relative.startsWith('/') ? 1 : 0));
    if (QFileInfo::exists(candidate))
      return QFileInfo(candidate).absoluteFilePath();
  }
  // Found nowhere, "doc:/eula.html" still yields a path in the first search path, which then names
  // a file that does not exist; a prefix without search paths gives the name back as it came.
  return paths.isEmpty() ? name : QDir(paths.first()).absoluteFilePath(relative.mid(1));
}

// The prefix has to be resolved first: read as a URL, "doc:" would be a scheme. A file URL also
// lets the browser resolve relative links and lets onHistoryChanged get the path back with
// toLocalFile().
QUrl localUrl(const char* name) {
  return QUrl::fromLocalFile(resolvedPath(QString::fromLatin1(name)));
}

}  // namespace

AboutDialog::AboutDialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {
  setupUi();
  applyDpiScaling(this);

  if (QFileInfo::exists(QStringLiteral("app_images:/logo_about.png")))
    ui_.logo_label->setPixmap(
        getDpiSizedImage(QStringLiteral("app_images:"), QStringLiteral("logo_about.png")));
  else
    ui_.logo_container->hide();
  ui_.text_browser_back_button->setIcon(createThemeIcon("ide_icons:", "go-previous"));

  const QString product = QString::fromLatin1(ApplicationIdentity::kApplicationName);
  setWindowTitle(tr("About %1").arg(product));
  ui_.app_version_label->setText(
      QStringLiteral("<html><head/><body><p><span style=\"font-weight:600;\">%1</span> "
                     "Version %2 (%3)</p></body></html>")
          .arg(product, QLatin1String(ApplicationIdentity::kApplicationVersion), tr("64-bit")));

  const QString web = QString::fromUtf8(ORIM_WEB_ADDRESS);
  const QString mail = QString::fromUtf8(ORIM_SUPPORT_EMAIL);
  // The contact line names both addresses in one sentence, so it is shown only when both are set.
  if (web.isEmpty() || mail.isEmpty()) {
    ui_.app_contact_label->hide();
  } else {
    QString web_text = web;
    web_text.remove(QRegularExpression(QStringLiteral("^.*://")));
    const QString link_style = QStringLiteral("text-decoration: underline; color:#008100;");
    // The addresses go into attributes and into visible text, so they are escaped for HTML; %5,
    // the link style, is used twice.
    ui_.app_contact_label->setText(tr("<p>For more information, contact us at:</p>"
                                      "<p><a href=\"%1\"><span style=\"%5\">%2</span></a> or "
                                      "<a href=\"mailto:%3\"><span style=\"%5\">%4</span></a></p>")
                                       .arg(web.toHtmlEscaped(), web_text.toHtmlEscaped(),
                                            mail.toHtmlEscaped(), mail.toHtmlEscaped(),
                                            link_style));
  }
  ui_.app_copyright_label->setText(tr("Copyright © %1–%2 %3")
                                       .arg(QLatin1String(ORIM_COPYRIGHT_FIRST_YEAR),
                                            QLatin1String(ORIM_COPYRIGHT_LAST_YEAR),
                                            QLatin1String(ApplicationIdentity::kOrganizationName)));

  connect(ui_.check_for_updates_button, &QPushButton::clicked, this,
          &AboutDialog::onCheckForUpdatesClicked);
  ui_.text_browser_navigation_container->hide();
  // Connected before setSource() below, so the first page already reaches these slots.
  connect(ui_.third_party_components_textbrowser, &QTextBrowser::backwardAvailable, this,
          &AboutDialog::onBackwardAvailable);
  connect(ui_.third_party_components_textbrowser, &QTextBrowser::historyChanged, this,
          &AboutDialog::onHistoryChanged);
  connect(ui_.text_browser_back_button, &QPushButton::clicked, this,
          &AboutDialog::onBackButtonClicked);

  // The source makes relative links resolve in the documentation folder and starts the
  // history there; the shown text is the one with its placeholders replaced.
  ui_.third_party_components_textbrowser->setSource(localUrl(kNoticesFile));
  ui_.third_party_components_textbrowser->setHtml(loadThirdPartyNoticesHtml());

  // removeTab() takes the page out of the tab bar without deleting it, so the pointers in the form
  // stay valid when no agreement ships.
  if (QFileInfo::exists(QString::fromLatin1(kEulaFile)))
    ui_.eula_textbrowser->setSource(localUrl(kEulaFile));
  else
    ui_.main_tab_widget->removeTab(ui_.main_tab_widget->indexOf(ui_.eula_tab));

  // Comes last, when the texts are set and the absent parts hidden, and replaces the start size
  // from setupUi.
  resize(minimumSizeHint());
}

AboutDialog::~AboutDialog() = default;

// Creates the widgets and layouts and wires only the button box; the constructor sets the texts
// that depend on the product. Each object name repeats the name of its form field.
void AboutDialog::setupUi() {
  setObjectName(QStringLiteral("AboutDialog"));
  resize(496, 545);
  auto* layout = new QVBoxLayout(this);
  ui_.main_tab_widget = new QTabWidget(this);
  ui_.main_tab_widget->setObjectName(QStringLiteral("main_tab_widget"));
  layout->addWidget(ui_.main_tab_widget);

  // Created without a parent: addTab() below hands the page to the tab widget, which then owns it.
  // The same goes for eula_tab.
  ui_.copyright_tab = new QWidget();
  ui_.copyright_tab->setObjectName(QStringLiteral("copyright_tab"));
  auto* copyright_layout = new QVBoxLayout(ui_.copyright_tab);
  auto* top_row = new QHBoxLayout();
  ui_.logo_container = new QWidget(ui_.copyright_tab);
  ui_.logo_container->setObjectName(QStringLiteral("logo_container"));
  auto* logo_layout = new QVBoxLayout(ui_.logo_container);
  logo_layout->setContentsMargins(0, 0, 0, 0);
  ui_.logo_label = new QLabel(ui_.logo_container);
  ui_.logo_label->setObjectName(QStringLiteral("logo_label"));
  ui_.logo_label->setStyleSheet(QStringLiteral("background: white;"));
  ui_.logo_label->setFrameShape(QFrame::StyledPanel);
  logo_layout->addWidget(ui_.logo_label);
  logo_layout->addStretch();
  top_row->addWidget(ui_.logo_container);

  auto* text_column = new QVBoxLayout();
  ui_.app_version_label = new QLabel(ui_.copyright_tab);
  ui_.app_version_label->setObjectName(QStringLiteral("app_version_label"));
  ui_.app_version_label->setAlignment(Qt::AlignCenter);
  ui_.app_version_label->setMargin(10);
  ui_.app_version_label->setTextFormat(Qt::RichText);
  text_column->addWidget(ui_.app_version_label);
  ui_.app_copyright_label = new QLabel(ui_.copyright_tab);
  ui_.app_copyright_label->setObjectName(QStringLiteral("app_copyright_label"));
  ui_.app_copyright_label->setAlignment(Qt::AlignCenter);
  ui_.app_copyright_label->setTextFormat(Qt::RichText);
  text_column->addWidget(ui_.app_copyright_label);
  ui_.app_contact_label = new QLabel(ui_.copyright_tab);
  ui_.app_contact_label->setObjectName(QStringLiteral("app_contact_label"));
  ui_.app_contact_label->setAlignment(Qt::AlignCenter);
  ui_.app_contact_label->setMargin(10);
  ui_.app_contact_label->setTextFormat(Qt::RichText);
  // The label opens its links itself through the desktop, which works only with the link
  // interaction flags set next.
  ui_.app_contact_label->setOpenExternalLinks(true);
  ui_.app_contact_label->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                                 Qt::LinksAccessibleByKeyboard);
  text_column->addWidget(ui_.app_contact_label);
  text_column->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
  ui_.check_for_updates_button = new QPushButton(tr("Check for Updates..."), ui_.copyright_tab);
  ui_.check_for_updates_button->setObjectName(QStringLiteral("check_for_updates_button"));
  text_column->addWidget(ui_.check_for_updates_button, 0, Qt::AlignRight);
  top_row->addLayout(text_column, 1);
  copyright_layout->addLayout(top_row);

  ui_.label_2 = new QLabel(
      tr("This program includes the following third-party components or portions of them:"),
      ui_.copyright_tab);
  ui_.label_2->setObjectName(QStringLiteral("label_2"));
  ui_.label_2->setWordWrap(true);
  copyright_layout->addWidget(ui_.label_2);
  ui_.third_party_components_textbrowser = new QTextBrowser(ui_.copyright_tab);
  ui_.third_party_components_textbrowser->setObjectName(
      QStringLiteral("third_party_components_textbrowser"));
  ui_.third_party_components_textbrowser->setMinimumHeight(200);
  // Applies to links whose scheme is neither file nor qrc; those go to the desktop. Links to local
  // licence texts load in this browser and so end in onHistoryChanged.
  ui_.third_party_components_textbrowser->setOpenExternalLinks(true);
  copyright_layout->addWidget(ui_.third_party_components_textbrowser, 1);
  ui_.text_browser_navigation_container = new QWidget(ui_.copyright_tab);
  ui_.text_browser_navigation_container->setObjectName(
      QStringLiteral("text_browser_navigation_container"));
  auto* navigation = new QHBoxLayout(ui_.text_browser_navigation_container);
  navigation->setContentsMargins(0, 0, 0, 0);
  ui_.text_browser_back_button = new QPushButton(tr("Back"), ui_.text_browser_navigation_container);
  ui_.text_browser_back_button->setObjectName(QStringLiteral("text_browser_back_button"));
  navigation->addWidget(ui_.text_browser_back_button);
  navigation->addStretch();
  copyright_layout->addWidget(ui_.text_browser_navigation_container);
  ui_.main_tab_widget->addTab(ui_.copyright_tab, tr("Copy&right"));

  ui_.eula_tab = new QWidget();
  ui_.eula_tab->setObjectName(QStringLiteral("eula_tab"));
  auto* eula_layout = new QVBoxLayout(ui_.eula_tab);
  ui_.eula_textbrowser = new QTextBrowser(ui_.eula_tab);
  ui_.eula_textbrowser->setObjectName(QStringLiteral("eula_textbrowser"));
  ui_.eula_textbrowser->setOpenExternalLinks(true);
  eula_layout->addWidget(ui_.eula_textbrowser);
  ui_.main_tab_widget->addTab(ui_.eula_tab, tr("EULA"));

  ui_.dialog_button_box = new QDialogButtonBox(this);
  ui_.dialog_button_box->setObjectName(QStringLiteral("dialog_button_box"));
  ui_.dialog_button_box->setOrientation(Qt::Horizontal);
  ui_.dialog_button_box->setStandardButtons(QDialogButtonBox::Close);
  layout->addWidget(ui_.dialog_button_box);
  connect(ui_.dialog_button_box, &QDialogButtonBox::accepted, this, &AboutDialog::accept);
  connect(ui_.dialog_button_box, &QDialogButtonBox::rejected, this, &AboutDialog::reject);

  // Each call places its second widget right after its first, so the chain has to be built from
  // front to back.
  setTabOrder(ui_.main_tab_widget, ui_.check_for_updates_button);
  setTabOrder(ui_.check_for_updates_button, ui_.third_party_components_textbrowser);
  setTabOrder(ui_.third_party_components_textbrowser, ui_.text_browser_back_button);
  setTabOrder(ui_.text_browser_back_button, ui_.eula_textbrowser);
}

// Read anew on each call, because going back makes the browser reload the raw file and the
// placeholders have to be replaced again.
QString AboutDialog::loadThirdPartyNoticesHtml() const {
  QFile file(QString::fromLatin1(kNoticesFile));
  if (!file.open(QIODevice::ReadOnly)) {
    logError(QStringLiteral("Could not open file \"%1\": %2")
                 .arg(QString::fromLatin1(kNoticesFile), file.errorString()));
    return QString();
  }
  QString html = QString::fromUtf8(file.readAll());
  // The folder becomes a file URL, so "[LICDIR]/a.txt" turns into a link the browser can open
  // itself.
  html.replace(QLatin1String("[LICDIR]"), localUrl(kLicenceFolder).toString());
  // qVersion() is the Qt library loaded at run time, which may differ from the one compiled
  // against.
  html.replace(QLatin1String("[QT_VERSION]"), QString::fromLatin1(qVersion()));
  html.replace(QLatin1String("[MKL_VERSION]"), mathLibraryVersionsText());
  return html;
}

// Runs after each step in the history, when the browser has loaded the source. setHtml() changes
// neither source nor history, so it does not bring this slot back.
void AboutDialog::onHistoryChanged() {
  QTextBrowser* browser = ui_.third_party_components_textbrowser;
  // Nothing to go back to means the first page, the notices: either the initial load or a return
  // by Back.
  if (!browser->isBackwardAvailable()) {
    browser->setHtml(loadThirdPartyNoticesHtml());
    return;
  }
  // A licence text reached by a link: shown as it stands, escaped so that texts such as
  // "<https://...>" stay visible.
  const QString path = browser->source().toLocalFile();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    logError(QStringLiteral("Could not open file \"%1\": %2").arg(path, file.errorString()));
    return;
  }
  browser->setHtml(
      QStringLiteral("<pre>%1</pre>").arg(QString::fromUtf8(file.readAll()).toHtmlEscaped()));
}

void AboutDialog::onBackwardAvailable(bool available) {
  ui_.text_browser_navigation_container->setVisible(available);
}

// The text shown afterwards comes from onHistoryChanged, since backward() emits historyChanged().
void AboutDialog::onBackButtonClicked() {
  ui_.third_party_components_textbrowser->backward();
}

void AboutDialog::onCheckForUpdatesClicked() {
  UpdatesDialog dialog(this);
  dialog.exec();
}

// show() and exec() both come through here, so a dialog shown again starts on the first tab
// whatever was open before.
void AboutDialog::setVisible(bool visible) {
  QDialog::setVisible(visible);
  if (visible)
    ui_.main_tab_widget->setCurrentWidget(ui_.copyright_tab);
}

void AboutDialog::closeEvent(QCloseEvent* event) {
  // The title bar's close ends the dialog as Close does.
  event->ignore();
  // Close has the reject role: click() makes the button box emit rejected(), and reject() hides
  // the dialog. The ignored event keeps Qt from closing it a second way.
  ui_.dialog_button_box->button(QDialogButtonBox::Close)->click();
}
