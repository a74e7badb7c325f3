// The update check against a loopback HTTP server of the test: the request it sends and how
// each kind of reply shows.

#include "ide/updates_dialog.h"
#include "testing/event_loop.h"
#include "testing/log_capture.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QHostAddress>
#include <QImage>
#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Answers every request with one fixed response and records the request lines.
class LoopbackServer {
 public:
  // Port 0 lets the system pick a free port, so runs side by side do not collide; url() asks the
  // server for the port it got.
  LoopbackServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    // The inner loop takes every waiting connection, since one newConnection signal may stand for
    // several.
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          // A request may arrive in pieces, so the bytes are gathered until the blank line that
          // ends an HTTP header. The buffer is shared by all connections, which works as long as
          // requests come one after another.
          request_ += socket->readAll();
          if (!request_.contains("\r\n\r\n"))
            return;
          // The second word of the request line is the target: "GET /a?x=1 HTTP/1.1" gives
          // "/a?x=1", query included.
          paths << QString::fromLatin1(request_.split(' ').value(1));
          request_.clear();
          // The response is read at this moment, so reply() has to be called before the dialog
          // that is meant to receive it is made.
          socket->write(response_);
          // disconnectFromHost() sends what is still buffered before it closes, so the body
          // arrives whole.
          socket->disconnectFromHost();
        });
        // The socket is the sender of this signal and must not be deleted inside its own handler;
        // deleteLater() waits for the event loop.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }

  QString url(const QString& path = QStringLiteral("/orim/update-check/")) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
  }
  void reply(const QByteArray& body, int status = 200) {
    // Content-Length counts the bytes of this body, and each call replaces the previous response.
    // Any status but 200 gets the reason phrase of a 500.
    response_ = "HTTP/1.1 " + QByteArray::number(status) +
                (status == 200 ? " OK" : " Internal Server Error") +
                "\r\nContent-Type: text/xml\r\nConnection: close\r\nContent-Length: " +
                QByteArray::number(body.size()) + "\r\n\r\n" + body;
  }

  QStringList paths;

 private:
  QTcpServer server_;
  QByteArray request_;
  QByteArray response_;
};

// Wraps `inner` unescaped into a reply with the expected document type and root; callers escape it
// themselves. The default product is upper case although the request says branding=orim, so the
// accepted replies also show that its case does not matter.
QByteArray updateInfo(const QByteArray& inner,
                      const QByteArray& root_attributes = "version=\"2\" product=\"ORIM\"") {
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE PelzoUpdateInformation>\n<updateInfo " +
         root_attributes + ">" + inner + "</updateInfo>\n";
}

// The address goes into the attribute as it is, so an ampersand in it must be passed as "&amp;".
QByteArray entry(const char* version, const char* url, const char* platform = "win64") {
  return QByteArray("<url platform=\"") + platform + "\" version=\"" + version + "\" url=\"" + url +
         "\"/>";
}

const char kInvalid[] =
    "<b>Error checking for updates:</b> The server returned invalid information.";
const char kNoVersion[] = "<b>Error checking for updates:</b> No new version information found.";

class UpdatesDialogTest : public orim_test::WidgetTest {
 protected:
  // The address has to be set before a dialog exists, because check() does nothing but create one
  // and wait. Each test has its own fixture and therefore its own server with an empty list of
  // paths.
  void SetUp() override { UpdatesDialog::setUpdateCheckUrlForTesting(server_.url()); }
  // The address is static and would outlive this server and its port, so it is cleared for the
  // tests that follow.
  void TearDown() override { UpdatesDialog::setUpdateCheckUrlForTesting(QString()); }

  // Opens a dialog and waits until its first check is evaluated.
  std::unique_ptr<UpdatesDialog> check() {
    auto dialog = std::make_unique<UpdatesDialog>();
    QLabel* status = dialog->form().status_value_label;
    // The check is over once the label shows neither its form placeholder nor an italic text,
    // which stands there while the request runs. A timeout is a non-fatal failure: the dialog is
    // still returned and the caller's comparison shows where it stopped.
    EXPECT_TRUE(waitUntil(
        [status] {
          return status->text() != "[status placeholder]" && !status->text().startsWith("<i>");
        },
        10000));
    return dialog;
  }

  LoopbackServer server_;
};

TEST_F(UpdatesDialogTest, SendsTheQueryAndShowsTheInstalledVersion) {
  server_.reply(updateInfo(entry("2021.05.05", "")));
  auto dialog = check();
  EXPECT_EQ(dialog->windowTitle(), "Check for Updates");
  EXPECT_EQ(dialog->form().current_version_value_label->text(), "2021.05.05 (64-bit)");
  ASSERT_EQ(server_.paths.size(), 1);
  // The keys are appended with a leading "&" even when the address has no query, hence "?&";
  // below, the same text follows "channel=beta" directly.
  EXPECT_EQ(server_.paths[0],
            "/orim/update-check/"
            "?&replyVersion=2&branding=orim&platform=win64&currentVersion=2021.05.05");

  // An address with a query of its own gets the keys behind it.
  UpdatesDialog::setUpdateCheckUrlForTesting(server_.url("/orim/update-check/?channel=beta"));
  // The new dialog finishes its check before the assignment destroys the old one. The server goes
  // on recording, so this request is the second path.
  dialog = check();
  ASSERT_EQ(server_.paths.size(), 2);
  EXPECT_EQ(server_.paths[1],
            "/orim/update-check/?channel=beta"
            "&replyVersion=2&branding=orim&platform=win64&currentVersion=2021.05.05");
}

TEST_F(UpdatesDialogTest, RepliesShowAsTheirStatus) {
  // Each case is a whole reply and the label texts it must lead to. The truncated one keeps 120
  // bytes: 95 reach the end of the updateInfo start tag, and the other 25 end inside the url
  // element. Where several versions are offered, the highest counts: 1.2.0 ranks above 1.2, and
  // the first 1.2 wins over its duplicate.
  const struct {
    const char* name;
    QByteArray body;
    QString status;
    QString latest;  // empty: stays "Unknown"
  } cases[] = {
      {"outdated",
       updateInfo(entry("2021.05.05", "https://example.org/a") +
                  entry("2021.10.1", "https://example.org/b?x=1&amp;y=2")),
       "Your version is <span style=\"color: red;\">outdated</span>.<br/><br/>You can download "
       "the latest version: <a href=\"https://example.org/b?x=1&amp;y=2\">2021.10.1</a>",
       "<a href=\"https://example.org/b?x=1&amp;y=2\">2021.10.1</a>"},
      {"up to date without address", updateInfo(entry("2021.05.05", "")),
       "Your version is <b>up to date.</b>", "2021.05.05"},
      {"latest with address", updateInfo(entry("2021.05.05", "https://example.org/a")),
       "You have the <b>latest version</b>. You can re-download it: "
       "<a href=\"https://example.org/a\">2021.05.05</a>",
       "<a href=\"https://example.org/a\">2021.05.05</a>"},
      {"lower latest", updateInfo(entry("2020.1", "https://example.org/old")),
       "You can download the latest version: <a href=\"https://example.org/old\">2020.1</a>",
       "<a href=\"https://example.org/old\">2020.1</a>"},
      {"1.2 and 1.2.0 are two entries, a second 1.2 is dropped",
       updateInfo(entry("1.2", "https://example.org/first") + entry("1.2.0", "https://x/120") +
                  entry("1.2", "https://example.org/second")),
       "You can download the latest version: <a href=\"https://x/120\">1.2.0</a>",
       "<a href=\"https://x/120\">1.2.0</a>"},
      {"platform compared with case", updateInfo(entry("2030.1", "https://x", "Win64")), kNoVersion,
       ""},
      {"no product", updateInfo(entry("2030.1", "https://x"), "version=\"2\""), kNoVersion, ""},
      {"other product", updateInfo(entry("2030.1", "https://x"), "version=\"2\" product=\"y\""),
       kNoVersion, ""},
      {"other root",
       "<!DOCTYPE PelzoUpdateInformation><other>" + entry("2030.1", "https://x") + "</other>",
       kNoVersion, ""},
      {"version 3", updateInfo(entry("2030.1", "https://x"), "version=\"3\" product=\"orim\""),
       kInvalid, ""},
      {"no version", updateInfo(entry("2030.1", "https://x"), "product=\"orim\""), kInvalid, ""},
      {"other document type",
       "<!DOCTYPE Other><updateInfo version=\"2\" product=\"orim\">" +
           entry("2030.1", "https://x") + "</updateInfo>",
       kInvalid, ""},
      {"no document type",
       "<updateInfo version=\"2\" product=\"orim\">" + entry("2030.1", "https://x") +
           "</updateInfo>",
       kInvalid, ""},
      {"empty body", "", kInvalid, ""},
      {"not well-formed", updateInfo(entry("2030.1", "https://x")).left(120), kInvalid, ""},
      {"element inside the message",
       updateInfo(entry("2030.1", "https://x") + "<message>a<b>c</b></message>"), kInvalid, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The reply is replaced before the dialog is made, so each case has a fresh dialog and no
    // state of the one before.
    server_.reply(c.body);
    auto dialog = check();
    EXPECT_EQ(dialog->form().status_value_label->text(), c.status);
    EXPECT_EQ(dialog->form().latest_version_value_label->text(),
              c.latest.isEmpty() ? QString("Unknown") : c.latest);
    // The dialog is never shown here, so isVisible() would be false in every case; isVisibleTo()
    // tells whether the browser would appear along with the dialog.
    EXPECT_FALSE(dialog->form().message_textbrowser->isVisibleTo(dialog.get()));
  }
}

TEST_F(UpdatesDialogTest, TheLogNamesTheUnsupportedFormatVersion) {
  // A missing version attribute is reported as version 1, so the second reply fails on the same
  // check as the first.
  for (const auto& c : {std::make_pair(QByteArray("version=\"3\" product=\"orim\""), "version 3."),
                        std::make_pair(QByteArray("product=\"orim\""), "version 1.")}) {
    debugOutputEnabled = true;
    // A capture per pass keeps the first pass's message from satisfying the second, and it has to
    // exist before the check starts.
    orim_test::LogCapture log;
    server_.reply(updateInfo(entry("2030.1", "https://x"), c.first));
    auto dialog = check();
    EXPECT_TRUE(log.contains(std::string("XML error: The supplied update information has "
                                         "unsupported ") +
                             c.second))
        << log.text();
  }
}

TEST_F(UpdatesDialogTest, MessagesShowUnlessBlank) {
  // The message holds just spaces, a newline and a tab, which counts as no message.
  server_.reply(updateInfo("<message>  \n\t </message>" + entry("2021.05.05", "")));
  auto dialog = check();
  EXPECT_FALSE(dialog->form().message_textbrowser->isVisibleTo(dialog.get()));

  // Shown even when no version is usable.
  server_.reply(updateInfo("<message>Maintenance &amp; news</message>"));
  dialog = check();
  EXPECT_EQ(dialog->form().status_value_label->text(), kNoVersion);
  EXPECT_TRUE(dialog->form().message_textbrowser->isVisibleTo(dialog.get()));
  // The entity is resolved on the way to the browser, so the reader sees a plain ampersand.
  EXPECT_EQ(dialog->form().message_textbrowser->toPlainText(), "Maintenance & news");
}

TEST_F(UpdatesDialogTest, HttpErrorsAskWithACriticalBox) {
  orim_test::AnsweredQuestions questions;
  // The answer is queued before the check, since the box opens while check() is still waiting and
  // nobody else would close it.
  questions.answer(orim_test::Answer::press(QMessageBox::Ok));
  server_.reply("<html>oops</html>", 500);
  auto dialog = check();
  EXPECT_EQ(dialog->form().status_value_label->text(), "<b>Error checking for updates</b>");
  ASSERT_EQ(questions.asked().size(), 1u);
  EXPECT_EQ(questions.asked()[0].icon, QMessageBox::Critical);
  EXPECT_EQ(questions.asked()[0].title, "Error Retrieving Update Information");
  // The wording of the error is left open; it just has to be there.
  EXPECT_FALSE(questions.asked()[0].text.isEmpty());
}

TEST_F(UpdatesDialogTest, AnOversizedReplyIsInvalidInformation) {
  // Well-formed and usable, but beyond the limit.
  QByteArray padding(2 * 1024 * 1024, ' ');
  // 2 MiB of spaces between elements is legal XML, and the same entry would otherwise be offered
  // as 2030.1, so the size alone makes this reply invalid.
  server_.reply(updateInfo(entry("2030.1", "https://x") + padding));
  auto dialog = check();
  EXPECT_EQ(dialog->form().status_value_label->text(), kInvalid);
  EXPECT_EQ(dialog->form().latest_version_value_label->text(), "Unknown");
}

// Records what the desktop was asked to open, per scheme.
class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  UrlRecorder() {
    // Taking over "file" as well means that a local file handed to the desktop would be recorded
    // here instead of starting a program. The handler is called by name, which is why open() is
    // invokable.
    for (const char* scheme : {"http", "https", "file"})
      QDesktopServices::setUrlHandler(scheme, this, "open");
  }
  ~UrlRecorder() override {
    // URL handlers are process-wide, so they are removed together with the object they call.
    for (const char* scheme : {"http", "https", "file"}) QDesktopServices::unsetUrlHandler(scheme);
  }
  Q_INVOKABLE void open(const QUrl& url) { opened << url; }
  QList<QUrl> opened;
};

// Clicks the middle of the first character of `text` in the browser.
void clickText(QTextBrowser* browser, const QString& text) {
  // The first occurrence counts, so a link text must not appear earlier in the message.
  const int at = browser->toPlainText().indexOf(text);
  ASSERT_GE(at, 0) << text.toStdString();
  QTextCursor cursor(browser->document());
  cursor.setPosition(at);
  const QRect before = browser->cursorRect(cursor);
  cursor.setPosition(at + 1);
  const QRect after = browser->cursorRect(cursor);
  // The caret positions before and after the character enclose it: at x = 10 and x = 18 the click
  // lands at 14. cursorRect() gives viewport coordinates, which is why the click goes to the
  // viewport.
  const QPoint point((before.left() + after.left()) / 2, before.center().y());
  QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, point);
}

TEST_F(UpdatesDialogTest, TheMessageLoadsNothingAndOpensOnlyWebLinks) {
  QTemporaryDir dir;
  const QString image = dir.filePath("logo.png");
  QImage pixels(40, 40, QImage::Format_RGB32);
  pixels.fill(Qt::red);
  // The image really exists and can be read, so a null resource later means that it was not
  // loaded, not that it was missing.
  ASSERT_TRUE(pixels.save(image));
  const QUrl image_url = QUrl::fromLocalFile(image);
  const QUrl local = QUrl::fromLocalFile(dir.filePath("secret.txt"));
  QFile secret(local.toLocalFile());
  ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
  secret.write("not for the dialog");
  secret.close();
  // The message is text in the reply, its HTML escaped.
  const QString html = QStringLiteral(
                           "<p>News <img src=\"%1\"> <img src=\"file:///dev/zero\"></p>"
                           "<p><a href=\"%2\">LOCAL</a> <a href=\"https://example.org/n\">WEB</a> "
                           "<a href=\"qrc:/x\">QRC</a></p>")
                           .arg(image_url.toString(), local.toString());
  // Unescaped, the tags would be elements inside the message, which makes the whole reply invalid.
  server_.reply(updateInfo("<message>" + html.toHtmlEscaped().toUtf8() + "</message>" +
                           entry("2030.1", "file:///etc/hostname")));
  UrlRecorder desktop;
  auto dialog = check();
  // The clicks need a dialog that is laid out on screen.
  dialog->show();
  QTextBrowser* browser = dialog->form().message_textbrowser;
  ASSERT_TRUE(browser->isVisible());
  EXPECT_TRUE(browser->document()->resource(QTextDocument::ImageResource, image_url).isNull());
  const QString shown = browser->toPlainText();

  for (const char* link : {"LOCAL", "QRC"}) clickText(browser, link);
  // That nothing happens cannot be waited for, so the event loop runs a while to let a delayed
  // opening show itself.
  spinFor(100);
  EXPECT_TRUE(desktop.opened.isEmpty());
  // An empty source and an unchanged text show that the browser did not navigate to the link
  // itself.
  EXPECT_TRUE(browser->source().isEmpty());
  EXPECT_EQ(browser->toPlainText(), shown);

  clickText(browser, "WEB");
  spinFor(100);
  EXPECT_EQ(desktop.opened, (QList<QUrl>{QUrl("https://example.org/n")}));

  // The download link of the labels goes the same way: a local file is not opened.
  QLabel* latest = dialog->form().latest_version_value_label;
  EXPECT_FALSE(latest->openExternalLinks());
  // With openExternalLinks off, the label reports a click through linkActivated, so emitting it
  // takes the path of a real click.
  emit latest->linkActivated("file:///etc/hostname");
  emit latest->linkActivated("https://example.org/download");
  // Two in all: the WEB link from before and this download; the local file added nothing.
  EXPECT_EQ(desktop.opened.size(), 2);
  EXPECT_EQ(desktop.opened.back(), QUrl("https://example.org/download"));
}

TEST_F(UpdatesDialogTest, AServerThatDoesNotAnswerEndsTheCheck) {
  // Accepts the connection and never answers.
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
  UpdatesDialog::setUpdateCheckUrlForTesting(
      QStringLiteral("http://127.0.0.1:%1/orim/update-check/").arg(silent.serverPort()));
  // The limit is in milliseconds, so 300 appears as "0.3 s" in the message below.
  UpdatesDialog::setTransferTimeoutForTesting(300);
  orim_test::AnsweredQuestions questions;
  questions.answer(orim_test::Answer::press(QMessageBox::Ok));
  auto dialog = check();
  // The timeout is static too, so it is put back before an assertion can end the test early.
  UpdatesDialog::setTransferTimeoutForTesting(0);
  EXPECT_EQ(dialog->form().status_value_label->text(), "<b>Error checking for updates</b>");
  ASSERT_EQ(questions.asked().size(), 1u);
  EXPECT_EQ(questions.asked()[0].title, "Error Retrieving Update Information");
  EXPECT_EQ(questions.asked()[0].text, "The update server did not answer within 0.3 s.");
}

}  // namespace

#include "updates_dialog_test.moc"
