#pragma once
// Base of a plugin's page in the application preferences. The plugin creates the page, keeps
// it in a shared pointer and registers a weak reference with
// IdeWindowInterface::addPreferencesTab; the preferences dialog shows it as one of its tabs
// but never owns it.

#include <QString>
#include <QWidget>

class PreferencesTab : public QWidget {
  Q_OBJECT
 public:
  explicit PreferencesTab(QWidget* parent = nullptr);
  ~PreferencesTab() override;

  // The tab label; the page sets it in setupTab.
  QString getTitle() const { return title_; }
  // Names the page ("vna_control"); the dialog does not use it.
  QString getId() const { return id_; }

  // Builds the page's form and connections and sets the title; called once, when a dialog
  // takes the page in.
  virtual void setupTab() = 0;
  // Fills the widgets from the settings store; called each time the dialog opens.
  virtual void loadValues() = 0;
  // Writes the widgets to the settings store; called when the dialog is accepted.
  virtual void saveValues() = 0;

 signals:
  void saved();

 protected:
  void setTitle(const QString& title) { title_ = title; }
  void setId(const QString& id) { id_ = id; }

 private:
  QString title_;
  QString id_;
};
