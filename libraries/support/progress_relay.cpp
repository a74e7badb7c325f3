#include "libraries/support/progress_relay.h"

#include <omp.h>

#include <QMetaType>

ProgressValueRegisterer::ProgressValueRegisterer() {
  // Receivers on other threads get the state through queued connections.
  qRegisterMetaType<ProgressState::Type>("ProgressState::Type");
}

ProgressValueRegisterer& ProgressValueRegisterer::instance() {
  // Never destroyed: receivers may still disconnect from it during exit.
  static ProgressValueRegisterer* relay = new ProgressValueRegisterer;
  return *relay;
}

namespace {
// Creates the relay during static initialisation, before any producer runs.
[[maybe_unused]] const ProgressValueRegisterer& static_relay = ProgressValueRegisterer::instance();
}  // namespace

void setGlobalProgress(ProgressState::Type state, double progress, bool text_displayed,
                       const QString& text, bool only_if_changed) {
  if (omp_get_thread_num() != 0)
    return;
  ProgressValueRegisterer& relay = ProgressValueRegisterer::instance();
  const int percent = static_cast<int>(progress * 100.0);
  if (only_if_changed && state == relay.state_ && percent == relay.percent_ &&
      text_displayed == relay.text_displayed_ && text == relay.text_)
    return;
  relay.state_ = state;
  relay.percent_ = percent;
  relay.text_displayed_ = text_displayed;
  relay.text_ = text;
  emit relay.progressSet(state, progress, text_displayed, text);
}
