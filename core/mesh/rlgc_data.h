#pragma once
// Per-unit-length R, L, G and C matrices of an N-conductor line over frequency, and the 2N-port
// S-parameters of a line of given length made of them.
//
// `rl` holds per frequency the N × N matrix with element (i, j) = (L, R) (henry and ohm per
// metre as real and imaginary part), `gc` the one with (C, G) (farad and siemens per metre).
// Both hold one matrix per entry of `freq` (hertz), each N × N with N = portCount / 2.

#include "core/records/data_stream_encodable.h"
#include "libraries/sparameters/parameter_matrix.h"
#include "libraries/support/units.h"

#include <QVector>

#include <complex>

namespace Core {
namespace Mesh {

class RlgcData : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;
  using Matrix = QVector<QVector<std::complex<double>>>;

  ~RlgcData() override;
  SafeDataStream& encode(SafeDataStream& stream) const override;
  // Version 1 only, straight into the fields.
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  const QVector<double>& getFreq() const { return freq; }

  // The S-parameters of a line of `length`, every port referred to `referenceImpedance`: conductor
  // k has port 2k − 1 at the near end and 2k at the far end; frequencies in hertz, values as
  // real and imaginary parts. Without frequencies a hard assertion fails; matrices fewer than
  // the frequencies or not N × N fail with "The RLGC data are inconsistent.".
  void calculateSParams(PelzoParameterMatrix& out, const LengthValue& length,
                        const ImpedanceValue& referenceImpedance) const;

  bool modified = false;
  bool secondaryFlag = true;
  qint32 portCount = 0;
  QVector<double> freq;
  QVector<Matrix> rl;
  QVector<Matrix> gc;
};

// True when the record holds one N × N matrix of each kind per frequency, N = portCount / 2.
bool isConsistent(const RlgcData& data);

class SolverOutput;

// The RLGC data of a solver run, N from the GC matrix of its first entry: per entry the GC
// record's frequency and matrix, L and R from the RL record, else L alone from the Lext record,
// else zero; the run's percent corrections scale R, L, G and C. A matrix that is not N × N
// fails with "The RLGC data are inconsistent.".
RlgcData rlExtractForMaterialCharacterization(const SolverOutput& output);

}  // namespace Mesh
}  // namespace Core
