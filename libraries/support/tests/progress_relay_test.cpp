/*
 * Drives the global progress relay and watches its signal with a spy, counting which reports get
 * through. A report is compared with the last published one by state, whole percent, flag and
 * text, and a repeat is dropped unless the caller forces it. The relay is one shared instance
 * whose state outlives a test, so cases reset it first and create their spy afterwards.
 */
#include <gtest/gtest.h>
#include <omp.h>

#include <QSignalSpy>

#include "libraries/support/progress_relay.h"

namespace {

// Publishes a report that no case below repeats, so each case starts from a known state.
void resetRelay() {
  // The last argument forces the report out, so the reset works whatever was published before.
  setGlobalProgress(ProgressState::GlobalText, 0.0, false, "reset", false);
}

// Must stay the first case: the relay starts as (Stopped, 0, false, "").
TEST(ProgressRelay, FirstReportEqualToInitialStateIsDropped) {
  QSignalSpy spy(&ProgressValueRegisterer::instance(), &ProgressValueRegisterer::progressSet);
  setGlobalProgress(ProgressState::Stopped, 0.0, false, QString(), true);
  EXPECT_EQ(spy.count(), 0);
  setGlobalProgress(ProgressState::Stopped, 0.0, false, QString(), false);
  EXPECT_EQ(spy.count(), 1);
}

TEST(ProgressRelay, RepeatsOfTheSameWholePercentAreDroppedUnlessForced) {
  struct Case {
    const char* name;
    ProgressState::Type second_state;
    double second_progress;
    bool second_flag;
    const char* second_text;
    bool only_if_changed;
    int emitted;
  };
  // 0.501 and 0.509 both truncate to 50 percent, so the second is a repeat; 0.51 reaches 51 and is
  // published.
  const Case cases[] = {
      {"same percent", ProgressState::Value, 0.509, true, "%p%", true, 1},
      {"same percent forced", ProgressState::Value, 0.509, true, "%p%", false, 2},
      {"next percent", ProgressState::Value, 0.51, true, "%p%", true, 2},
      {"other state", ProgressState::Unknown, 0.509, true, "%p%", true, 2},
      {"other flag", ProgressState::Value, 0.509, false, "%p%", true, 2},
      {"other text", ProgressState::Value, 0.509, true, "x", true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must precede the spy, or the forced reset would be counted as well.
    resetRelay();
    QSignalSpy spy(&ProgressValueRegisterer::instance(), &ProgressValueRegisterer::progressSet);
    setGlobalProgress(ProgressState::Value, 0.501, true, "%p%", true);
    setGlobalProgress(c.second_state, c.second_progress, c.second_flag, c.second_text,
                      c.only_if_changed);
    ASSERT_EQ(spy.count(), c.emitted);
    // The receivers get the unrounded fraction, not the percent.
    EXPECT_DOUBLE_EQ(spy.last().at(1).toDouble(), c.emitted == 1 ? 0.501 : c.second_progress);
    EXPECT_EQ(ProgressValueRegisterer::instance().lastPercent(),
              static_cast<int>((c.emitted == 1 ? 0.501 : c.second_progress) * 100));
  }
}

TEST(ProgressRelay, OnlyThreadZeroOfAParallelRegionPublishes) {
  resetRelay();
  QSignalSpy spy(&ProgressValueRegisterer::instance(), &ProgressValueRegisterer::progressSet);
  // Keeps the runtime from shrinking the team; with a single thread the test would prove nothing.
  omp_set_dynamic(0);
  int threads = 0;
#pragma omp parallel num_threads(4)
  {
#pragma omp single
    threads = omp_get_num_threads();
    const int id = omp_get_thread_num();
    // Thread 0 publishes its own text; any worker text reaching the relay is a fault.
    setGlobalProgress(ProgressState::Value, 0.25 * id, true, QString("thread %1").arg(id), false);
  }
  // The reports were forced and differ in text, so a count of 1 comes from the thread check, not
  // from dropped repeats.
  ASSERT_GT(threads, 1);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(3).toString(), "thread 0");
  EXPECT_EQ(ProgressValueRegisterer::instance().lastText(), "thread 0");
  EXPECT_EQ(ProgressValueRegisterer::instance().lastPercent(), 0);
}

TEST(ProgressRelay, StateTypeIsVisibleThroughTheMetaObject) {
  // Works only while the enumeration is registered with Qt's meta-object system.
  const QMetaEnum type = QMetaEnum::fromType<ProgressState::Type>();
  EXPECT_EQ(type.keyToValue("GlobalText"), 3);
  EXPECT_STREQ(type.valueToKey(ProgressState::Stopped), "Stopped");
}

}  // namespace
