#pragma once
// "Check for Updates": asks the update service whether a newer version exists and shows the
// answer. One HTTP GET names the reply format, the product, the platform and the installed
// version; the service answers with a small XML document of downloadable versions and an
// optional message. The first check starts as soon as the dialog's event loop runs.
//
// The answer is untrusted network input: its message is shown without loading any resource
// it names, and its links (in the message and the version labels) open only when they are
// web addresses, in the desktop's browser, never inside the dialog.

#include <QDialog>
#include <QString>

#include <memory>

class QDialogButtonBox;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class QTextBrowser;
class QWidget;

class UpdatesDialog : public QDialog {
  Q_OBJECT
 public:
  struct Form {
    QWidget* main_tab_widget;
    QLabel *label, *current_version_value_label, *label_2, *latest_version_value_label,
        *status_value_label;
    QTextBrowser* message_textbrowser;
    QPushButton* check_updates_button;
    QDialogButtonBox* dialog_button_box;
  };

  explicit UpdatesDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  ~UpdatesDialog() override;

  const Form& form() const { return ui_; }

  // The address asked; the build's setting unless a test replaced it (empty: the build's
  // setting again).
  static QString updateCheckUrl();
  static void setUpdateCheckUrlForTesting(const QString& url);

  // A larger reply body is abandoned as invalid.
  static constexpr qint64 kMaximumReplySize = 1024 * 1024;
  // The whole transfer must end within this time, else the check fails.
  static constexpr int kTransferTimeoutMs = 30000;
  // Another deadline for tests (0 or less: kTransferTimeoutMs again).
  static void setTransferTimeoutForTesting(int timeout_ms);

 public slots:
  void onCheckUpdatesButtonClicked();
  void onNetworkAccessFinished(QNetworkReply* reply);

 private:
  void setupUi();

  Form ui_{};
  std::unique_ptr<QNetworkAccessManager> network_;
};
