#pragma once
// The progress state type of the whole system: what a progress receiver shows.

#include <QObject>

// Carries only the enumeration; a QObject so that scripts can read the names
// through its meta-object.
class ProgressState : public QObject {
  Q_OBJECT
 public:
  // Fixed width: any 32-bit value that arrives is a valid state.
  enum Type : qint32 {
    Unknown = 0,     // work without a known fraction: busy indicator
    Value = 1,       // progress is the fraction done, 0 to 1
    Stopped = 2,     // nothing in progress: reset the indicator
    GlobalText = 3,  // the text becomes the heading of later values
  };
  Q_ENUM(Type)
};
