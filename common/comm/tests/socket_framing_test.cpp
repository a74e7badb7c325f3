#include "common/comm/local_endpoints.h"

#include "testing/event_loop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QByteArray header(qint64 size) {
  QByteArray bytes(8, '\0');
  qToBigEndian<qint64>(size, bytes.data());
  return bytes;
}

QByteArray framed(const QByteArray& payload) {
  return header(payload.size()) + payload;
}

// A server controller with its events recorded in the test thread.
struct ServerFixture {
  std::unique_ptr<LocalServerController> controller = std::make_unique<LocalServerController>();
  QString name = uniqueServerName();
  QList<QByteArray> parcels;
  QStringList errors;
  int connects = 0, disconnects = 0;
  bool listening = false;

  ServerFixture() {
    testApp();
    QObject::connect(controller.get(), &LocalSocketController::parcelReceived,
                     [this](const QByteArray& p) { parcels.append(p); });
    QObject::connect(controller.get(), &LocalSocketController::connectionError,
                     [this](const QString& e) { errors.append(e); });
    QObject::connect(controller.get(), &LocalSocketController::connected, [this] { ++connects; });
    QObject::connect(controller.get(), &LocalSocketController::disconnected,
                     [this] { ++disconnects; });
    QObject::connect(controller.get(), &LocalServerController::startedListening,
                     [this] { listening = true; });
  }
  bool listen() {
    emit controller->workerStartListening(name);
    return waitUntil([this] { return listening || !errors.isEmpty(); }) && listening;
  }
};

std::unique_ptr<QLocalSocket> rawClient(const QString& name) {
  auto socket = std::make_unique<QLocalSocket>();
  socket->connectToServer(name);
  socket->waitForConnected(30000);
  return socket;
}

void writeRaw(QLocalSocket* socket, const QByteArray& bytes) {
  socket->write(bytes);
  socket->flush();
  socket->waitForBytesWritten(30000);
}

TEST(SocketFraming, ReassemblesParcelsSplitOverReads) {
  ServerFixture server;
  ASSERT_TRUE(server.listen());
  auto client = rawClient(server.name);
  ASSERT_TRUE(waitUntil([&] { return server.connects == 1; }));
  EXPECT_TRUE(server.controller->isConnected());

  // Two whole parcels (one of them empty) and the first 5 bytes of a third.
  const QByteArray third = framed("third parcel");
  writeRaw(client.get(), framed("one") + framed("") + third.left(5));
  ASSERT_TRUE(waitUntil([&] { return server.parcels.size() >= 2; }));
  spinFor(50);
  ASSERT_EQ(server.parcels.size(), 2);
  EXPECT_EQ(server.parcels[0], QByteArray("one"));
  EXPECT_EQ(server.parcels[1], QByteArray());

  writeRaw(client.get(), third.mid(5));
  ASSERT_TRUE(waitUntil([&] { return server.parcels.size() == 3; }));
  EXPECT_EQ(server.parcels[2], QByteArray("third parcel"));

  // A 100-byte parcel announced, 40 bytes sent: nothing until the other 60 come.
  const QByteArray hundred(100, 'x');
  writeRaw(client.get(), header(100) + hundred.left(40));
  spinFor(50);
  EXPECT_EQ(server.parcels.size(), 3);
  writeRaw(client.get(), hundred.mid(40));
  ASSERT_TRUE(waitUntil([&] { return server.parcels.size() == 4; }));
  EXPECT_EQ(server.parcels[3], hundred);
}

TEST(SocketFraming, InvalidSizeHeaderAbortsAndDropsTheRead) {
  for (const qint64 bad : {qint64(-1), qint64(2147483648LL), qint64(-9000000000000LL)}) {
    ServerFixture server;
    ASSERT_TRUE(server.listen());
    auto client = rawClient(server.name);
    ASSERT_TRUE(waitUntil([&] { return server.connects == 1; }));
    // A complete parcel followed, in the same write, by a bad header.
    writeRaw(client.get(), framed("complete") + header(bad) + QByteArray(16, 'z'));
    ASSERT_TRUE(waitUntil([&] { return server.disconnects == 1; })) << bad;
    EXPECT_TRUE(server.parcels.isEmpty()) << bad;
    EXPECT_FALSE(server.controller->isConnected());
    EXPECT_TRUE(waitUntil([&] { return client->state() == QLocalSocket::UnconnectedState; }));
  }
}

TEST(SocketFraming, NextClientStartsWithCleanFraming) {
  ServerFixture server;
  ASSERT_TRUE(server.listen());
  {
    auto first = rawClient(server.name);
    ASSERT_TRUE(waitUntil([&] { return server.connects == 1; }));
    // Leaves a pending size and half a parcel behind.
    writeRaw(first.get(), header(100) + QByteArray(40, 'a'));
    spinFor(30);
    first->disconnectFromServer();
    ASSERT_TRUE(waitUntil([&] { return server.disconnects == 1; }));
  }
  auto second = rawClient(server.name);
  ASSERT_TRUE(waitUntil([&] { return server.connects == 2; }));
  writeRaw(second.get(), framed("fresh"));
  ASSERT_TRUE(waitUntil([&] { return !server.parcels.isEmpty(); }));
  spinFor(30);
  ASSERT_EQ(server.parcels.size(), 1);
  EXPECT_EQ(server.parcels[0], QByteArray("fresh"));
}

TEST(SocketFraming, OutgoingParcelsGetOneSizeHeaderInOrder) {
  ServerFixture server;
  ASSERT_TRUE(server.listen());
  auto client = rawClient(server.name);
  ASSERT_TRUE(waitUntil([&] { return server.connects == 1; }));

  const QByteArray five("12345");
  server.controller->sendParcel(five, false);
  server.controller->sendParcel(framed(five), true);
  server.controller->sendParcel(QByteArray(), false);
  const QByteArray expected = framed(five) + framed(five) + header(0);
  QByteArray got;
  ASSERT_TRUE(waitUntil([&] {
    client->waitForReadyRead(10);
    got += client->readAll();
    return got.size() >= expected.size();
  }));
  EXPECT_EQ(got, expected);
}

// A client that connects by hand and reads only when told to, so the
// server's sends pile up as they do with a workbench that does not read.
int connectSilentClient(const QString& name) {
  const QByteArray path = (QDir::tempPath() + "/" + name).toLocal8Bit();
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  qstrncpy(address.sun_path, path.constData(), sizeof(address.sun_path));
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Reads until `bytes` arrived or nothing came for a long while.
qint64 drain(int fd, qint64 bytes) {
  qint64 got = 0;
  char buffer[65536];
  while (got < bytes) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, 30000) <= 0)
      break;
    const ssize_t n = ::read(fd, buffer, sizeof(buffer));
    if (n <= 0)
      break;
    got += n;
  }
  return got;
}

// Sends `count` parcels of `size` bytes from its own thread, as a script does.
struct Flood {
  std::atomic<int> sent{0};
  std::atomic<int> refused{0};
  std::atomic<bool> done{false};
  std::thread thread;
  Flood(LocalSocketController* controller, int count, int size)
      : thread([this, controller, count, size] {
          const QByteArray parcel(size, 'x');
          for (int i = 0; i < count; ++i) {
            if (controller->sendParcel(parcel, false))
              ++sent;
            else
              ++refused;
          }
          done = true;
        }) {}
  ~Flood() { thread.join(); }
};

TEST(SocketFraming, SendersWaitWhileThePeerDoesNotRead) {
  ServerFixture server;
  ASSERT_TRUE(server.listen());
  constexpr qint64 kLimit = 64 * 1024;
  constexpr int kSize = 16 * 1024, kCount = 256;  // 4 MiB, far past any socket buffer
  server.controller->setSendQueueLimit(kLimit);
  const int fd = connectSilentClient(server.name);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(waitUntil([&] { return server.connects == 1; }));

  Flood flood(server.controller.get(), kCount, kSize);
  // The sender stops once the socket and the queue are full, holding no
  // more than the bound and the parcel that reached it.
  int before = -1;
  while (before != flood.sent) {
    before = flood.sent;
    spinFor(200);
  }
  EXPECT_FALSE(flood.done);
  EXPECT_LT(flood.sent, kCount);
  EXPECT_LE(server.controller->pendingSendBytes(), kLimit + kSize + 8);

  // Once the peer reads, the sender goes on and everything arrives in full.
  EXPECT_EQ(drain(fd, qint64(kCount) * (kSize + 8)), qint64(kCount) * (kSize + 8));
  EXPECT_TRUE(waitUntil([&] { return flood.done.load(); }));
  EXPECT_EQ(flood.sent, kCount);
  ::close(fd);
}

// The owner's thread is busy while a client writes far more than the
// receive bound: the worker stops reading at the bound, the client's writes
// wait in the kernel, and once the owner goes on every parcel arrives in
// order, the last ones too although the client closed meanwhile.
TEST(SocketFraming, ABusyOwnerStopsTheReadingAndLosesNothing) {
  ServerFixture server;
  ASSERT_TRUE(server.listen());
  constexpr qint64 kLimit = 256 * 1024;
  constexpr int kSize = 1024, kCount = 16 * 1024;  // 16 MiB
  server.controller->setReceiveQueueLimit(kLimit);
  const int fd = connectSilentClient(server.name);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(waitUntil([&] { return server.connects == 1; }));

  std::atomic<int> written{0};
  std::thread writer([&] {
    for (int i = 0; i < kCount; ++i) {
      QByteArray payload(kSize, char('a' + i % 26));
      qToBigEndian<qint32>(i, payload.data());
      const QByteArray bytes = framed(payload);
      for (qint64 done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
          return;
        done += n;
      }
      ++written;
    }
    ::close(fd);
  });
  // Busy: no events are handled in this thread until the worker has reached
  // the bound (however long a loaded machine takes to get there), and for a
  // while after it, in which the worker must stay there.
  qint64 most = 0;
  QElapsedTimer busy;
  busy.start();
  while (most < kLimit && busy.elapsed() < 60000) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    most = std::max(most, server.controller->pendingReceivedBytes());
  }
  for (int i = 0; i < 10; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    most = std::max(most, server.controller->pendingReceivedBytes());
  }
  EXPECT_LT(written.load(), kCount);
  EXPECT_GE(most, kLimit);
  EXPECT_LE(most, kLimit + LocalSocketWorker::kSocketReadBufferSize + kSize + 8);

  EXPECT_TRUE(waitUntil([&] { return server.parcels.size() >= kCount; }));
  writer.join();
  ASSERT_EQ(server.parcels.size(), kCount);
  for (int i = 0; i < kCount; ++i)
    if (qFromBigEndian<qint32>(server.parcels[i].constData()) != i)
      FAIL() << "parcel " << i << " is out of order";
  EXPECT_EQ(server.controller->pendingReceivedBytes(), 0);
}

TEST(SocketFraming, ALostConnectionReleasesAWaitingSender) {
  ServerFixture server;
  ASSERT_TRUE(server.listen());
  server.controller->setSendQueueLimit(1024);
  const int fd = connectSilentClient(server.name);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(waitUntil([&] { return server.connects == 1; }));
  {
    Flood flood(server.controller.get(), 4096, 1024);
    spinFor(200);
    ASSERT_FALSE(flood.done);
    ::close(fd);
    EXPECT_TRUE(waitUntil([&] { return flood.done.load(); }));
  }
  EXPECT_TRUE(waitUntil([&] { return server.disconnects == 1; }));
}

TEST(SocketEndpoints, ClientReportsAServerThatIsNotThere) {
  testApp();
  LocalClientController client;
  QStringList errors;
  int connects = 0;
  QObject::connect(&client, &LocalSocketController::connectionError,
                   [&](const QString& e) { errors.append(e); });
  QObject::connect(&client, &LocalSocketController::connected, [&] { ++connects; });
  emit client.workerConnectToServer(uniqueServerName());
  ASSERT_TRUE(waitUntil([&] {
    return std::any_of(errors.begin(), errors.end(), [](const QString& e) {
      return e.startsWith("Couldn't connect to local server: ");
    });
  }));
  spinFor(30);
  EXPECT_EQ(connects, 0);
  EXPECT_FALSE(client.isConnected());
}

TEST(SocketEndpoints, ListeningKeepsALiveNameAndReplacesAStaleOne) {
  ServerFixture server;
  ASSERT_TRUE(server.listen());
  // Only this user may connect.
  const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
  EXPECT_EQ(QFile::permissions(QDir::tempPath() + "/" + server.name) & others, 0);

  // A second server on a name that is in use fails and leaves it alone.
  ServerFixture rival;
  rival.name = server.name;
  EXPECT_FALSE(rival.listen());
  ASSERT_EQ(rival.errors.size(), 1);
  EXPECT_TRUE(rival.errors[0].startsWith("Local server cannot enter listening mode: "));
  // The rival's probe was a connection of its own: once the server has seen
  // it come and go, it still serves the next client.
  ASSERT_TRUE(
      waitUntil([&] { return server.connects >= 1 && server.disconnects == server.connects; }));
  const int before = server.connects;
  auto client = rawClient(server.name);
  EXPECT_TRUE(waitUntil([&] { return server.connects == before + 1; }));

  // A socket file nobody listens on (left by a crashed workbench) is replaced.
  const QString stale_name = uniqueServerName();
  const QByteArray path = (QDir::tempPath() + "/" + stale_name).toLocal8Bit();
  {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, path.constData(), sizeof(address.sun_path));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(QString::fromLocal8Bit(path)));
  }
  ServerFixture revived;
  revived.name = stale_name;
  EXPECT_TRUE(revived.listen());
  auto late = rawClient(stale_name);
  EXPECT_TRUE(waitUntil([&] { return revived.connects == 1; }));
}

TEST(SocketEndpoints, OnlyTheExpectedProcessMayConnect) {
  ServerFixture server;
  ASSERT_TRUE(server.listen());
  server.controller->setExpectedClientPid(QCoreApplication::applicationPid() + 100000);
  auto stranger = rawClient(server.name);
  EXPECT_TRUE(waitUntil([&] { return stranger->state() == QLocalSocket::UnconnectedState; }));
  spinFor(30);
  EXPECT_EQ(server.connects, 0);

  server.controller->setExpectedClientPid(QCoreApplication::applicationPid());
  auto own = rawClient(server.name);
  EXPECT_TRUE(waitUntil([&] { return server.connects == 1; }));
}

TEST(SocketEndpoints, ASecondClientReplacesAndClosesTheFirst) {
  ServerFixture server;
  ASSERT_TRUE(server.listen());
  auto first = rawClient(server.name);
  ASSERT_TRUE(waitUntil([&] { return server.connects == 1; }));
  auto second = rawClient(server.name);
  ASSERT_TRUE(waitUntil([&] { return server.connects == 2; }));
  EXPECT_EQ(server.disconnects, 1);
  EXPECT_TRUE(server.controller->isConnected());
  EXPECT_TRUE(waitUntil([&] { return first->state() == QLocalSocket::UnconnectedState; }));
  writeRaw(second.get(), framed("second"));
  ASSERT_TRUE(waitUntil([&] { return server.parcels.size() == 1; }));
  EXPECT_EQ(server.parcels[0], QByteArray("second"));
}

TEST(SocketEndpoints, DestroyingAConnectedControllerAnnouncesTheDisconnection) {
  ServerFixture server;
  ASSERT_TRUE(server.listen());
  auto client = rawClient(server.name);
  ASSERT_TRUE(waitUntil([&] { return server.connects == 1; }));
  server.controller.reset();
  EXPECT_EQ(server.disconnects, 1);
  EXPECT_TRUE(waitUntil([&] { return client->state() == QLocalSocket::UnconnectedState; }));

  ServerFixture idle;
  idle.controller.reset();
  EXPECT_EQ(idle.disconnects, 0);
}

}  // namespace
