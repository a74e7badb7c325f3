/*
 * Checks two text functions against expected results: makeUniqueName finds a free name by counting
 * up a trailing number, and formatInstanceId writes an id as fixed-width hexadecimal.
 */
#include "libraries/support_widgets/unique_names.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(UniqueNames, MakeUniqueName) {
  struct Case {
    const char* name;
    QSet<QString> taken;
    const char* expected;
  };
  // Numbers already used with the same stem decide the result, and gaps are not filled: 9 and 3
  // taken give 10. A taken "Task 2" leads to "Task 3" even though plain "Task" is free.
  const Case cases[] = {
      {"Task", {}, "Task"},
      {"Task", {"Task"}, "Task 2"},
      {"Task", {"Task", "Task 2"}, "Task 3"},
      {"Task", {"Task 2"}, "Task 3"},
      {"Task 3", {}, "Task 3"},
      {"Task 3", {"Task 3"}, "Task 4"},
      {"Task1", {"Task1"}, "Task2"},
      {"Task 1", {"Task 1"}, "Task 2"},
      {"Task 007", {}, "Task 7"},  // numbers count by value
      {"Task 01", {}, "Task 01"},
      {"Task", {"task"}, "Task"},  // case-sensitive
      {"Task", {"Tasks"}, "Task"},
      {"Task", {"Task5"}, "Task 6"},
      {"Task", {"Task 9", "Task 3", "Other 20"}, "Task 10"},
      {"Task 99999999999", {}, "Task 99999999999"},  // beyond 32 bits: no counter
      {"42", {"42"}, "42 2"},                        // digits only: the whole name is the stem
      {"a+b (x)", {"a+b (x)"}, "a+b (x) 2"},
      {"a+b (x)", {"aab (x)", "a+b x", "a+b (x)z"}, "a+b (x)"},  // the stem is no pattern
      {"a+b (x)", {"a+b (x)7"}, "a+b (x) 8"},
      {"", {""}, " 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(makeUniqueName(c.name, c.taken), QString(c.expected));
  }
}

TEST(UniqueNames, FormatInstanceId) {
  EXPECT_EQ(formatInstanceId(255), "00000000000000ff");
  // Zero is the exception and gives no text; other ids are padded to 16 digits, the width of 64
  // bits.
  EXPECT_EQ(formatInstanceId(0), "");
  EXPECT_EQ(formatInstanceId(std::numeric_limits<quint64>::max()), "ffffffffffffffff");
  EXPECT_EQ(formatInstanceId(0x0123456789abcdefULL), "0123456789abcdef");
}

}  // namespace
