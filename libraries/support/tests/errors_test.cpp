/*
 * Checks how function names are shortened, how assertions and throw helpers report before they
 * throw, and how nested exceptions are joined into one message. The fixture swaps the platform's
 * reporting function for one that records its calls and sends error-level log lines to a string
 * stream, so a test can tell a report from a log line. Tests of pure text functions do without the
 * fixture. The logging and reporting settings are global, so they have to be put back after each
 * test that uses it.
 */
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "platform/error_report.h"

#include <gtest/gtest.h>

#include <new>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

// One recorded call, copied into strings so that it can be checked after the pointers passed in
// are gone.
struct Report {
  std::string message, function, file;
  int line;
};
// recordReport is a free function with no object to write to, so it collects here; SetUp empties
// the list for each test.
std::vector<Report> g_reports;

// The message must not be null, because a std::string is built from it.
void recordReport(const char* message, const std::string& function, const std::string& file,
                  int line) {
  g_reports.push_back({message, function, file, line});
}

class ErrorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_reports.clear();
    // The setter returns the function it replaces, which TearDown needs to restore.
    previous_ = eSetReportingFunction(&recordReport);
    debugPrimaryStream = &log_;
    // Level 8 is the error level and destination 1 the primary stream, so errors land in log_.
    DebugDestinationMap[8] = 1;
    // With no fatal bit set, logging an error does not raise an exception, which the soft
    // assertion test depends on.
    debugFatalMask = 0;
  }
  void TearDown() override {
    eSetReportingFunction(previous_);
    // log_ dies with the fixture, so the global pointer to it must not outlive the test.
    debugPrimaryStream = nullptr;
    DebugDestinationMap.clear();
  }
  ErrorReportingFunction previous_ = nullptr;
  std::ostringstream log_;
};

struct NameCase {
  const char* name;
  // Chooses between the endings "(): " and "()".
  bool colon;
  const char* expected;
};

TEST(FormatFunctionName, ReducesToQualifiedName) {
  // The odd inputs are fixed as well: "Holder<int>::reset" keeps just "reset", "f(int a, int b)"
  // stays whole and gets a second pair of parentheses, and an empty name still yields the ending.
  const NameCase cases[] = {
      {"AppSettings::getValue", true, "AppSettings::getValue(): "},
      {"AppSettings::getValue", false, "AppSettings::getValue()"},
      {"operator >>", true, ">>(): "},
      {"Core::Mesh::operator >>", true, ">>(): "},
      {"void Core::PortNetwork::save(const QString &)", true, "Core::PortNetwork::save(): "},
      {"Holder<int>::reset", true, "reset(): "},
      {"f(int a, int b)", true, "f(int a, int b)(): "},
      {"", true, "(): "},
      {"", false, "()"},
  };
  for (const NameCase& c : cases)
    EXPECT_EQ(formatFunctionName(c.name, c.colon), QByteArray(c.expected)) << c.name;
}

TEST(QualifiedFunctionName, StripsReturnTypeParametersAndTemplateNotes) {
  EXPECT_EQ(qualifiedFunctionName("void AppSettings::init()"), "AppSettings::init");
  EXPECT_EQ(qualifiedFunctionName("static const QString& Core::X::name(int) const"),
            "Core::X::name");
  // The bracketed note is what GCC adds for templates. It goes, while the "<T>" that belongs to
  // the class name stays.
  EXPECT_EQ(qualifiedFunctionName("T Box<T>::get() const [with T = int]"), "Box<T>::get");
  // The parentheses inside the return type must not be taken for the start of the parameter list,
  // or the name would be cut too early.
  EXPECT_EQ(qualifiedFunctionName("std::function<void(int)> make(int)"), "make");
}

// Operator symbols hold angle brackets and blanks of their own; a lambda reports as the
// function around it.
TEST(QualifiedFunctionName, OperatorsAndLambdas) {
  // Each pair is a signature and its expected name. "operator()" has parentheses of its own before
  // the parameter list, "operator bool" keeps its blank, and "my_operator" shows that the word
  // inside a longer identifier is not treated as an operator.
  const std::pair<const char*, const char*> cases[] = {
      {"QDataStream& Core::operator>>(QDataStream&, Core::Mesh&)", "Core::operator>>"},
      {"SafeDataStream& operator<<(SafeDataStream&, const TimeValue&)", "operator<<"},
      {"bool Core::Pole::operator<(const Core::Pole&) const", "Core::Pole::operator<"},
      {"Holder* Ptr<Holder>::operator->() const", "Ptr<Holder>::operator->"},
      {"void Core::Task::operator()()", "Core::Task::operator()"},
      {"Core::Box::operator bool() const", "Core::Box::operator bool"},
      {"void Core::PortNetwork::save(const QString&)::<lambda(int)>", "Core::PortNetwork::save"},
      {"int my_operator(int)", "my_operator"},
  };
  for (const auto& c : cases) EXPECT_EQ(qualifiedFunctionName(c.first), c.second) << c.first;
  // The lambda is called on the spot, so the macro expands inside it and still has to name the
  // TestBody that gtest generates around it.
  [] {
    EXPECT_EQ(PELZO_FUNCTION_NAME, "QualifiedFunctionName_OperatorsAndLambdas_Test::TestBody");
  }();
}

TEST(DefaultErrorReportCallback, PrintsLevelWordTextAndPlace) {
  testing::internal::CaptureStderr();
  // Level 16 has no level word, so the tag is empty, and without a function, a file and a line the
  // Location line is left out.
  defaultErrorReportCallback(16, "boom", nullptr, nullptr, -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[PELZO] <> boom\n");

  testing::internal::CaptureStderr();
  // A function is enough to get the Location line; the null file prints as nothing between "file:
  // " and the comma.
  defaultErrorReportCallback(4, "careful", "f", nullptr, 7);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[PELZO] <warn> careful\n[PELZO] <warn> Location: f (file: , line 7)\n");

  testing::internal::CaptureStderr();
  // A null text suppresses the whole output, even when the place is known.
  defaultErrorReportCallback(8, nullptr, "f", "x", 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(ErrorsTest, HardAssertionReportsThenThrows) {
  // The variable's name is part of the expected texts, since the macro turns its argument into a
  // string.
  const void* data_ = nullptr;
  try {
    PELZO_HARD_ASSERT(data_);
    FAIL() << "no exception";
  } catch (const ELogicError& error) {
    EXPECT_STREQ(error.what(), "Condition data_ failed.");
    EXPECT_EQ(error.function(), "ErrorsTest_HardAssertionReportsThenThrows_Test::TestBody");
  }
  ASSERT_EQ(g_reports.size(), 1u);
  // The report and the exception word the same failure differently, so both texts are pinned.
  EXPECT_EQ(g_reports[0].message, "ASSERTION FAILED: data_");
  EXPECT_EQ(g_reports[0].function, "ErrorsTest_HardAssertionReportsThenThrows_Test::TestBody");
  // Named from the source root, never by the build machine's path.
  EXPECT_EQ(g_reports[0].file, "libraries/support/tests/errors_test.cpp");
}

TEST_F(ErrorsTest, HardAssertionReachesLogThroughForwarder) {
  // Replaces the recorder for this test alone; TearDown sets the earlier function again in any
  // case.
  eSetReportingFunction(&forwardReportedError);
  ErrorReportFunction previous_hook = errorReportHook;
  // The hook is a global that the fixture does not restore, so the test puts the saved one back
  // before it checks the log.
  errorReportHook = [](int level, const char* text, const char*, const char*, int) {
    debug_send_to_stream(level, std::string(text), 16);
  };
  EXPECT_THROW(PELZO_HARD_ASSERT(1 == 2), ELogicError);
  errorReportHook = previous_hook;
  // The empty brackets stand where a log line carries the program name.
  EXPECT_NE(log_.str().find("[] ASSERTION FAILED: 1 == 2\n"), std::string::npos) << log_.str();
}

TEST_F(ErrorsTest, SoftAssertionLogsAndContinues) {
  // Must stay directly above the assertion: the expected line number is this one plus one.
  const int line = __LINE__ + 1;
  const bool ok = PELZO_SOFT_ASSERT(1 > 2);
  EXPECT_FALSE(ok);
  const std::string expected =
      "ASSERTION FAILED: 1 > 2 at (function: "
      "ErrorsTest_SoftAssertionLogsAndContinues_Test::TestBody(), file: " +
      std::string(__FILE__) + ":" + std::to_string(line) + ").\n";
  const std::string text = log_.str();
  ASSERT_GE(text.size(), expected.size());
  // Only the end is compared, because the front of the line holds the time of day.
  EXPECT_EQ(text.substr(text.size() - expected.size()), expected);
  EXPECT_EQ(text.substr(0, 8), "<error> ");
  // A soft assertion goes to the log and not through the reporting function.
  EXPECT_TRUE(g_reports.empty());
}

TEST_F(ErrorsTest, ThrowHelpersKeepReportAndMessageIdentical) {
  try {
    PELZO_THROW_RUNTIME_ERROR(QStringLiteral("Datei \u00e4 fehlt."));
  } catch (const ERuntimeError& error) {
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0].message, error.what());
    // The umlaut U+00E4 must arrive as its two UTF-8 bytes c3 a4, whatever the locale of the
    // machine.
    EXPECT_EQ(std::string(error.what()), "Datei \xc3\xa4 fehlt.");
  }
  EXPECT_THROW(PELZO_THROW_LOGIC_ERROR("Error performing passivity check: No matrix given."),
               ELogicError);
  // The list still holds the report from the first throw, so the newest one is read from the back.
  EXPECT_EQ(g_reports.back().message, "Error performing passivity check: No matrix given.");
}

TEST(ExceptionMessages, NestedCausesAreKept) {
  try {
    try {
      throw std::runtime_error("file truncated");
    } catch (...) {
      // throw_with_nested stores the exception being handled at that moment, so it has to run
      // inside the catch block.
      std::throw_with_nested(EWrapperMessageError(
          QStringLiteral("Error setting TDR/TDT settings, empty settings passed."), "f", "x", 1));
    }
  } catch (const std::exception& error) {
    EXPECT_EQ(getExceptionMessages(error),
              "Error setting TDR/TDT settings, empty settings passed. file truncated");
  }
  // A failed allocation under a wrap message reads in words, not as the library's type name.
  try {
    try {
      throw std::bad_alloc();
    } catch (...) {
      std::throw_with_nested(EWrapperMessageError(
          QStringLiteral("Error calculating fixture deembedding."), "f", "x", 1));
    }
  } catch (const std::exception& error) {
    EXPECT_EQ(getExceptionMessages(error), "Error calculating fixture deembedding. Out of memory.");
  }
}

// A message that ends a sentence takes its cause as the next sentence, never ".:"; a clause
// keeps the colon that introduces its cause.
TEST(ExceptionMessages, CausesFollowSentencesAndClauses) {
  // Wraps whatever raise_inner throws in an exception with the outer text and returns the joined
  // message. The return type is spelled out because the final return of empty braces gives nothing
  // to deduce it from.
  const auto nested = [](const char* outer, auto&& raise_inner) -> std::string {
    try {
      try {
        raise_inner();
      } catch (...) {
        std::throw_with_nested(EWrapperMessageError(QString::fromUtf8(outer), "f", "x", 1));
      }
    } catch (const std::exception& error) {
      return getExceptionMessages(error);
    }
    // Reached only if raise_inner throws nothing; the empty string then fails the caller's
    // comparison.
    return {};
  };
  const auto cause = [] { throw std::runtime_error("The conversion takes 2 points."); };
  // An int has no what() text, so a fixed phrase stands in. It starts with a capital after a full
  // sentence and in lower case after a colon.
  const auto unknown = [] { throw 7; };
  EXPECT_EQ(nested("Error converting time step to S-parameters.", cause),
            "Error converting time step to S-parameters. The conversion takes 2 points.");
  EXPECT_EQ(nested("Is the file there?", cause),
            "Is the file there? The conversion takes 2 points.");
  // A closing quote does not end a sentence, so the colon is used.
  EXPECT_EQ(nested("Cannot open \"a.s2p\"", cause),
            "Cannot open \"a.s2p\": The conversion takes 2 points.");
  EXPECT_EQ(nested("Error fitting matrix.", unknown), "Error fitting matrix. Unknown exception.");
  EXPECT_EQ(nested("Cannot fit", unknown), "Cannot fit: unknown exception");
  // Three levels: each join looks at what stands before it.
  EXPECT_EQ(nested("Outer.",
                   [&] {
                     // This inner function throws a nested exception itself, giving the chain
                     // Outer, Middle, cause. "Outer." ends with a full stop and is followed by a
                     // blank; "Middle" does not and is followed by a colon.
                     try {
                       cause();
                     } catch (...) {
                       std::throw_with_nested(
                           EWrapperMessageError(QStringLiteral("Middle"), "f", "x", 1));
                     }
                   }),
            "Outer. Middle: The conversion takes 2 points.");
}

}  // namespace
