#pragma once
// The regions of a cross-section: the list as the user defined it (or as a standard geometry
// draws its picture) and the working copies made for meshing, with the "regions" XML element and
// the binary form (version 2).

#include "core/mesh/mesh_records.h"
#include "core/mesh/region_desc.h"

#include <QVector>

namespace Core {
namespace Mesh {

class Regions : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 2;

  Regions() = default;
  Regions(const Regions&) = default;
  Regions& operator=(const Regions&) = default;
  ~Regions() override;

  SafeDataStream& encode(SafeDataStream& stream) const override;
  // Versions 1 and 2; version 1 counts are 32-bit while the stream's compatible forms are on.
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  // Replaces the defined regions; the prepared ones stay.
  void setDefinedRegions(const QVector<RegionDesc>& regions) { definedRegions = regions; }

  // The "regions" element with one "regionDesc" per defined region.
  void serializeInput(QXmlStreamWriter& xml, int material_write_mode) const;
  // Replaces the defined regions by the "regionDesc" children of the element the reader stands
  // on (other children are skipped), then numbers the conductors whose id is 0 after the
  // largest id given.
  void unserializeInput(QXmlStreamReader& xml, const QString& base_path);

  // Rebuilds preparedRegions from definedRegions: every shape becomes its counter-clockwise
  // polygon and overlaps go to the region of the smaller priority value (of equal values, to the
  // later one in descending priority order). A region cut into pieces becomes one prepared
  // region per piece; a piece with holes keeps them as further rings of its polygon (each ring
  // closed by repeating its first point), walked clockwise. False when a shape cannot be
  // calculated; preparedRegions is then partly calculated.
  bool prepareRegions();
  // Replaces `segments` by the boundary segments of the prepared regions for the solver kind
  // (0 or 1 mesh only dielectrics, 2 all but perfect conductors, others everything). Label of a
  // region: its position in preparedRegions + 1; each shared edge is emitted once. Kinds: 2 for a
  // ground region's edges and edges bordering an unmeshed conductor or ground, conductorId + 2
  // for the surface of an unmeshed conductor, 1 for free edges, 0 inside.
  void buildSegments(QVector<MeshSegment>& segments, qint32 solver_kind);
  // Whether the defined regions form a picture mirror-symmetric about the middle of their box
  // (tolerance 3 % of the box's smaller side); false without regions.
  bool isSymmetric() const;

  bool operator==(const Regions& other) const {
    return definedRegions == other.definedRegions && preparedRegions == other.preparedRegions;
  }

  QVector<RegionDesc> definedRegions;
  QVector<RegionDesc> preparedRegions;
};

// Ascending priority; the order of both priority sorts (which are stable).
bool comparePriority(const RegionDesc& left, const RegionDesc& right);

// The closed rings of a prepared polygon: a ring ends where its first point comes back (or at the
// end of the list); the repeated point is not part of the ring.
QVector<QPolygonF> polygonRings(const QPolygonF& polygon);
// The reverse of polygonRings: one ring as it is, several each followed by its first point.
QPolygonF joinPolygonRings(const QVector<QPolygonF>& rings);

}  // namespace Mesh
}  // namespace Core
