#pragma once
// A tab widget whose tabs come forward while something is dragged over them and whose titles
// the user can edit by double-clicking a tab (once setTabRenameEnabled is on).

#include <QString>
#include <QTabWidget>
#include <QTimer>

class ExtendedTabWidget : public QTabWidget {
  Q_OBJECT

 public:
  explicit ExtendedTabWidget(QWidget* parent = nullptr);
  ~ExtendedTabWidget() override;

  void setTabRenameEnabled(bool enabled) { tab_rename_enabled_ = enabled; }
  bool isTabRenameEnabled() const { return tab_rename_enabled_; }

  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  void tabRenamed(int index, QString new_name);

 protected slots:
  void onTabActivatorTimeout();

 private:
  // Asks for the current tab's new title; true when the event was the rename double click.
  bool renameCurrentTab(QEvent* event);

  int hover_index_ = -1;
  QTimer tab_activator_timer_;
  bool tab_rename_enabled_ = false;
};
