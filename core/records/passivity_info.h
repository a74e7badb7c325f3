#pragma once
// The stored result of a passivity check of a port network.

#include <QVector>

class SafeDataStream;

namespace Core {

struct PassivityInfo {
  static constexpr qint32 kVersion = 1;

  QVector<double> sigma_max_;         // largest singular value per frequency point
  QVector<double> violation_starts_;  // start frequency of every violation interval
  QVector<double> violation_ends_;    // stop frequency of every violation interval
  bool passive_ = false;

  bool operator==(const PassivityInfo& other) const {
    return sigma_max_ == other.sigma_max_ && violation_starts_ == other.violation_starts_ &&
           violation_ends_ == other.violation_ends_ && passive_ == other.passive_;
  }
  bool operator!=(const PassivityInfo& other) const { return !(*this == other); }

  // Version, three counts and the flag, plus the values.
  qint64 encodedSize() const {
    return 29 + 8 * (qint64(sigma_max_.size()) + violation_starts_.size() + violation_ends_.size());
  }
};

SafeDataStream& operator<<(SafeDataStream& stream, const PassivityInfo& info);
SafeDataStream& operator>>(SafeDataStream& stream, PassivityInfo& info);

}  // namespace Core
