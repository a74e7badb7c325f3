// The About dialog on a real X server under a window manager (Xvfb and openbox), clicked with
// real pointer events (xdotool): a licence link and Close must take the mouse, as they do
// without a window manager. The dialog runs in a child process of this program on that
// display; the test skips when the three programs are not installed.

#include "ide/about_dialog.h"
#include "testing/widgets/widget_test_env.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

const char kChildVariable[] = "ORIM_ABOUT_DIALOG_CHILD";

void writeFile(const QString& path, const QByteArray& text) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly))
    file.write(text);
}

// The child: shows the dialog, says where its link and Close button are on the screen, and
// ends with 0 when the link was followed and Close closed the dialog.
int runDialog() {
  orim_test::widgetTestApp();
  QTemporaryDir doc;
  QDir(doc.path()).mkpath("third_party_licenses");
  writeFile(doc.filePath("third_party_license_info.html"),
            "<html><body><p><a href=\"[LICDIR]/example.txt\">example licence</a></p>"
            "</body></html>");
  writeFile(doc.filePath("third_party_licenses/example.txt"), "Example licence\n");
  QDir::setSearchPaths("doc", {doc.path()});

  AboutDialog dialog;
  QTextBrowser* browser = dialog.form().third_party_components_textbrowser;
  bool followed = false;
  QObject::connect(browser, &QTextBrowser::backwardAvailable,
                   [&followed](bool available) { followed = followed || available; });
  bool closed = false;
  QObject::connect(&dialog, &QDialog::finished, [&closed] { closed = true; });
  dialog.show();
  if (!QTest::qWaitForWindowExposed(&dialog, 10000))
    return 4;
  // Where the window manager put it, once it stays there.
  const auto settled = [&dialog] {
    QPoint last = dialog.mapToGlobal(QPoint());
    for (int tries = 0; tries < 50; ++tries) {
      QTest::qWait(200);
      const QPoint now = dialog.mapToGlobal(QPoint());
      if (now == last)
        return;
      last = now;
    }
  };
  const auto waitFor = [](const bool& flag) {
    QElapsedTimer clock;
    clock.start();
    while (!flag && clock.elapsed() < 30000) QTest::qWait(20);
    return flag;
  };
  settled();
  QTextCursor link = browser->document()->find(QStringLiteral("example licence"));
  link.setPosition(link.selectionStart() + 3);
  const QPoint at_link = browser->viewport()->mapToGlobal(browser->cursorRect(link).center());
  std::printf("LINK %d %d\n", at_link.x(), at_link.y());
  std::fflush(stdout);
  if (!waitFor(followed))
    return 2;
  // The Back button came in: Close is asked for where it is now.
  settled();
  QPushButton* close = dialog.form().dialog_button_box->button(QDialogButtonBox::Close);
  const QPoint at_close = close->mapToGlobal(close->rect().center());
  std::printf("CLOSE %d %d\n", at_close.x(), at_close.y());
  std::fflush(stdout);
  return waitFor(closed) ? 0 : 3;
}

class Program {
 public:
  ~Program() {
    if (process_.state() != QProcess::NotRunning) {
      process_.terminate();
      if (!process_.waitForFinished(3000))
        process_.kill();
      process_.waitForFinished(3000);
    }
  }
  QProcess& operator*() { return process_; }
  QProcess* operator->() { return &process_; }

 private:
  QProcess process_;
};

bool click(const QString& xdotool, const QProcessEnvironment& environment, int x, int y) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(xdotool, {"mousemove", QString::number(x), QString::number(y), "click", "1"});
  return process.waitForFinished(10000) && process.exitCode() == 0;
}

TEST(AboutDialogUnderAWindowManager, LinksAndCloseTakeMouseClicks) {
  if (qEnvironmentVariableIsSet(kChildVariable)) {
    const int code = runDialog();
    std::fflush(nullptr);
    std::_Exit(code);
  }
  const QString xvfb = QStandardPaths::findExecutable("Xvfb");
  const QString openbox = QStandardPaths::findExecutable("openbox");
  const QString xdotool = QStandardPaths::findExecutable("xdotool");
  if (xvfb.isEmpty() || openbox.isEmpty() || xdotool.isEmpty())
    GTEST_SKIP() << "needs Xvfb, openbox and xdotool";

  // A display number nobody uses.
  int display = 140;
  while (display < 240 && (QFileInfo::exists(QString("/tmp/.X%1-lock").arg(display)) ||
                           QFileInfo::exists(QString("/tmp/.X11-unix/X%1").arg(display))))
    ++display;
  ASSERT_LT(display, 240);
  const QString name = QString(":%1").arg(display);
  Program server;
  server->start(xvfb, {name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
  QElapsedTimer clock;
  clock.start();
  while (!QFileInfo::exists(QString("/tmp/.X11-unix/X%1").arg(display)) && clock.elapsed() < 10000)
    QThread::msleep(50);
  ASSERT_TRUE(QFileInfo::exists(QString("/tmp/.X11-unix/X%1").arg(display)));

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DISPLAY", name);
  Program manager;
  manager->setProcessEnvironment(environment);
  manager->start(openbox, QStringList());
  ASSERT_TRUE(manager->waitForStarted(10000));
  QThread::msleep(1500);

  QProcessEnvironment child_environment = environment;
  child_environment.insert("QT_QPA_PLATFORM", "xcb");
  child_environment.insert(kChildVariable, "1");
  Program child;
  child->setProcessEnvironment(child_environment);
  child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child->start(QFileInfo("/proc/self/exe").symLinkTarget(),
               {"--gtest_filter=AboutDialogUnderAWindowManager.LinksAndCloseTakeMouseClicks"});
  ASSERT_TRUE(child->waitForStarted(10000));
  QByteArray output;
  // The next "NAME x y" line of the child.
  const auto position = [&](const QByteArray& name) {
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 30000 && child->state() == QProcess::Running) {
      const int at = output.indexOf(name + ' ');
      const int end = at >= 0 ? output.indexOf('\n', at) : -1;
      if (end >= 0) {
        const QList<QByteArray> parts = output.mid(at, end - at).split(' ');
        output.remove(0, end + 1);
        if (parts.size() == 3)
          return QPoint(parts[1].toInt(), parts[2].toInt());
      }
      child->waitForReadyRead(200);
      output += child->readAllStandardOutput();
    }
    return QPoint();
  };
  const QPoint link = position("LINK");
  ASSERT_FALSE(link.isNull()) << output.toStdString();
  ASSERT_TRUE(click(xdotool, environment, link.x(), link.y()));
  const QPoint close = position("CLOSE");
  ASSERT_FALSE(close.isNull()) << "the link took no click; " << output.toStdString();
  ASSERT_TRUE(click(xdotool, environment, close.x(), close.y()));
  ASSERT_TRUE(child->waitForFinished(30000));
  // 2: the link did not take the click; 3: Close did not.
  EXPECT_EQ(child->exitCode(), 0) << (output + child->readAllStandardOutput()).toStdString();
}

}  // namespace
