#pragma once
// The results of a field-solver run: one SolverOutputFrequency per (sweep combination,
// frequency) pair, each holding what the GC, RL and Lext solvers produced there
// (SolverOutputData): packed and full per-unit-length matrices, the mesh and geometry solved,
// field values for display with their ranges and display sizes.
//
// Packed matrices hold N(N + 1)/2 values. The GC solver's C and G come diagonal first, then the
// upper triangle by rows; the RL solver's R comes as the upper triangle by rows and its L (like
// the Lext solver's L) as the upper triangle by columns. takeSolverResults unpacks each into
// `matrix`, element (i, j) = (first, second).

#include "core/mesh/meshgeom.h"
#include "core/records/data_stream_encodable.h"
#include "libraries/support/units.h"

#include <QHash>
#include <QVector>

#include <complex>

namespace Core {
namespace Mesh {

// Keys of SolverOutput::corrections.
enum RlgcQuantity : qint32 { RlgcR = 0, RlgcL = 1, RlgcG = 2, RlgcC = 3 };

// Which solver filled a SolverOutputData, as takeSolverResults is told.
enum SolverResultKind : int { GcResults = 0, LextResults = 1, RlResults = 2 };

class SolverOutputData : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 3;

  SolverOutputData() = default;
  SolverOutputData(const SolverOutputData&) = default;
  SolverOutputData& operator=(const SolverOutputData&) = default;
  ~SolverOutputData() override;

  SafeDataStream& encode(SafeDataStream& stream) const override;
  // Versions 1 to 3, element by element: what was read before a failure stays.
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  // Builds `matrix` from the packed lists (an empty second list becomes zeros) and, unless
  // `skipFieldData`, the ranges of the mesh points and field values and the display sizes.
  void takeSolverResults(int kind, bool skipFieldData);
  // Each conductor list becomes 1.0 followed by count − 1 zeros.
  void initConductorLists(int count);

  double frequency = 0.0;  // Hz
  double traceSpace = 0.0;
  double dielectricSize = 0.0;
  double conductorSize = 0.0;
  double defaultScale = 0.0;
  QVector<double> triangleValuesA;  // Ex (GC) or Bx (RL), one block per conductor
  QVector<double> triangleValuesB;  // Ey or By
  QVector<double> nodeValues;       // potentials, one block per conductor
  QVector<double> extraValues;      // current density Jz of the RL solver; may hold NaN
  QVector<double> points;
  QVector<double> edges;
  bool displayFlag = true;
  double displaySizes[9] = {};
  qint32 displayModes[4] = {};
  LengthUnit lengthUnit = LengthMil;
  QVector<qint32> triangles;
  QVector<qint32> triangleMarks;
  QVector<double> listsA[4];
  qint32 displayInts[6] = {};
  // x min, x max, y min, y max, two further values, nodeValues min, max, extraValues min, max.
  double bounds[10] = {};
  QVector<std::complex<double>> complexValues;
  QVector<double> packedFirst;
  QVector<double> packedSecond;
  QVector<QVector<std::complex<double>>> matrix;
  MeshGeom geometry;
  QVector<double> excitation;
  QVector<double> conductorListA;
  QVector<double> conductorListB;
  QVector<double> conductorListC;
};

class SolverOutputFrequency : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;

  ~SolverOutputFrequency() override;
  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  QVector<QVector<std::complex<double>>> complexRows;
  SolverOutputData gc;
  SolverOutputData rl;
  SolverOutputData lext;
};

class SolverOutput : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 2;

  ~SolverOutput() override;
  SafeDataStream& encode(SafeDataStream& stream) const override;
  // Versions 1 and 2; version 1 has no corrections.
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  // Entry index = combination × number of frequencies + frequency index.
  QVector<SolverOutputFrequency> frequencies;
  // Percent corrections by RlgcQuantity.
  QHash<qint32, double> corrections;
};

SafeDataStream& operator<<(SafeDataStream& stream, const SolverOutputFrequency& record);
SafeDataStream& operator>>(SafeDataStream& stream, SolverOutputFrequency& record);

}  // namespace Mesh
}  // namespace Core

// Fewest bytes of a frequency record: its version, a count and three data records.
template <>
struct SafeStreamMinBytes<Core::Mesh::SolverOutputFrequency> {
  static constexpr qint64 value = 12 + 3 * 200;
};
