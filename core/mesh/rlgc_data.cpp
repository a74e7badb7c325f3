/*
 * Builds per-frequency RLGC matrices from a solver run, turns them into S-parameters of a line of
 * given length, and writes and reads them as a binary stream. Extraction packs L with R and C with
 * G into complex matrices, applies the percent corrections and refuses matrices of the wrong size
 * by throwing. The S-parameter conversion runs the consistency check again, because the fields are
 * public and can also be filled from a stream, which does not check the shapes. Encoding, decoding
 * and the size calculation share one field layout and have to change together.
 */
#include "core/mesh/rlgc_data.h"

#include "core/mesh/solver_output.h"

#include "core/utilities/line_matrix_functions.h"
#include "libraries/support/errors.h"
#include "libraries/support/progress_relay.h"
#include "libraries/support/safe_data_stream.h"

#include <QCoreApplication>

namespace Core {
namespace Mesh {

namespace {

// Each list, matrix and row counts 8 bytes for its length, and each complex element 16. One 2 × 2
// matrix in a list gives 8 + 8 + 2 · (8 + 32) = 96.
qint64 matrixListSize(const QVector<RlgcData::Matrix>& list) {
  qint64 size = 8;
  for (const RlgcData::Matrix& m : list) {
    size += 8;
    for (const auto& row : m) size += 8 + 16 * static_cast<qint64>(row.size());
  }
  return size;
}

// Each row is measured on its own, since nested vectors can be ragged. For n = 0 only an empty
// matrix passes.
bool squareOfSize(const RlgcData::Matrix& m, int n) {
  if (m.size() != n)
    return false;
  for (const auto& row : m)
    if (row.size() != n)
      return false;
  return true;
}

[[noreturn]] void refuseInconsistent(const char* function) {
  throwRuntimeError(QCoreApplication::translate("Core::Mesh", "The RLGC data are inconsistent."),
                    function, __FILE__, __LINE__);
}

}  // namespace

RlgcData::~RlgcData() = default;

bool isConsistent(const RlgcData& data) {
  const int n = data.portCount / 2;
  // The list lengths are compared first because the loop below indexes both lists by frequency.
  // Surplus matrices are accepted and not examined.
  if (data.portCount < 0 || data.rl.size() < data.freq.size() || data.gc.size() < data.freq.size())
    return false;
  for (int c = 0; c < data.freq.size(); ++c)
    if (!squareOfSize(data.rl[c], n) || !squareOfSize(data.gc[c], n))
      return false;
  return true;
}

void RlgcData::calculateSParams(PelzoParameterMatrix& out, const LengthValue& length,
                                const ImpedanceValue& referenceImpedance) const {
  PELZO_HARD_ASSERT(!getFreq().empty());
  if (!isConsistent(*this))
    refuseInconsistent("Core::Mesh::RlgcData::calculateSParams");
  const int points = freq.size();
  const int n = portCount / 2;
  const int ports = 2 * n;
  const double metres = length.valueIn(LengthM);
  const double z0 = referenceImpedance.ohms();
  std::vector<double> re, im;
  // The cast comes first so that the product is formed in size_t and not in int.
  re.reserve(static_cast<size_t>(points) * ports * ports);
  im.reserve(static_cast<size_t>(points) * ports * ports);
  Utilities::ComplexMatrix s;
  for (int c = 0; c < points; ++c) {
    setGlobalProgress(ProgressState::Value, double(c + 1) / points, true, QStringLiteral("%p%"));
    Utilities::calcRlgcSParams(s, freq[c], n, rl[c], gc[c], metres, z0);
    // Values are appended frequency by frequency, row by row, the same order for both parts.
    for (int i = 0; i < ports; ++i)
      for (int j = 0; j < ports; ++j) {
        re.push_back(s[i][j].real());
        im.push_back(s[i][j].imag());
      }
  }
  out.setNumPorts(ports);
  out.setFreq(std::vector<double>(freq.begin(), freq.end()), FrequencyHz);
  out.setReIm(std::move(re), std::move(im));
  out.setRefImpedance(referenceImpedance);
  // Near ends 1 … N and far ends N + 1 … 2N become 2k − 1 and 2k of conductor k.
  std::vector<pelzo_int32> order;
  // For n = 2 the order is 1, 3, 2, 4: near ends get the odd numbers, far ends the even ones.
  for (int k = 0; k < ports; ++k) order.push_back(k < n ? 2 * k + 1 : 2 * (k - n) + 2);
  out.reorderPorts(order);
}

RlgcData rlExtractForMaterialCharacterization(const SolverOutput& output) {
  RlgcData data;
  if (output.frequencies.isEmpty())
    return data;
  const int n = output.frequencies.first().gc.matrix.size();
  data.portCount = 2 * n;
  auto refuse = [] { refuseInconsistent("Core::Mesh::rlExtractForMaterialCharacterization"); };
  // Corrections are percentages and a missing one counts as 0: 5 gives a factor of 1.05, −100
  // gives zero.
  const double r_factor = 1.0 + output.corrections.value(RlgcR, 0.0) / 100.0;
  const double l_factor = 1.0 + output.corrections.value(RlgcL, 0.0) / 100.0;
  const double g_factor = 1.0 + output.corrections.value(RlgcG, 0.0) / 100.0;
  const double c_factor = 1.0 + output.corrections.value(RlgcC, 0.0) / 100.0;
  for (const SolverOutputFrequency& entry : output.frequencies) {
    data.freq.append(entry.gc.frequency);
    if (!squareOfSize(entry.gc.matrix, n))
      refuse();
    // L and R from the RL solver, else L alone from the external inductance, else zero.
    const RlgcData::Matrix* source = !entry.rl.matrix.isEmpty()     ? &entry.rl.matrix
                                     : !entry.lext.matrix.isEmpty() ? &entry.lext.matrix
                                                                    : nullptr;
    // The source is chosen per entry, so one run may mix RL and Lext records, but the chosen
    // matrix must match the GC size.
    if (source && !squareOfSize(*source, n))
      refuse();
    RlgcData::Matrix lr(n, QVector<std::complex<double>>(n));
    RlgcData::Matrix cg = entry.gc.matrix;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        if (source)
          lr[i][j] = (*source)[i][j];
        // The real part is L and the imaginary part R, so each takes its own factor; a single
        // complex product would mix them.
        lr[i][j] = {lr[i][j].real() * l_factor, lr[i][j].imag() * r_factor};
        cg[i][j] = {cg[i][j].real() * c_factor, cg[i][j].imag() * g_factor};
      }
    data.rl.append(lr);
    data.gc.append(cg);
  }
  data.modified = true;
  return data;
}

SafeDataStream& RlgcData::encode(SafeDataStream& stream) const {
  stream << kVersion << modified << secondaryFlag << portCount << freq << rl << gc;
  return stream;
}

SafeDataStream& RlgcData::unserialize(SafeDataStream& stream) {
  static const char* const kFunction = "Core::Mesh::RlgcData::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  // The fields are read in the order encode writes them, after the version.
  stream >> modified >> secondaryFlag >> portCount >> freq >> rl >> gc;
  return stream;
}

qint64 RlgcData::encodedSize() const {
  // The 18 bytes are the version (4), two flags (1 each), the port count (4) and the length of the
  // frequency list (8).
  return 18 + 8 * static_cast<qint64>(freq.size()) + matrixListSize(rl) + matrixListSize(gc);
}

}  // namespace Mesh
}  // namespace Core
