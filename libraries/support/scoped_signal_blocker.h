#pragma once
// Blocks the signals of one or more objects for the lifetime of the blocker,
// so that a tool can write values into its own widgets without running their
// change handlers:
//
//   ScopedSignalBlocker blocker({ui_.start_edit, ui_.stop_edit, ui_.window_combo});
//   ui_.start_edit->setText(...);
//
// At the end every object gets back the blocking state it had before; an
// object destroyed in the meantime is skipped. Used on the objects' thread.

#include <QObject>
#include <QPointer>
#include <QVector>

#include <initializer_list>

class ScopedSignalBlocker {
 public:
  // A null object gives a blocker that does nothing.
  explicit ScopedSignalBlocker(QObject* object);
  // Null entries are skipped.
  ScopedSignalBlocker(std::initializer_list<QObject*> objects);
  ~ScopedSignalBlocker();

  ScopedSignalBlocker(const ScopedSignalBlocker&) = delete;
  ScopedSignalBlocker& operator=(const ScopedSignalBlocker&) = delete;

 private:
  struct Entry {
    QPointer<QObject> object;
    bool was_blocked = false;
  };

  void block(QObject* object);

  QVector<Entry> entries_;
};
