#pragma once
// Helpers the de-embedding, auto-correction, error-bound and sweep sources
// share.

#include "core/sfd/smart_fixture_deembedding_settings.h"

#include <QCoreApplication>
#include <QTime>
#include <QVector>

namespace Core {
namespace SfdDetail {

constexpr char kSfdSource[] = "core/sfd/sfd_algo";

inline QString trSfd(const char* text) {
  return QCoreApplication::translate("SmartFixtureDeembedding", text);
}

// Elapsed milliseconds as the "m 'min' s 'sec'" time of day (whole hours are
// not shown).
inline QString elapsedText(qint64 ms) {
  return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms % 86400000))
      .toString(trSfd("m 'min' s 'sec'"));
}

// Whether a block of `block_ports` ports placed at total port `port` lands on
// the left (instrument side) of a structure of `total_ports` ports.
inline bool placedLeft(int port, int block_ports, int total_ports) {
  return port * block_ports < total_ports;
}

// The side of a port info that names fixture `index`: 1 left, 2 right, 0 when
// no port info names it.
int sideOfFixture(const SmartFixtureDeembeddingSettings& settings, int index, int total_ports);

// The fixed 1-based reorder lists of a 2n-port.
std::vector<pelzo_int32> oddEvenToSequential(int ports);
std::vector<pelzo_int32> sequentialToOddEven(int ports);

// The fixture preparation of a de-embedding: 4-port blocks in odd/even order
// made sequential, every block on the common grid with `total` (which
// `common_total` receives), flipped fixtures reversed once. With `prepare`
// false only `common_total` is formed and the blocks are left as they are.
void prepareFixtureBlocks(QVector<SmartFixture>& fixtures,
                          const QVector<SmartTotalStructurePortInfo>& port_infos,
                          const PelzoParameterMatrix& total, PelzoParameterMatrix& common_total,
                          bool prepare);

// Which sides carry a fixture.
void usedSides(const QVector<SmartFixture>& fixtures,
               const QVector<SmartTotalStructurePortInfo>& port_infos, int total_ports,
               bool& left_used, bool& right_used);

// The device between the prepared fixtures of a sequential total on their
// common grid; the total itself when no side is used. Fixtures and total on
// the same points are not resampled again.
PelzoParameterMatrix deembedSequential(const QVector<SmartFixture>& fixtures,
                                       const QVector<SmartTotalStructurePortInfo>& port_infos,
                                       const PelzoParameterMatrix& sequential_total);

// One error case enters the bounds: a magnitude above the upper bound raises
// it (to at most `cap`), one below the lower bound lowers it; NaN changes
// nothing.
void updateBounds(const std::vector<double>& magnitudes, std::vector<double>& upper,
                  std::vector<double>& lower, double cap);

}  // namespace SfdDetail
}  // namespace Core
