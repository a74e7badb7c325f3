/*
 * Builds blockers inside short scopes over two fresh objects and checks two moments: no signal may
 * arrive while a blocker lives, and afterwards both objects must be in the blocked state the table
 * expects. The probe causes a real signal instead of asking signalsBlocked(), so it shows the
 * effect and not just the flag.
 */
#include "libraries/support/scoped_signal_blocker.h"

#include <QObject>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Whether a signal of `object` reaches a connected receiver.
bool delivers(QObject& object) {
  bool received = false;
  QObject::connect(&object, &QObject::objectNameChanged, [&received] { received = true; });
  // Qt emits objectNameChanged only when the name differs, so the added "x" makes every call a
  // real change.
  object.setObjectName(object.objectName() + "x");
  // The lambda holds a reference to the local `received`; left connected, it would write to a dead
  // variable at the next change of name.
  QObject::disconnect(&object, &QObject::objectNameChanged, nullptr, nullptr);
  return received;
}

TEST(ScopedSignalBlocker, RestoresEachObjectsEarlierState) {
  struct Case {
    const char* name;
    // Runs a blocker over the objects and reports whether a signal was
    // delivered while it lived; `a` starts blocked when a_was_blocked.
    bool a_was_blocked;
    std::function<bool(QObject& a, QObject& b)> scope;
    bool a_blocked_after;
    bool b_blocked_after;
  };
  const Case cases[] = {
      {"one object, unblocked before", false,
       [](QObject& a, QObject&) {
         ScopedSignalBlocker blocker(&a);
         return delivers(a);
       },
       false, false},
      {"blocked before stays blocked", true,
       [](QObject& a, QObject& b) {
         ScopedSignalBlocker blocker({&a, &b});
         return delivers(a) || delivers(b);
       },
       true, false},
      {"same object twice ends unblocked", false,
       [](QObject& a, QObject&) {
         // Saving and restoring entry by entry in list order would record the second `a` as
         // already blocked and leave it so.
         ScopedSignalBlocker blocker({&a, &a});
         return delivers(a);
       },
       false, false},
      {"object destroyed meanwhile is skipped", false,
       [](QObject& a, QObject&) {
         auto gone = std::make_unique<QObject>();
         ScopedSignalBlocker blocker({gone.get(), &a});
         // The blocker outlives this object, so its destructor meets an entry whose object is
         // gone.
         gone.reset();
         return delivers(a);
       },
       false, false},
      {"null object does nothing", false,
       [](QObject& a, QObject&) {
         ScopedSignalBlocker blocker(nullptr);
         ScopedSignalBlocker list({nullptr, &a, nullptr});
         return delivers(a);
       },
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QObject a, b;
    a.blockSignals(c.a_was_blocked);
    // The result is computed before the blocker's destructor runs, and the destructor has run by
    // the time the two checks below read the state.
    EXPECT_FALSE(c.scope(a, b));
    EXPECT_EQ(a.signalsBlocked(), c.a_blocked_after);
    EXPECT_EQ(b.signalsBlocked(), c.b_blocked_after);
  }
}

}  // namespace
