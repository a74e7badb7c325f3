/*
 * Turns the packed lists of a solver run into full symmetric matrices with display ranges, and
 * stores the results as nested records. A SolverOutput streams its frequency records, each of
 * which streams three data records, and every level writes its own version first. Reading follows
 * the order of writing item by item and branches on the version where the layout has changed. The
 * size functions add up the same items, so a change to one encode needs the matching change in its
 * reader and its size.
 */
#include "core/mesh/solver_output.h"

#include "libraries/support/safe_data_stream.h"

#include <algorithm>
#include <cmath>

namespace Core {
namespace Mesh {

namespace {

// Counts the values alone; the 8-byte count of each list is part of the constant in
// SolverOutputData::encodedSize.
qint64 doubleListsSize(std::initializer_list<const QVector<double>*> lists) {
  qint64 size = 0;
  for (const QVector<double>* list : lists) size += 8 * qint64(list->size());
  return size;
}

// The outer count and each row's count take 8 bytes, so a 2 x 2 matrix gives 8 + 2 · (8 + 32) =
// 88.
qint64 complexRowsSize(const QVector<QVector<std::complex<double>>>& rows) {
  qint64 size = 8;
  for (const auto& row : rows) size += 8 + 16 * qint64(row.size());
  return size;
}

}  // namespace

SolverOutputData::~SolverOutputData() = default;

void SolverOutputData::initConductorLists(int count) {
  for (QVector<double>* list : {&conductorListA, &conductorListB, &conductorListC}) {
    list->clear();
    // The leading 1.0 does not depend on `count`, so a count of 0 also gives a list of one entry.
    list->append(1.0);
    for (int i = 1; i < count; ++i) list->append(0.0);
  }
}

void SolverOutputData::takeSolverResults(int kind, bool skipFieldData) {
  if (!skipFieldData) {
    const QVector<QPointF>& mesh_points = geometry.points;
    // Without mesh points the earlier bounds stay, and the display sizes below are computed from
    // them.
    if (!mesh_points.isEmpty()) {
      bounds[0] = bounds[1] = mesh_points[0].x();
      bounds[2] = bounds[3] = mesh_points[0].y();
      for (const QPointF& p : mesh_points) {
        bounds[0] = std::min(bounds[0], p.x());
        bounds[1] = std::max(bounds[1], p.x());
        bounds[2] = std::min(bounds[2], p.y());
        bounds[3] = std::max(bounds[3], p.y());
      }
    }
    // Only the leading node values are ranged, as many as there are mesh points; the blocks of
    // further conductors do not widen the range.
    const int paired = std::min(int(mesh_points.size()), int(nodeValues.size()));
    if (paired > 0) {
      bounds[6] = bounds[7] = nodeValues[0];
      for (int i = 0; i < paired; ++i) {
        bounds[6] = std::min(bounds[6], nodeValues[i]);
        bounds[7] = std::max(bounds[7], nodeValues[i]);
      }
    }
    bool first = true;
    // The range starts from the first value that is not NaN, since a NaN as the starting value
    // would spoil the comparisons. If no such value exists, bounds[8] and bounds[9] keep what they
    // held.
    for (const double v : extraValues) {
      if (std::isnan(v))
        continue;
      bounds[8] = first ? v : std::min(bounds[8], v);
      bounds[9] = first ? v : std::max(bounds[9], v);
      first = false;
    }
    // The sizes grow with the square root of the bounding box's area: an area of 100000 gives s1 =
    // 1, s2 ≈ 3.16, m ≈ 2.08 and a defaultScale of about 10.4.
    const double area = (bounds[3] - bounds[2]) * (bounds[1] - bounds[0]);
    const double s1 = std::sqrt(area / 100000.0);
    const double s2 = std::sqrt(area / 10000.0);
    const double m = (s1 + s2) / 2.0;
    const double sizes[9] = {5 * m, 5 * s1, 5 * s2, m, s1, s2, m, s1, s2};
    std::copy(sizes, sizes + 9, displaySizes);
    defaultScale = 5 * m;
  }

  const int n = packedFirst.size();
  // Inverts n = N(N + 1)/2, for which the root is exactly 2N + 1: n = 6 gives 7 / 2 = 3.5, so N =
  // 3. An incomplete list of 5 also gives 3, and an empty one gives an empty matrix.
  const int count = int(std::floor(std::sqrt(8.0 * n + 1.0) / 2.0));
  matrix = QVector<QVector<std::complex<double>>>(
      count, QVector<std::complex<double>>(count, std::complex<double>()));
  // This changes the member itself, so the zeros are also encoded later. A second list that is
  // merely shorter than the first is not padded; `at` covers it.
  if (packedSecond.isEmpty())
    packedSecond.fill(0.0, n);
  // Lists shorter than their N(N + 1)/2 values leave the rest of the matrix zero.
  auto at = [](const QVector<double>& list, int k) { return k < list.size() ? list[k] : 0.0; };
  if (kind == GcResults) {
    // For N = 3 the values 0 to 2 fill the diagonal, and 3, 4 and 5 go to (0, 1), (0, 2) and (1,
    // 2).
    for (int i = 0; i < count; ++i) matrix[i][i] = {at(packedFirst, i), at(packedSecond, i)};
    int k = count;
    for (int i = 0; i < count; ++i)
      for (int j = i + 1; j < count; ++j, ++k)
        matrix[i][j] = matrix[j][i] = {at(packedFirst, k), at(packedSecond, k)};
    return;
  }
  int k = 0;
  for (int i = 0; i < count; ++i)
    for (int j = i; j < count; ++j, ++k)
      matrix[i][j] = matrix[j][i] = {at(packedFirst, k), at(packedSecond, k)};
  // The first list is packed by columns, so this pass replaces every real part set above and
  // leaves the imaginary parts alone. The two orders first differ at N = 3, where value 2 belongs
  // to (0, 2) by rows but to (1, 1) by columns.
  k = 0;
  for (int i = 0; i < count; ++i)
    for (int j = 0; j <= i; ++j, ++k) {
      matrix[i][j].real(at(packedFirst, k));
      matrix[j][i].real(at(packedFirst, k));
    }
}

SafeDataStream& SolverOutputData::encode(SafeDataStream& stream) const {
  stream << kVersion << frequency << defaultScale << triangleValuesA << triangleValuesB
         << nodeValues << extraValues << points << displayFlag;
  // The fixed-size arrays are written without a count, so their lengths are part of the format.
  for (const double v : displaySizes) stream << v;
  for (const qint32 v : displayModes) stream << v;
  stream << triangles << edges << triangleMarks;
  for (const QVector<double>& list : listsA) stream << list;
  for (const qint32 v : displayInts) stream << v;
  for (const double v : bounds) stream << v;
  stream << complexValues << packedFirst << packedSecond << matrix;
  geometry.encode(stream);
  stream << conductorListA << conductorListB << conductorListC << lengthUnit << excitation
         << traceSpace << dielectricSize << conductorSize;
  return stream;
}

SafeDataStream& SolverOutputData::unserialize(SafeDataStream& stream) {
  static const char* const kFunction = "Core::Mesh::SolverOutputData::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  qint32 version = 0;
  if (!readStreamVersion(stream, kFunction, 1, kVersion, &version))
    return stream;
  stream >> frequency >> defaultScale >> triangleValuesA >> triangleValuesB >> nodeValues >>
      extraValues >> points >> displayFlag;
  for (double& v : displaySizes) stream >> v;
  for (qint32& v : displayModes) stream >> v;
  stream >> triangles >> edges >> triangleMarks;
  // Version 1 stores the counts of these four lists in another form. The push and pop must enclose
  // just this loop, or the items after it would be read with the wrong count form.
  if (version == 1)
    stream.pushNativeCountForm(true);
  for (QVector<double>& list : listsA) stream >> list;
  if (version == 1)
    stream.popNativeCountForm();
  for (qint32& v : displayInts) stream >> v;
  for (double& v : bounds) stream >> v;
  stream >> complexValues >> packedFirst >> packedSecond >> matrix;
  geometry.unserialize(stream);
  stream >> conductorListA >> conductorListB >> conductorListC >> lengthUnit >> excitation;
  if (version >= 3)
    stream >> traceSpace >> dielectricSize >> conductorSize;
  return stream;
}

qint64 SolverOutputData::encodedSize() const {
  // The 369 is 241 bytes of fixed items, version included, plus 8-byte counts for the 16 lists of
  // doubles. The remaining lists add their own counts.
  return 369 +
         doubleListsSize({&triangleValuesA, &triangleValuesB, &nodeValues, &extraValues, &points,
                          &edges, &listsA[0], &listsA[1], &listsA[2], &listsA[3], &packedFirst,
                          &packedSecond, &conductorListA, &conductorListB, &conductorListC,
                          &excitation}) +
         (8 + 4 * qint64(triangles.size())) + (8 + 4 * qint64(triangleMarks.size())) +
         (8 + 16 * qint64(complexValues.size())) + complexRowsSize(matrix) + geometry.encodedSize();
}

SolverOutputFrequency::~SolverOutputFrequency() = default;

SafeDataStream& SolverOutputFrequency::encode(SafeDataStream& stream) const {
  stream << kVersion << complexRows;
  // The stored order is gc, lext, rl, which differs from the order in which the members are
  // declared.
  gc.encode(stream);
  lext.encode(stream);
  rl.encode(stream);
  return stream;
}

SafeDataStream& SolverOutputFrequency::unserialize(SafeDataStream& stream) {
  static const char* const kFunction = "Core::Mesh::SolverOutputFrequency::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  // The lowest and highest accepted versions are the same here, so raising kVersion alone would
  // shut out existing records.
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  stream >> complexRows;
  gc.unserialize(stream);
  lext.unserialize(stream);
  rl.unserialize(stream);
  return stream;
}

qint64 SolverOutputFrequency::encodedSize() const {
  return 4 + complexRowsSize(complexRows) + gc.encodedSize() + lext.encodedSize() +
         rl.encodedSize();
}

SolverOutput::~SolverOutput() = default;

SafeDataStream& SolverOutput::encode(SafeDataStream& stream) const {
  stream << kVersion << frequencies << corrections;
  return stream;
}

SafeDataStream& SolverOutput::unserialize(SafeDataStream& stream) {
  static const char* const kFunction = "Core::Mesh::SolverOutput::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  qint32 version = 0;
  if (!readStreamVersion(stream, kFunction, 1, kVersion, &version))
    return stream;
  stream >> frequencies;
  if (version >= 2)
    stream >> corrections;
  return stream;
}

qint64 SolverOutput::encodedSize() const {
  // The version takes 4 bytes and the two counts 8 each; a correction takes 12, a 4-byte key and
  // an 8-byte value.
  qint64 size = 4 + 8 + 8 + 12 * qint64(corrections.size());
  for (const SolverOutputFrequency& f : frequencies) size += f.encodedSize();
  return size;
}

SafeDataStream& operator<<(SafeDataStream& stream, const SolverOutputFrequency& record) {
  return record.encode(stream);
}

SafeDataStream& operator>>(SafeDataStream& stream, SolverOutputFrequency& record) {
  return record.unserialize(stream);
}

}  // namespace Mesh
}  // namespace Core
