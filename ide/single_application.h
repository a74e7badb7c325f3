#pragma once
// The workbench's application object with a single-instance channel: the
// first workbench of a user and program listens on a local socket; a later
// one hands it a text ("ping", or its forwarded arguments) and learns that
// it is not first.
//
// The socket lies in $XDG_RUNTIME_DIR (else the temporary folder) under a
// name made from a hash of the user and the program path, open to the user
// only. A message is a 32-bit big-endian length and that many UTF-8 bytes,
// at most 1 MiB, and is taken only from a peer with the same user id; the
// receiver answers one byte once it has the message. The receiver collects
// a frame as its bytes arrive, within one deadline per connection, so a
// slow client never holds up the window. A socket file that
// nobody answers on is removed, and only then.

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLocalServer;
class QLocalSocket;

class SingleApplication : public QApplication {
  Q_OBJECT
 public:
  SingleApplication(int& argc, char** argv);
  ~SingleApplication() override;

  static constexpr int kMaxMessageBytes = 1 << 20;
  // A connection must deliver its whole frame within this time; it is dropped otherwise.
  static constexpr int kFrameDeadlineMs = 2000;

  // The socket path of this user and program.
  QString serverPath() const { return server_path_; }
  // Delivers the text to the running instance; false when none answered in
  // time.
  bool sendMessage(const QString& text, int timeout_ms);
  // Starts answering later instances; false when the name stays taken.
  bool listen();
  bool isListening() const;

  // The window that activateWindow() raises; with activate_on_message it is
  // raised on every message.
  void setActivationWindow(QWidget* window, bool activate_on_message);
  QWidget* activationWindow() const { return activation_window_; }

 public slots:
  void activateWindow();

 signals:
  void messageReceived(const QString& message);

 private:
  void onNewConnection();
  // Takes the frame once it is complete and answers it; reading never waits.
  void onFrameBytes(QLocalSocket* socket);

  QString server_path_;
  QLocalServer* server_ = nullptr;
  QPointer<QWidget> activation_window_;
  bool activate_on_message_ = false;
};
