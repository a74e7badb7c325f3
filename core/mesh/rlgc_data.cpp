#include "core/mesh/rlgc_data.h"

#include "core/utilities/line_matrix_functions.h"
#include "libraries/support/errors.h"
#include "libraries/support/progress_relay.h"
#include "libraries/support/safe_data_stream.h"

#include <QCoreApplication>

namespace Core {
namespace Mesh {

namespace {

qint64 matrixListSize(const QVector<RlgcData::Matrix>& list) {
  qint64 size = 8;
  for (const RlgcData::Matrix& m : list) {
    size += 8;
    for (const auto& row : m) size += 8 + 16 * static_cast<qint64>(row.size());
  }
  return size;
}

bool squareOfSize(const RlgcData::Matrix& m, int n) {
  if (m.size() != n)
    return false;
  for (const auto& row : m)
    if (row.size() != n)
      return false;
  return true;
}

}  // namespace

RlgcData::~RlgcData() = default;

bool isConsistent(const RlgcData& data) {
  const int n = data.portCount / 2;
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
    throwRuntimeError(QCoreApplication::translate("Core::Mesh", "The RLGC data are inconsistent."),
                      __PRETTY_FUNCTION__, __FILE__, __LINE__);
  const int points = freq.size();
  const int n = portCount / 2;
  const int ports = 2 * n;
  const double metres = length.valueIn(LengthM);
  const double z0 = referenceImpedance.ohms();
  std::vector<double> re, im;
  re.reserve(static_cast<size_t>(points) * ports * ports);
  im.reserve(static_cast<size_t>(points) * ports * ports);
  Utilities::ComplexMatrix s;
  for (int c = 0; c < points; ++c) {
    setGlobalProgress(ProgressState::Value, double(c + 1) / points, true, QStringLiteral("%p%"));
    Utilities::calcRlgcSParams(s, freq[c], n, rl[c], gc[c], metres, z0);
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
  for (int k = 0; k < ports; ++k) order.push_back(k < n ? 2 * k + 1 : 2 * (k - n) + 2);
  out.reorderPorts(order);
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
  stream >> modified >> secondaryFlag >> portCount >> freq >> rl >> gc;
  return stream;
}

qint64 RlgcData::encodedSize() const {
  return 18 + 8 * static_cast<qint64>(freq.size()) + matrixListSize(rl) + matrixListSize(gc);
}

}  // namespace Mesh
}  // namespace Core
