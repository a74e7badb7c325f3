// The single-instance channel of the workbench: where its socket lies and who may use it, the
// messages it takes, the stale socket it clears, and the text a forwarding instance sends.

#include "ide/single_application.h"
#include "ide/ide_application.h"
#include "testing/event_loop.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include <memory>

namespace {

class SingleApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(runtime_.isValid());
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    application_ = std::make_unique<SingleApplication>(argc_, argv_);
    QObject::connect(application_.get(), &SingleApplication::messageReceived,
                     [this](const QString& message) { received_ << message; });
  }

  // Sends, from a thread of its own, a frame that announces `length` bytes and carries
  // `payload`; true when the receiver answered.
  bool sendFrame(quint32 length, const QByteArray& payload) {
    const QString path = application_->serverPath();
    std::atomic<bool> done{false}, answered{false};
    std::thread client([&] {
      QLocalSocket socket;
      socket.connectToServer(path);
      if (socket.waitForConnected(2000)) {
        QByteArray frame;
        QDataStream(&frame, QIODevice::WriteOnly) << length;
        socket.write(frame + payload);
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(2000)) {
        }
        answered = socket.waitForReadyRead(3000) && socket.bytesAvailable() == 1;
      }
      done = true;
    });
    waitUntil([&] { return done.load(); }, 10000);
    client.join();
    return answered;
  }

  QTemporaryDir runtime_;
  int argc_ = 1;
  char name_[5] = "orim";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<SingleApplication> application_;
  QStringList received_;
};

TEST_F(SingleApplicationTest, SocketOfTheUserTakesBoundedMessages) {
  // The name comes from a hash of user and program, in the runtime folder.
  const QFileInfo socket_file(application_->serverPath());
  EXPECT_EQ(socket_file.absolutePath(), QDir(runtime_.path()).absolutePath());
  EXPECT_TRUE(socket_file.fileName().startsWith("orim-instance-"));

  // A file left by an instance that is gone is cleared; the socket is the user's alone.
  QFile stale(application_->serverPath());
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.close();
  ASSERT_TRUE(application_->listen());
  EXPECT_TRUE(application_->isListening());
  const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
  EXPECT_EQ(QFile::permissions(application_->serverPath()) & others, QFile::Permissions());

  const QByteArray text = QStringLiteral("orim  --single-instance  /a\\ b/p\u00e9.siproj").toUtf8();
  EXPECT_TRUE(sendFrame(text.size(), text));
  ASSERT_EQ(received_.size(), 1);
  EXPECT_EQ(received_[0], QString::fromUtf8(text));

  // More than 1 MiB announced: refused without an answer and without a message.
  EXPECT_FALSE(sendFrame(SingleApplication::kMaxMessageBytes + 1, "x"));
  EXPECT_EQ(received_.size(), 1);
  const QByteArray largest(SingleApplication::kMaxMessageBytes, 'a');
  EXPECT_TRUE(sendFrame(largest.size(), largest));
  ASSERT_EQ(received_.size(), 2);
  EXPECT_EQ(received_[1].size(), SingleApplication::kMaxMessageBytes);
}

TEST_F(SingleApplicationTest, ATricklingClientDoesNotHoldUpTheWindow) {
  ASSERT_TRUE(application_->listen());
  const QString path = application_->serverPath();
  std::atomic<bool> dropped{false}, done{false};
  std::thread client([&] {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (socket.waitForConnected(2000)) {
      QByteArray header;
      QDataStream(&header, QIODevice::WriteOnly) << quint32(100);
      socket.write(header);
      socket.waitForBytesWritten(1000);
      // One byte every 100 ms for 8 s: each byte would have restarted a per-read wait.
      for (int i = 0; i < 80; ++i) {
        socket.write("x", 1);
        socket.waitForBytesWritten(1000);
        if (socket.waitForDisconnected(100)) {
          dropped = true;
          break;
        }
      }
    }
    done = true;
  });
  // The event loop keeps turning while the client trickles.
  QElapsedTimer clock;
  clock.start();
  qint64 last = 0, longest = 0;
  waitUntil(
      [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
        return done.load();
      },
      20000);
  const qint64 ended = clock.elapsed();
  client.join();
  EXPECT_TRUE(dropped);
  EXPECT_LT(ended, SingleApplication::kFrameDeadlineMs + 3000);
  EXPECT_LT(longest, 1000);
  EXPECT_TRUE(received_.isEmpty());

  // The next client is served as before.
  const QByteArray text("ping");
  EXPECT_TRUE(sendFrame(text.size(), text));
  EXPECT_EQ(received_, QStringList{"ping"});
}

TEST_F(SingleApplicationTest, ALiveNameIsNotTakenOver) {
  QLocalServer running;
  ASSERT_TRUE(running.listen(application_->serverPath()));
  EXPECT_FALSE(application_->listen());
  // The running instance still answers on its name.
  QLocalSocket socket;
  socket.connectToServer(application_->serverPath());
  EXPECT_TRUE(socket.waitForConnected(2000));
}

TEST(ForwardedArguments, AbsoluteFilesWithEscapedBlanksTwoBlanksApart) {
  const QString here = QDir::currentPath();
  const struct {
    QStringList arguments;
    QString text;
  } cases[] = {
      {{"/opt/orim/orim", "--single-instance", "my dir/p.siproj"},
       "/opt/orim/orim  --single-instance  " + QString(here).replace(" ", "\\ ") +
           "/my\\ dir/p.siproj"},
      // Two blanks in a row inside an argument never read as the separator.
      {{"/o", "-x", "/a  b.siproj"}, "/o  -x  /a\\ \\ b.siproj"},
      {{"/o", "--single-instance"}, "/o  --single-instance"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join('|').toStdString());
    EXPECT_EQ(IdeApplication::forwardedArgumentsText(c.arguments), c.text);
  }
}

}  // namespace
