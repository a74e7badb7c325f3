#pragma once
// A linear or logarithmic frequency sweep in one frequency unit.

#include "libraries/support/units.h"

#include <QMetaType>
#include <QtGlobal>

class QDataStream;
class SafeDataStream;

struct FrequencySweeper {
  static constexpr qint32 kVersion = 1;

  qint32 sweep_type_ = 0;         // 0 linear, any other value logarithmic
  double start_ = 0.0;            // in freq_unit_
  double stop_ = 0.0;             // in freq_unit_
  double step_ = 0.0;             // linear sweeps, in freq_unit_
  qint32 points_per_decade_ = 0;  // logarithmic sweeps
  qint32 freq_unit_ = 0;          // 0 Hz, 1 kHz, 2 MHz, 3 GHz

  // Number of sweep points: 0 when start > stop, 1 when start and stop
  // coincide; linear sweeps count whole steps (a partial last step adds the
  // stop point), logarithmic sweeps ceil(decades * points per decade).
  int getNumPoints() const;
  // Point n (from 0) in the sweep's unit. Linear points are capped at stop, so
  // indices past the end give stop; logarithmic points start at start (1 Hz in
  // the sweep's unit for a start of 0) and reach stop at getNumPoints() - 1.
  FrequencyValue getFrequency(qint32 n) const;

  bool operator==(const FrequencySweeper& other) const {
    return sweep_type_ == other.sweep_type_ && start_ == other.start_ && stop_ == other.stop_ &&
           step_ == other.step_ && points_per_decade_ == other.points_per_decade_ &&
           freq_unit_ == other.freq_unit_;
  }
  bool operator!=(const FrequencySweeper& other) const { return !(*this == other); }
};
Q_DECLARE_TYPEINFO(FrequencySweeper, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(FrequencySweeper)

SafeDataStream& operator<<(SafeDataStream& stream, const FrequencySweeper& sweeper);
// The target changes only when the whole record was read.
SafeDataStream& operator>>(SafeDataStream& stream, FrequencySweeper& sweeper);
QDataStream& operator<<(QDataStream& stream, const FrequencySweeper& sweeper);
QDataStream& operator>>(QDataStream& stream, FrequencySweeper& sweeper);
