// The binary form of the solver input (version 4).

#include "core/mesh/solver_input.h"

#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/safe_data_stream.h"
#include "libraries/support/stream_record_checks.h"

namespace Core {
namespace Mesh {

namespace {

// Writes the solver input as one flat sequence of fields and reads it back from versions 1 to 4.
// Writing uses the current layout, while reading skips the groups an older version lacks, so those
// members keep the values they had. The three geometries share one pair of helpers. The size
// calculation mirrors the written sequence and has to change with it. Read failures show in the
// stream's status.
const char kReader[] = "Core::Mesh::SolverInput::unserialize";

// Bytes of the fixed items between the geometries and the combinations, with the row count.
constexpr qint64 kFixedItemBytes = 188;
// Bytes of one entry of a combination row: the value and its unit.
constexpr qint64 kLengthValueBytes = 12;

// The type has to precede the geometry's data because readGeometry needs it to create the right
// object before that object can read itself.
void writeGeometry(SafeDataStream& stream, const MeshGeomPtr& geometry) {
  stream << bool(geometry);
  if (geometry) {
    stream << qint32(geometry->getGeometryType());
    geometry->encode(stream);
  }
}

// The 5 is one byte for the flag and four for the type, so a geometry of 100 encoded bytes counts
// 105.
qint64 geometrySize(const MeshGeomPtr& geometry) {
  return geometry ? 5 + geometry->encodedSize() : 1;
}

// A geometry whose flag is clear is left as it was. A type no geometry exists for cannot be
// read past, so the stream is marked corrupt.
void readGeometry(SafeDataStream& stream, MeshGeomPtr& geometry) {
  bool present = false;
  stream >> present;
  if (!stream.ok() || !present)
    return;
  qint32 type = -1;
  stream >> type;
  if (!stream.ok())
    return;
  MeshGeomPtr created = MeshGeom::createByType(type);
  if (!created) {
    logWarning(QString::fromLatin1(formatFunctionName(kReader, true)) +
               QStringLiteral("Unknown geometry type %1.").arg(type));
    stream.setStatus(QDataStream::ReadCorruptData);
    return;
  }
  // The new object replaces the old pointer before its data is read, so a failure inside the data
  // leaves a partly read geometry here.
  geometry = created;
  geometry->unserialize(stream);
}

}  // namespace

SafeDataStream& SolverInput::encode(SafeDataStream& stream) const {
  stream << kVersion;
  writeGeometry(stream, gc_geometry_);
  writeGeometry(stream, lext_geometry_);
  writeGeometry(stream, rl_geometry_);
  stream << gc_iteration_limit_ << gc_tolerance_ << gc_max_edge_ << lext_iteration_limit_
         << lext_tolerance_ << lext_max_edge_ << rl_iteration_limit_ << rl_tolerance_
         << rl_max_edge_ << custom_mesh_settings_ << adaptive_refinement_ << reserved_flag_1_
         << gc_enabled_ << lext_enabled_ << rl_enabled_ << freq_start_ << freq_stop_ << freq_step_
         << freq_points_per_decade_ << freq_unit_ << freq_sweep_type_ << gc_keep_mesh_
         << lext_keep_mesh_ << rl_keep_mesh_ << reserved_flag_2_ << field_output_disabled_
         << roughness_enabled_ << roughness_model_ << rough_rms_ << rough_tile_side_
         << rough_nodule_height_ << rough_nodule_base_ << rough_model2_length_
         << rough_model2_factor_ << sweep_combinations_;
  return stream;
}

qint64 SolverInput::encodedSize() const {
  qint64 size = 4 + geometrySize(gc_geometry_) + geometrySize(lext_geometry_) +
                geometrySize(rl_geometry_) + kFixedItemBytes;
  // A row of three entries adds 8 + 12 · 3 = 44 bytes, the 8 being its entry count.
  for (const SolverSweepRow& row : sweep_combinations_) size += 8 + kLengthValueBytes * row.size();
  return size;
}

SafeDataStream& SolverInput::unserialize(SafeDataStream& stream) {
  if (!checkStreamStatusForRead(stream, kReader))
    return stream;
  qint32 version = 0;
  if (!readStreamVersion(stream, kReader, 1, kVersion, &version))
    return stream;
  readGeometry(stream, gc_geometry_);
  readGeometry(stream, lext_geometry_);
  readGeometry(stream, rl_geometry_);
  stream >> gc_iteration_limit_ >> gc_tolerance_ >> gc_max_edge_ >> lext_iteration_limit_ >>
      lext_tolerance_ >> lext_max_edge_ >> rl_iteration_limit_ >> rl_tolerance_ >> rl_max_edge_ >>
      custom_mesh_settings_ >> adaptive_refinement_ >> reserved_flag_1_ >> gc_enabled_ >>
      lext_enabled_ >> rl_enabled_ >> freq_start_ >> freq_stop_ >> freq_step_ >>
      freq_points_per_decade_ >> freq_unit_ >> freq_sweep_type_ >> gc_keep_mesh_ >>
      lext_keep_mesh_ >> rl_keep_mesh_ >> reserved_flag_2_;
  if (version >= 2)
    stream >> field_output_disabled_;
  if (version >= 3) {
    // The model goes through a local so that a failed read leaves roughness_model_ unchanged.
    qint32 model = 0;
    stream >> roughness_enabled_ >> model >> rough_rms_ >> rough_tile_side_ >>
        rough_nodule_height_ >> rough_nodule_base_ >> rough_model2_length_ >> rough_model2_factor_;
    if (stream.ok())
      roughness_model_ = model;
  }
  if (version >= 4) {
    // The rows are stored only after all have passed the check, so a rejected list leaves
    // sweep_combinations_ as it was, though the members read before it have already changed.
    QVector<SolverSweepRow> rows;
    stream >> rows;
    if (!stream.ok())
      return stream;
    // A step takes the first three entries of its row.
    for (const SolverSweepRow& row : rows) {
      // A row of four entries passes, a row of two does not; an empty list is accepted.
      if (row.size() < 3) {
        logWarning(QString::fromLatin1(formatFunctionName(kReader, true)) +
                   QStringLiteral("A geometry sweep combination has %1 entries, expected 3.")
                       .arg(row.size()));
        stream.setStatus(QDataStream::ReadCorruptData);
        return stream;
      }
    }
    sweep_combinations_ = rows;
  }
  return stream;
}

}  // namespace Mesh
}  // namespace Core
