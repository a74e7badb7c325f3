#pragma once
// The process-wide progress relay: every producer publishes through
// setGlobalProgress, every consumer listens to ProgressValueRegisterer::progressSet.

#include <QObject>
#include <QString>

#include "libraries/support/progress_state.h"

class ProgressValueRegisterer : public QObject {
  Q_OBJECT
 public:
  // The one relay of the process; it exists from static initialisation on.
  static ProgressValueRegisterer& instance();

  // The last published report (percent = progress * 100 truncated toward zero).
  ProgressState::Type lastState() const { return state_; }
  int lastPercent() const { return percent_; }
  bool lastTextDisplayed() const { return text_displayed_; }
  QString lastText() const { return text_; }

 signals:
  void progressSet(ProgressState::Type state, double progress, bool text_displayed, QString text);

 private:
  ProgressValueRegisterer();
  friend void setGlobalProgress(ProgressState::Type, double, bool, const QString&, bool);

  ProgressState::Type state_ = ProgressState::Stopped;
  int percent_ = 0;
  bool text_displayed_ = false;
  QString text_;
};

// Publishes a progress report. Does nothing on an OpenMP worker thread (thread
// number other than 0): inside parallel loops only the thread that started the
// loop reports. With only_if_changed a report equal to the last published one
// in state, whole percent, flag and text is dropped. No lock: in practice only
// one thread (the GUI or the solver's main thread) publishes.
void setGlobalProgress(ProgressState::Type state, double progress, bool text_displayed,
                       const QString& text, bool only_if_changed = true);
