// The binary form of the common geometry fields (version 4) and of the mesh records in it.

#include "core/mesh/meshgeom.h"

#include "libraries/support/material/material_stream.h"
#include "libraries/support/safe_data_stream.h"
#include "libraries/support/stream_record_checks.h"

namespace Core {
namespace Mesh {

namespace {

const char kRecordReader[] = "Core::Mesh::operator >>";

// A sweep carries no version number of its own. Its layout is covered by the version of the
// enclosing MeshGeom record, so a change here needs a new version there.
SafeDataStream& operator<<(SafeDataStream& stream, const SweepRange& sweep) {
  return stream << sweep.enabled << sweep.step << sweep.stop;
}

SafeDataStream& operator>>(SafeDataStream& stream, SweepRange& sweep) {
  return stream >> sweep.enabled >> sweep.step >> sweep.stop;
}

}  // namespace

// Each record starts with its own version, separate from the MeshGeom version. Both x values come
// before both y values, and the reader relies on that order.
SafeDataStream& operator<<(SafeDataStream& stream, const MeshSegment& s) {
  return stream << qint32(1) << s.x1 << s.x2 << s.y1 << s.y2 << s.leftRegion << s.rightRegion
                << s.kind;
}

SafeDataStream& operator>>(SafeDataStream& stream, MeshSegment& s) {
  // When the stream has already failed or the version is not 1, the record keeps its present
  // values and the failed stream is handed back.
  if (!checkStreamStatusForRead(stream, kRecordReader) ||
      !readStreamVersion(stream, kRecordReader, 1, 1))
    return stream;
  return stream >> s.x1 >> s.x2 >> s.y1 >> s.y2 >> s.leftRegion >> s.rightRegion >> s.kind;
}

SafeDataStream& operator<<(SafeDataStream& stream, const MeshEdge& e) {
  return stream << qint32(1) << e.startPoint << e.endPoint << e.startParameter << e.endParameter
                << e.segment << e.leftLabel << e.rightLabel;
}

SafeDataStream& operator>>(SafeDataStream& stream, MeshEdge& e) {
  if (!checkStreamStatusForRead(stream, kRecordReader) ||
      !readStreamVersion(stream, kRecordReader, 1, 1))
    return stream;
  return stream >> e.startPoint >> e.endPoint >> e.startParameter >> e.endParameter >> e.segment >>
         e.leftLabel >> e.rightLabel;
}

SafeDataStream& operator<<(SafeDataStream& stream, const MeshTriangle& t) {
  return stream << qint32(1) << t.corner1 << t.corner2 << t.corner3 << t.label;
}

SafeDataStream& operator>>(SafeDataStream& stream, MeshTriangle& t) {
  if (!checkStreamStatusForRead(stream, kRecordReader) ||
      !readStreamVersion(stream, kRecordReader, 1, 1))
    return stream;
  return stream >> t.corner1 >> t.corner2 >> t.corner3 >> t.label;
}

SafeDataStream& operator<<(SafeDataStream& stream, const ConductorLabel& label) {
  return stream << qint32(2) << label.name << label.x << label.y;
}

SafeDataStream& operator>>(SafeDataStream& stream, ConductorLabel& label) {
  qint32 version = 0;
  if (!checkStreamStatusForRead(stream, kRecordReader) ||
      !readStreamVersion(stream, kRecordReader, 1, 2, &version))
    return stream;
  // Version 1 carried the name in Qt's own string form.
  stream.pushNativeTextForm(version == 1);
  stream >> label.name;
  stream.popNativeTextForm();
  return stream >> label.x >> label.y;
}

// The order of the fields is the file format and must match unserialize. The fields after
// symmetric came with later versions, so a new field belongs at the end, together with a higher
// kVersion and a version test in the reader.
SafeDataStream& MeshGeom::encode(SafeDataStream& stream) const {
  stream << kVersion << segments << points << edges << triangles << conductorLabels << maxEdge
         << referenceLength << pointX << pointY << n << Ins << planeThickness
         << qint32(resultsLengthUnit) << solverKind << airMaterial << dielectricMaterial
         << conductorMaterial << planeMaterial << thickPlanes;
  regions.encode(stream);
  stream << symmetric << skinDepthFrequency << enhancedMesh << sweepDielectricSize
         << sweepConductorSize << sweepTraceSpace << optimizeImpedance << optimizeImpedanceType
         << optimizeImpedanceFreq << optimizeImpedanceValueOhm << optimizeImpedanceDiffValueOhm;
  return stream;
}

// Mirrors encode without writing anything: the factors are bytes per record and each list adds 8.
// A field added to encode or to a record operator has to be counted here as well.
qint64 MeshGeom::encodedSize() const {
  qint64 labels = 8;
  // Names count in UTF-8 bytes, not characters: a label named "12" adds 28 + 2 = 30, while a
  // single "é" adds 28 + 2 as well.
  for (const ConductorLabel& label : conductorLabels) labels += 28 + label.name.toUtf8().size();
  return 4 + (8 + 48 * qint64(segments.size())) + (8 + 16 * qint64(points.size())) +
         (8 + 40 * qint64(edges.size())) + (8 + 20 * qint64(triangles.size())) + labels +
         regions.encodedSize() + airMaterial.getEncodedSize() +
         dielectricMaterial.getEncodedSize() + conductorMaterial.getEncodedSize() +
         planeMaterial.getEncodedSize() + 184;
}

SafeDataStream& MeshGeom::unserialize(SafeDataStream& stream) {
  static const char kReader[] = "Core::Mesh::MeshGeom::unserialize";
  if (!checkStreamStatusForRead(stream, kReader))
    return stream;
  qint32 version = 0;
  if (!readStreamVersion(stream, kReader, 1, kVersion, &version))
    return stream;
  stream >> segments >> points >> edges >> triangles >> conductorLabels >> maxEdge >>
      referenceLength >> pointX >> pointY >> n >> Ins >> planeThickness >> resultsLengthUnit >>
      solverKind >> airMaterial >> dielectricMaterial >> conductorMaterial >> planeMaterial >>
      thickPlanes;
  regions.unserialize(stream);
  stream >> symmetric;
  // A version 1 stream ends after symmetric, version 2 adds the frequency, version 3 the mesh flag
  // and version 4 the sweeps and impedance settings. Fields missing from an older stream keep the
  // values the object had before the call.
  if (version >= 2)
    stream >> skinDepthFrequency;
  if (version >= 3)
    stream >> enhancedMesh;
  if (version >= 4) {
    // Read into a local first, so that a stream failing within this block leaves
    // optimizeImpedanceType unchanged. The other fields are read straight into the object.
    OptimizeImpedanceType type = 0;
    stream >> sweepDielectricSize >> sweepConductorSize >> sweepTraceSpace >> optimizeImpedance >>
        type >> optimizeImpedanceFreq >> optimizeImpedanceValueOhm >> optimizeImpedanceDiffValueOhm;
    if (stream.ok())
      optimizeImpedanceType = type;
  }
  return stream;
}

}  // namespace Mesh
}  // namespace Core
