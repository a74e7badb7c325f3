#pragma once
// The waiting state of a main window: while the solver runs a job or a plugin runs a long
// operation of its own, the window keeps only its output, progress and stop controls usable.
// This holds what the state changes so that the leave puts it back: the enabled states of the
// affected actions and widgets and the modal windows moved out of the way. Enters nest; only
// the first enter changes anything and only the matching last leave restores it, so a
// plugin's own waiting state inside a job does not save the already disabled states. GUI
// thread only.

#include <QList>
#include <QPair>
#include <QPoint>
#include <QPointer>
#include <QWidgetList>

class QAction;
class QMainWindow;
class QWidget;

class WaitingState {
 public:
  WaitingState() = default;
  WaitingState(const WaitingState&) = delete;
  WaitingState& operator=(const WaitingState&) = delete;

  bool isActive() const { return depth_ > 0; }

  // Counts one enter; true when it is the first, which is the one that changes the window.
  bool enter();
  // Counts one leave; true when it ends the state. A leave without an enter does nothing
  // and answers false.
  bool leave();

  // Remembers the enabled state of every action and widget, then disables them. An action
  // met twice keeps its latest state; a null action or a widget that is gone is reported and
  // skipped.
  void disable(const QList<QAction*>& actions, const QList<QPointer<QWidget>>& widgets);
  // Gives the remembered actions and widgets that still exist their states back.
  void restore();
  // Changes what the leave gives back to a remembered action (a project modified while
  // waiting makes Save usable afterwards) and answers true; false for an action not
  // remembered.
  bool setSavedEnabled(const QAction* action, bool enabled);

  // Hides the visible modal windows, each before the windows it belongs to (a message box
  // before its dialog), and remembers where they stood.
  void hideModalWindows();
  // Shows them again at their places in the reverse order: a dialog before its message box.
  void showHiddenWindows();

  // The windows, each before the windows it belongs to (a message box before its dialog,
  // the dialog before the main window), otherwise in their order.
  static QWidgetList ownedFirst(QWidgetList windows);

  // Enables or disables the listed main windows other than `self`.
  static void setOtherWindowsEnabled(const QList<QPointer<QMainWindow>>& windows,
                                     const QMainWindow* self, bool enabled);

 private:
  int depth_ = 0;
  // Guarded: a plugin may delete its menu while the window waits.
  QList<QPair<QPointer<QAction>, bool>> saved_actions_;
  QList<QPair<QPointer<QWidget>, bool>> saved_widgets_;
  QList<QPair<QPointer<QWidget>, QPoint>> hidden_windows_;
};
