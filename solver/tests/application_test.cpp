/*
 * Tests the Application template and the solver's layer on top of it. Each application is built on
 * QCoreApplication, so no display is needed. Events are either handed straight to the handlers or
 * thrown from zero-delay timers, which run once exec() has started the loop. Environment variables
 * and the global message registerer outlive a single test, so the tests that touch them put them
 * back.
 */
#include "common/application/application.h"
#include "solver/solver_application.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace {

// Qt keeps a reference to argc and uses argv for the application's whole life, so these are
// globals rather than temporaries.
int test_argc = 1;
char test_program[] = "orim_test";
char* test_argv[] = {test_program, nullptr};

// Only text that parses as a non-zero number counts as set: "-1" does, "word" and the empty string
// do not.
TEST(ApplicationTemplate, LocalQtVariable) {
  const struct {
    const char* value;  // null: unset
    bool expected;
  } cases[] = {{nullptr, false}, {"0", false}, {"word", false}, {"", false},
               {"1", true},      {"2", true},  {"-1", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    if (c.value)
      qputenv("PELZO_USING_LOCAL_QT", c.value);
    else
      qunsetenv("PELZO_USING_LOCAL_QT");
    EXPECT_EQ(usingLocalQt(), c.expected);
  }
  qunsetenv("PELZO_USING_LOCAL_QT");
}

TEST(ApplicationTemplate, IdentityAndLocalQtPluginFolder) {
  qputenv("PELZO_USING_LOCAL_QT", "1");
  Application<QCoreApplication> application(test_argc, test_argv);
  qunsetenv("PELZO_USING_LOCAL_QT");
  EXPECT_EQ(QCoreApplication::organizationName(), "Ostrevo");
  EXPECT_EQ(QCoreApplication::applicationName(), "Calvorin");
  EXPECT_EQ(QCoreApplication::applicationVersion(), "2021.05.05");
  EXPECT_TRUE(QCoreApplication::libraryPaths().contains(QCoreApplication::applicationDirPath() +
                                                        "/local_libs/qt/plugins"));
}

TEST(ApplicationTemplate, PowerEventsReachTheCallback) {
  Application<QCoreApplication> application(test_argc, test_argv);
  long result = 0;
  // No callback yet: nothing happens.
  EXPECT_FALSE(application.handlePowerEvent(PowerEvent::Suspend, &result));

  std::vector<bool> calls;
  application.setPowerCallback([&calls](bool suspending) { calls.push_back(suspending); });
  const struct {
    int code;
    std::vector<bool> expected;
  } cases[] = {{0, {true}}, {4, {true}}, {2, {false}}, {7, {false}}, {18, {}}, {10, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    calls.clear();
    // Cleared for each case, because only code 0 is expected to write 1 here; a leftover 1 would
    // fail the codes after it.
    result = 0;
    EXPECT_FALSE(application.handlePowerEvent(c.code, &result));
    EXPECT_EQ(calls, c.expected);
    EXPECT_EQ(result, c.code == 0 ? 1 : 0);
  }
  // The login manager's notices arrive as suspend and resume.
  ASSERT_NE(application.powerEventWatcher(), nullptr);
  calls.clear();
  // Called directly on the watcher, so the test needs no login manager; true must arrive as
  // suspending, false as resuming.
  application.powerEventWatcher()->onPrepareForSleep(true);
  application.powerEventWatcher()->onPrepareForSleep(false);
  EXPECT_EQ(calls, std::vector<bool>({true, false}));
}

TEST(ApplicationTemplate, ExceptionEscapingAnEventEndsTheLoopWithOne) {
  for (const bool standard : {true, false}) {
    Application<QCoreApplication> application(test_argc, test_argv);
    QTimer::singleShot(0, [standard] {
      if (standard)
        throw std::runtime_error("slot failed");
      throw 42;
    });
    // A fallback: if the exception did not end the loop, this would after five seconds with 0, and
    // the check for 1 fails instead of hanging.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(0); });
    testing::internal::CaptureStderr();
    EXPECT_EQ(application.exec(), 1);
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_EQ(output, standard ? "Application::notify(): Unhandled exception: slot failed\n"
                               : "Application::notify(): Unknown unhandled exception.\n");
  }
}

TEST(SolverApplicationParent, StandardExceptionsBecomeErrorMessages) {
  Application<SolverApplicationParent<QCoreApplication>> application(test_argc, test_argv);
  std::vector<QString> messages;
  const QMetaObject::Connection connection = QObject::connect(
      &MessageOutputRegisterer::instance(), &MessageOutputRegisterer::messageReceived,
      [&messages](MessageLevel::Type level, const QString& text) {
        EXPECT_EQ(level, MessageLevel::Error);
        messages.push_back(text);
      });
  // The timers fire in the order they were started, so both standard exceptions are handled before
  // the int ends the loop.
  QTimer::singleShot(0, [] { throw std::runtime_error("job failed"); });
  QTimer::singleShot(0, [] { throw std::bad_alloc(); });
  QTimer::singleShot(0, [] { throw 7; });
  testing::internal::CaptureStderr();
  // The first two are handled by the solver's layer and the loop goes on;
  // the third reaches the template's guard.
  EXPECT_EQ(application.exec(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Application::notify(): Unknown unhandled exception.\n");
  EXPECT_EQ(messages, std::vector<QString>({"job failed", "Solver process ran out of memory."}));
  // The lambda refers to the local messages vector, so it must not stay connected to the shared
  // registerer after the test.
  QObject::disconnect(connection);
}

}  // namespace
