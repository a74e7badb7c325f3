#pragma once
// "About Calvorin": product, version and bitness, the copyright and contact lines, the update
// check, and two documents of the installation's documentation folder ("doc:" prefix): the
// notices of the third-party components with links into their licence texts, and the
// end-user agreement when one ships.

#include <QDialog>
#include <QString>

class QCloseEvent;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class QWidget;

class AboutDialog : public QDialog {
  Q_OBJECT
 public:
  struct Form {
    QTabWidget* main_tab_widget;
    QWidget *copyright_tab, *eula_tab;
    QWidget* logo_container;
    QLabel *logo_label, *app_version_label, *app_copyright_label, *app_contact_label, *label_2;
    QPushButton* check_for_updates_button;
    QTextBrowser* third_party_components_textbrowser;
    QWidget* text_browser_navigation_container;
    QPushButton* text_browser_back_button;
    QTextBrowser* eula_textbrowser;
    QDialogButtonBox* dialog_button_box;
  };

  explicit AboutDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  ~AboutDialog() override;

  const Form& form() const { return ui_; }

  // The notices document with its placeholders replaced; empty (and an error line) when it
  // cannot be read.
  QString loadThirdPartyNoticesHtml() const;

  void setVisible(bool visible) override;

 public slots:
  void onCheckForUpdatesClicked();
  void onBackwardAvailable(bool available);
  void onHistoryChanged();
  void onBackButtonClicked();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void setupUi();

  Form ui_{};
};
