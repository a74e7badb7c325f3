/*
 * Asks the update server for the newest version and shows how the installed one compares.
 * onCheckUpdatesButtonClicked() runs once after construction and again on a click: it builds the
 * request address, starts the transfer and limits its size and time. A transfer that completes,
 * fails or is cut off leads to onNetworkAccessFinished(), which sorts out the failures, has
 * parseReply() turn the XML into a version map and a message, and fills the labels. Properties on
 * the reply carry the reason for an abort. Links in the labels and the message go through
 * openWebLink().
 */
#include "ide/updates_dialog.h"

#include "common/application/application_identity.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/modal_questions.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QSpacerItem>
#include <QStringList>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVersionNumber>
#include <QXmlStreamReader>

namespace {

const char kPlatform[] = "win64";
const char kBranding[] = "orim";
// The format requested from the server and the only one parseReply() accepts.
const int kReplyVersion = 2;
const char kDocumentType[] = "PelzoUpdateInformation";
// Set on a reply just before abort(). Qt reports both kinds of abort as the same cancelled
// operation, so these properties tell an oversized reply from a late one.
const char kTooLargeProperty[] = "orim_reply_too_large";

const char kTimedOutProperty[] = "orim_reply_timed_out";

QString& testUrl() {
  static QString url;
  return url;
}

int& transferTimeout() {
  static int timeout_ms = UpdatesDialog::kTransferTimeoutMs;
  return timeout_ms;
}

// The server's message is network input: a document that loads no resource at all, so no
// image, style sheet or other file named by it is ever read (a device or FIFO named as an
// image would exhaust memory or block the window).
class UntrustedDocument : public QTextDocument {
 public:
  using QTextDocument::QTextDocument;

 protected:
  // The base class isn't called, because it would pass the request on to the parent text browser,
  // which reads files.
  QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

// Links from the server open only as web pages, in the desktop's browser.
void openWebLink(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && url.isValid() &&
      !url.host().isEmpty()) {
    QDesktopServices::openUrl(url);
    return;
  }
  logWarning(QString::fromUtf8(PELZO_FUNCTION_PREFIX) +
             QStringLiteral("Link not opened, only web addresses are: ") +
             url.toString(QUrl::FullyEncoded));
}

struct VersionEntry {
  QString version;
  QString url;
};

// Gives HTML for a rich text label. Both parts are escaped, quotes included, so neither can end
// the attribute or add markup. The two values go into one arg() call: with two calls, a percent
// escape such as %1F in the address would be taken for a placeholder.
QString linkText(const VersionEntry& entry) {
  if (entry.url.isEmpty())
    return entry.version.toHtmlEscaped();
  return QStringLiteral("<a href=\"%1\">%2</a>")
      .arg(entry.url.toHtmlEscaped(), entry.version.toHtmlEscaped());
}

void warnUnknownElement(const QXmlStreamReader& xml, const QString& prefix) {
  logWarning(prefix + QStringLiteral("While reading XML: Unknown element \"%1\" encountered "
                                     "(line %2, col %3).")
                          .arg(xml.name().toString())
                          .arg(xml.lineNumber())
                          .arg(xml.columnNumber()));
}

// Reads the reply into the entries (ordered by version, the first of equal versions kept)
// and the message; the reader's error tells whether the reply was usable.
void parseReply(QXmlStreamReader& xml, QMap<QVersionNumber, VersionEntry>& entries,
                QString& message, const QString& prefix) {
  bool found_dtd = false;
  // Stops at the document type declaration, which precedes the root element. A document without
  // one is read to its end, leaves the name empty and fails the check below.
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.tokenType() == QXmlStreamReader::DTD) {
      found_dtd = true;
      break;
    }
  }
  if (!xml.hasError()) {
    const QString name = found_dtd ? xml.dtdName().toString() : QString();
    if (name != QLatin1String(kDocumentType)) {
      logWarning(QStringLiteral("While loading update information XML: DTD mismatch, "
                                "expecting \"%1\", found \"%2\".")
                     .arg(QLatin1String(kDocumentType), name));
      xml.raiseError(QObject::tr("The specified file is not a valid update information file."));
    }
  }
  if (xml.hasError() || !xml.readNextStartElement())
    return;

  if (xml.name() == QLatin1String("updateInfo")) {
    bool ok = false;
    int version = xml.attributes().value(QLatin1String("version")).toInt(&ok);
    // A missing or unreadable version counts as 1, so the value abc is reported as unsupported
    // version 1.
    if (!ok || version < 1)
      version = 1;
    if (version != kReplyVersion) {
      xml.raiseError(
          QObject::tr("The supplied update information has unsupported version %1.").arg(version));
      return;
    }
    if (xml.attributes()
            .value(QLatin1String("product"))
            .compare(QLatin1String(kBranding), Qt::CaseInsensitive) != 0) {
      // Information for another product is no error: the entries stay empty and the dialog reports
      // that no new version information was found.
      xml.skipCurrentElement();
      return;
    }
    // Each branch has to consume its element up to the end tag, or the loop would step into its
    // children or stop at its end tag instead of reaching the next sibling.
    while (xml.readNextStartElement()) {
      if (xml.name() == QLatin1String("url")) {
        const QXmlStreamAttributes attributes = xml.attributes();
        if (attributes.value(QLatin1String("platform")) == QLatin1String(kPlatform)) {
          const VersionEntry entry{attributes.value(QLatin1String("version")).toString(),
                                   attributes.value(QLatin1String("url")).toString()};
          // Only the leading numeric part counts: 2.1-beta becomes 2.1 and is dropped if 2.1 came
          // first. Text without a leading number gives a null version, which sorts below the
          // others.
          const QVersionNumber number = QVersionNumber::fromString(entry.version);
          if (!entries.contains(number))
            entries.insert(number, entry);
        }
        xml.skipCurrentElement();
      } else if (xml.name() == QLatin1String("message")) {
        // readElementText() raises an error at a child element, so HTML in the message must come
        // escaped or as CDATA. A later message replaces an earlier one.
        message = xml.readElementText();
      } else {
        warnUnknownElement(xml, prefix);
        xml.skipCurrentElement();
      }
    }
  } else if (xml.name() == QLatin1String("errorMessage")) {
    // Raises no error, so such a reply ends like one without versions, and its text isn't shown.
    xml.skipCurrentElement();
  } else {
    warnUnknownElement(xml, prefix);
    xml.skipCurrentElement();
  }
}

}  // namespace

UpdatesDialog::UpdatesDialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {
  setupUi();
  applyDpiScaling(this);
  ui_.current_version_value_label->setText(QStringLiteral("%1 (%2)").arg(
      QLatin1String(ApplicationIdentity::kApplicationVersion), tr("64-bit")));
  ui_.message_textbrowser->hide();
  connect(ui_.check_updates_button, &QPushButton::clicked, this,
          &UpdatesDialog::onCheckUpdatesButtonClicked);
  // The zero timer runs the first check from the event loop, after the constructor has finished.
  QTimer::singleShot(0, this, &UpdatesDialog::onCheckUpdatesButtonClicked);
  // Replaces the size from setupUi(). The message browser is hidden by now, so its 500 by 300
  // minimum doesn't count.
  resize(minimumSizeHint());
}

UpdatesDialog::~UpdatesDialog() = default;

QString UpdatesDialog::updateCheckUrl() {
  return testUrl().isEmpty() ? QString::fromUtf8(ORIM_UPDATE_CHECK_URL) : testUrl();
}

void UpdatesDialog::setUpdateCheckUrlForTesting(const QString& url) {
  testUrl() = url;
}

void UpdatesDialog::setTransferTimeoutForTesting(int timeout_ms) {
  transferTimeout() = timeout_ms > 0 ? timeout_ms : kTransferTimeoutMs;
}

void UpdatesDialog::setupUi() {
  setObjectName(QStringLiteral("UpdatesDialog"));
  resize(518, 450);
  setWindowTitle(tr("Check for Updates"));
  auto* layout = new QVBoxLayout(this);

  ui_.main_tab_widget = new QWidget(this);
  ui_.main_tab_widget->setObjectName(QStringLiteral("main_tab_widget"));
  auto* main_layout = new QVBoxLayout(ui_.main_tab_widget);
  main_layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(ui_.main_tab_widget, 1);

  const auto value_label = [this](const char* name, const QString& text) {
    auto* label = new QLabel(text, ui_.main_tab_widget);
    label->setObjectName(QString::fromLatin1(name));
    // The download links come from the server too.
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                   Qt::LinksAccessibleByKeyboard);
    connect(label, &QLabel::linkActivated, label,
            [](const QString& link) { openWebLink(QUrl(link)); });
    return label;
  };
  auto* form = new QFormLayout();
  form->setObjectName(QStringLiteral("formLayout"));
  form->setContentsMargins(0, 0, 0, 0);
  ui_.label = new QLabel(tr("Installed version:"), ui_.main_tab_widget);
  ui_.label->setObjectName(QStringLiteral("label"));
  ui_.current_version_value_label = value_label("current_version_value_label", tr("Unknown"));
  ui_.current_version_value_label->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));
  form->addRow(ui_.label, ui_.current_version_value_label);
  ui_.label_2 = new QLabel(tr("Latest version:"), ui_.main_tab_widget);
  ui_.label_2->setObjectName(QStringLiteral("label_2"));
  ui_.latest_version_value_label = value_label("latest_version_value_label", tr("Unknown"));
  ui_.latest_version_value_label->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));
  ui_.latest_version_value_label->setTextFormat(Qt::RichText);
  form->addRow(ui_.label_2, ui_.latest_version_value_label);
  main_layout->addLayout(form);

  auto* status_layout = new QVBoxLayout();
  status_layout->setContentsMargins(0, 0, 0, 0);
  ui_.status_value_label = value_label("status_value_label", tr("[status placeholder]"));
  ui_.status_value_label->setTextFormat(Qt::RichText);
  ui_.status_value_label->setWordWrap(true);
  status_layout->addWidget(ui_.status_value_label);
  ui_.message_textbrowser = new QTextBrowser(ui_.main_tab_widget);
  ui_.message_textbrowser->setObjectName(QStringLiteral("message_textbrowser"));
  ui_.message_textbrowser->setMinimumSize(500, 300);
  // Must be in place before the first setHtml(), so that the message is loaded into it. The
  // browser owns the document as its parent.
  ui_.message_textbrowser->setDocument(new UntrustedDocument(ui_.message_textbrowser));
  // No navigation inside the dialog: a clicked link is handed to the desktop, web pages only.
  ui_.message_textbrowser->setOpenLinks(false);
  ui_.message_textbrowser->setOpenExternalLinks(false);
  connect(ui_.message_textbrowser, &QTextBrowser::anchorClicked, this, &openWebLink);
  status_layout->addWidget(ui_.message_textbrowser, 1);
  main_layout->addLayout(status_layout, 1);

  auto* bottom = new QHBoxLayout();
  ui_.check_updates_button = new QPushButton(tr("Check for updates"), this);
  ui_.check_updates_button->setObjectName(QStringLiteral("check_updates_button"));
  bottom->addWidget(ui_.check_updates_button);
  ui_.dialog_button_box = new QDialogButtonBox(this);
  ui_.dialog_button_box->setObjectName(QStringLiteral("dialog_button_box"));
  ui_.dialog_button_box->setOrientation(Qt::Horizontal);
  ui_.dialog_button_box->setStandardButtons(QDialogButtonBox::Close);
  bottom->addWidget(ui_.dialog_button_box);
  layout->addLayout(bottom);
  connect(ui_.dialog_button_box, &QDialogButtonBox::accepted, this, &UpdatesDialog::accept);
  connect(ui_.dialog_button_box, &QDialogButtonBox::rejected, this, &UpdatesDialog::reject);
}

void UpdatesDialog::onCheckUpdatesButtonClicked() {
  ui_.status_value_label->setText(QStringLiteral("<i>%1</i>").arg(tr("Checking for updates...")));

  // A new manager abandons a check still under way.
  network_ = std::make_unique<QNetworkAccessManager>();
  connect(network_.get(), &QNetworkAccessManager::finished, this,
          &UpdatesDialog::onNetworkAccessFinished);

  QString url = updateCheckUrl();
  // An address without a query continues as ?&replyVersion=2&branding=orim and so on; one that
  // ends in ?a=b continues with &replyVersion=2.
  if (!url.contains(QLatin1Char('?')))
    url += QLatin1Char('?');
  url += QStringLiteral("&replyVersion=%1").arg(kReplyVersion);
  const QList<QPair<QString, QString>> keys = {
      {QStringLiteral("branding"), QLatin1String(kBranding)},
      {QStringLiteral("platform"), QLatin1String(kPlatform)},
      {QStringLiteral("currentVersion"), QLatin1String(ApplicationIdentity::kApplicationVersion)},
  };
  for (const auto& key : keys) url += QLatin1Char('&') + key.first + QLatin1Char('=') + key.second;
  logDump(QString::fromUtf8(PELZO_FUNCTION_PREFIX) + QStringLiteral("Checking update URL: ") + url);

  QNetworkReply* reply = network_->get(QNetworkRequest(QUrl(url)));
  // A reply beyond the limit is no update information; stop reading it at once.
  const auto check_size = [reply] {
    // Nothing is read before the end, so bytesAvailable() is the size received so far; exactly the
    // limit still passes. The length header catches a large reply before its body arrives, and a
    // missing header counts as 0.
    if (reply->bytesAvailable() > kMaximumReplySize ||
        reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kMaximumReplySize) {
      // The mark must be set before abort(), which finishes the reply and so leads to
      // onNetworkAccessFinished(), where it is read.
      reply->setProperty(kTooLargeProperty, true);
      reply->abort();
    }
  };
  connect(reply, &QNetworkReply::metaDataChanged, reply, check_size);
  connect(reply, &QNetworkReply::readyRead, reply, check_size);
  // One deadline for the whole transfer: a server that answers slowly, or trickles, ends the
  // check as surely as one that never answers.
  auto* deadline = new QTimer(reply);
  // The timer is a child of the reply and goes with it. Arriving data doesn't restart it.
  deadline->setSingleShot(true);
  connect(deadline, &QTimer::timeout, reply, [reply] {
    reply->setProperty(kTimedOutProperty, true);
    reply->abort();
  });
  deadline->start(transferTimeout());
}

void UpdatesDialog::onNetworkAccessFinished(QNetworkReply* reply) {
  const QString prefix = QString::fromUtf8(PELZO_FUNCTION_PREFIX);
  const QString error_heading = tr("Error checking for updates");
  const QString invalid = tr("The server returned invalid information.");
  // deleteLater() is used because the reply may still be sending the signal that led here; called
  // up front, it covers each return below.
  reply->deleteLater();
  // Both aborts made by the dialog are tested before the general error, since abort() sets an
  // error too and would otherwise be shown as a cancelled operation.
  if (reply->property(kTooLargeProperty).toBool()) {
    logDump(prefix +
            QStringLiteral("Reply larger than %1 bytes abandoned.").arg(kMaximumReplySize));
    ui_.status_value_label->setText(QStringLiteral("<b>%1:</b> %2").arg(error_heading, invalid));
    return;
  }
  if (reply->property(kTimedOutProperty).toBool()) {
    // Dividing by 1000.0 keeps fractions: 1500 ms reads as 1.5 s.
    const QString reason = tr("The update server did not answer within %1 s.")
                               .arg(QString::number(transferTimeout() / 1000.0));
    logDump(prefix + reason);
    ui_.status_value_label->setText(QStringLiteral("<b>%1</b>").arg(error_heading));
    modalQuestions().critical(this, tr("Error Retrieving Update Information"), reason);
    return;
  }
  const QByteArray body = reply->readAll();
  logDump(prefix + QStringLiteral("Error status: ") + reply->errorString());
  logDump(prefix + QStringLiteral("Received data:\n") + QString::fromUtf8(body));

  if (reply->error() != QNetworkReply::NoError) {
    ui_.status_value_label->setText(QStringLiteral("<b>%1</b>").arg(error_heading));
    modalQuestions().critical(this, tr("Error Retrieving Update Information"),
                              reply->errorString());
    return;
  }

  QXmlStreamReader xml(body);
  QMap<QVersionNumber, VersionEntry> entries;
  QString message;
  parseReply(xml, entries, message, prefix);
  if (xml.hasError()) {
    ui_.status_value_label->setText(QStringLiteral("<b>%1:</b> %2").arg(error_heading, invalid));
    logDump(prefix + QStringLiteral("XML error: ") + xml.errorString());
    return;
  }

  // Shown before the entries are checked, so the server can send a message without any version. A
  // blank one leaves the browser as it was.
  if (!message.trimmed().isEmpty()) {
    ui_.message_textbrowser->setHtml(message);
    ui_.message_textbrowser->show();
  }
  if (entries.isEmpty()) {
    ui_.status_value_label->setText(
        QStringLiteral("<b>%1:</b> %2")
            .arg(error_heading, tr("No new version information found.")));
    return;
  }

  // The map is sorted by version number, so last() is the highest. Its version text can be empty
  // only when no entry had a usable number.
  const VersionEntry latest = entries.last();
  if (!latest.version.isEmpty())
    ui_.latest_version_value_label->setText(linkText(latest));
  // Negative means the installed version is older. Segments compare as numbers, so installed 1.9
  // against offered 1.10 gives a negative value, though as text 1.10 would sort first. An empty
  // version counts as equal.
  const int comparison =
      latest.version.isEmpty()
          ? 0
          : QVersionNumber::compare(
                QVersionNumber::fromString(QLatin1String(ApplicationIdentity::kApplicationVersion)),
                QVersionNumber::fromString(latest.version));

  // An older version gets the outdated line, plus the download line if there is an address. An
  // installed version newer than the offered one gets only the download line, an equal one the
  // offer to download again. Without an address, equal and newer both end as up to date.
  QStringList lines;
  if (comparison < 0)
    lines << tr("Your version is <span style=\"color: red;\">outdated</span>.<br/>");
  if (!latest.url.isEmpty()) {
    if (comparison != 0)
      lines << tr("You can download the latest version: %1").arg(linkText(latest));
    else
      lines << tr("You have the <b>latest version</b>. You can re-download it: %1")
                   .arg(linkText(latest));
  }
  if (lines.isEmpty())
    lines << tr("Your version is <b>up to date.</b>");
  ui_.status_value_label->setText(lines.join(QStringLiteral("<br/>")));
}
