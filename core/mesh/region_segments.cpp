// Regions to boundary segments: the prepared polygons with overlaps removed by priority, the
// segments with their labels and kinds, and the mirror-symmetry test.

#include "core/mesh/regions.h"

#include <QPainterPath>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Core {
namespace Mesh {

namespace {

// Distance, in the units of the region coordinates, below which two points count as one vertex.
// The symmetry test takes its own, larger-scale tolerance from the size of the picture.
constexpr double kPointTolerance = 1e-6;

double distance(const QPointF& a, const QPointF& b) {
  return std::hypot(a.x() - b.x(), a.y() - b.y());
}

double l1Distance(const QPointF& a, const QPointF& b) {
  return std::fabs(a.x() - b.x()) + std::fabs(a.y() - b.y());
}

// Shoelace sum over the sides, the last one closing back to the first point. Positive means
// counter-clockwise with y pointing up: (0,0), (1,0), (1,1), (0,1) sums to 2 and gives 1.
double signedArea(const QPolygonF& ring) {
  double twice = 0.0;
  for (int i = 0; i < ring.size(); ++i) {
    const QPointF& a = ring[i];
    const QPointF& b = ring[(i + 1) % ring.size()];
    twice += a.x() * b.y() - b.x() * a.y();
  }
  return 0.5 * twice;
}

QPolygonF oriented(QPolygonF ring, bool counter_clockwise) {
  if ((signedArea(ring) > 0) != counter_clockwise)
    std::reverse(ring.begin(), ring.end());
  return ring;
}

bool insideRing(const QPolygonF& ring, const QPointF& p) {
  bool inside = false;
  for (int i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const QPointF& a = ring[i];
    const QPointF& b = ring[j];
    // Counts the sides crossed by a ray towards larger x. The two different comparisons keep a
    // vertex at p's height from counting twice and skip horizontal sides, so the divisor is not
    // zero.
    if ((a.y() > p.y()) != (b.y() > p.y()) &&
        p.x() < (b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y()) + a.x())
      inside = !inside;
  }
  return inside;
}

// A point just inside the ring, next to the middle of its longest side.
QPointF pointInside(const QPolygonF& ring) {
  int longest = 0;
  double length = -1.0;
  for (int i = 0; i < ring.size(); ++i) {
    const double l = distance(ring[i], ring[(i + 1) % ring.size()]);
    if (l > length) {
      length = l;
      longest = i;
    }
  }
  const QPointF a = ring[longest];
  const QPointF b = ring[(longest + 1) % ring.size()];
  const QPointF middle = (a + b) / 2;
  // The left normal points inside a counter-clockwise ring.
  QPointF normal(-(b.y() - a.y()), b.x() - a.x());
  if (signedArea(ring) < 0)
    normal = -normal;
  // The normal is as long as the side, so the step scales with it: a side of length 2 moves the
  // probe by 2e-6. pieces() needs a probe off the boundary, where the inside test would be
  // undecided.
  return middle + normal * 1e-6;
}

// The rings of a clipped shape, each grouped with the holes inside it: outer rings counter-
// clockwise first, their holes clockwise after them.
QVector<QVector<QPolygonF>> pieces(const QPainterPath& path) {
  QVector<QPolygonF> rings;
  for (QPolygonF ring : path.toSubpathPolygons()) {
    QPolygonF clean;
    for (const QPointF& p : ring) {
      if (clean.isEmpty() || distance(clean.last(), p) > kPointTolerance)
        clean << p;
    }
    // A closed subpath comes with its first point repeated at the end. Rings are kept open here,
    // since the area and inside tests close them by index.
    while (clean.size() > 1 && distance(clean.first(), clean.last()) <= kPointTolerance)
      clean.removeLast();
    if (clean.size() >= 3 && std::fabs(signedArea(clean)) > 0)
      rings << clean;
  }
  // The depth is the number of other rings around a ring's probe. A plate with a hole and an
  // island in that hole gives 0, 1 and 2: even rings bound material from outside, odd ones are
  // holes.
  QVector<int> depth(rings.size(), 0);
  QVector<QPointF> probes;
  for (const QPolygonF& ring : rings) probes << pointInside(ring);
  for (int r = 0; r < rings.size(); ++r) {
    for (int q = 0; q < rings.size(); ++q) {
      if (q != r && insideRing(rings[q], probes[r]))
        ++depth[r];
    }
  }
  QVector<QVector<QPolygonF>> result;
  QVector<int> outer_of_piece;
  for (int r = 0; r < rings.size(); ++r) {
    if (depth[r] % 2 == 0) {
      result.append({oriented(rings[r], true)});
      outer_of_piece << r;
    }
  }
  for (int r = 0; r < rings.size(); ++r) {
    if (depth[r] % 2 == 0)
      continue;
    // The smallest outer ring around the hole holds it.
    int best = -1;
    // A hole in such an island lies inside both the plate and the island; the smaller area picks
    // the island.
    for (int p = 0; p < outer_of_piece.size(); ++p) {
      const QPolygonF& outer = rings[outer_of_piece[p]];
      if (insideRing(outer, probes[r]) &&
          (best < 0 ||
           std::fabs(signedArea(outer)) < std::fabs(signedArea(rings[outer_of_piece[best]]))))
        best = p;
    }
    if (best >= 0)
      result[best].append(oriented(rings[r], false));
  }
  return result;
}

// Turns each region's shape into a plain polygon in place. It stops at the first failure, with the
// regions before it already converted.
bool calculateAllGeometries(QVector<RegionDesc>& regions) {
  for (RegionDesc& region : regions) {
    QPolygonF polygon;
    if (!region.calculateGeometry(polygon))
      return false;
    region.arbitraryPolygon = polygon;
    region.geometryType = RegionArbitrary;
  }
  return true;
}

// Appends to `list` the vertices of `regions` that lie strictly inside the segment from the
// list's last point to `target`, nearest first; then the target when `append` is set.
void insertPointsOnSegment(QPolygonF& list, const QPointF& target,
                           const QVector<RegionDesc>& regions, bool append) {
  const QPointF p = list.last();
  const double span = distance(p, target);
  QPolygonF found;
  for (const RegionDesc& region : regions) {
    for (const QPointF& v : region.arbitraryPolygon) {
      // The detour through v barely exceeds the span when v lies on the segment. The excess grows
      // with the square of a sideways offset: on a span of 1, a vertex 0.0005 off the middle adds
      // about 5e-7 and still counts.
      if (distance(p, v) + distance(v, target) - span < kPointTolerance &&
          distance(p, v) > kPointTolerance && distance(v, target) > kPointTolerance) {
        bool known = false;
        for (const QPointF& f : found) known = known || l1Distance(f, v) < kPointTolerance;
        if (!known)
          found << v;
      }
    }
  }
  // The vertices were found in region order; the ring needs them in the order met when walking
  // from p.
  for (int i = 0; i < found.size(); ++i) {
    for (int j = i + 1; j < found.size(); ++j) {
      if (distance(p, found[j]) < distance(p, found[i]))
        std::swap(found[i], found[j]);
    }
  }
  list += found;
  if (append)
    list << target;
}

void removeRepeatedPoints(QPolygonF& list) {
  if (list.isEmpty())
    return;
  QPolygonF kept;
  kept << list.first();
  for (int i = 1; i < list.size(); ++i) {
    if (distance(list[i], list[i - 1]) > kPointTolerance)
      kept << list[i];
  }
  if (kept.size() < list.size())
    list = kept;
  if (distance(list.last(), list.first()) < kPointTolerance)
    list.last() = list.first();
}

// Coordinates of the region with the lower index win, so vertices equal within tolerance become
// exactly equal.
void snapCoincidentVertices(QVector<RegionDesc>& regions) {
  for (int i = 0; i < regions.size(); ++i) {
    for (const QPointF& v : regions[i].arbitraryPolygon) {
      for (int j = i + 1; j < regions.size(); ++j) {
        for (QPointF& u : regions[j].arbitraryPolygon) {
          if (distance(u, v) < kPointTolerance)
            u = v;
        }
      }
    }
  }
}

// Every vertex of a region lying on a side of another becomes a vertex of that side too.
void insertSharedVertices(QVector<RegionDesc>& regions) {
  for (RegionDesc& region : regions) {
    // The rings are a copy, so the region's own polygon stays unchanged while it is scanned with
    // the others. Points already added to earlier regions are copies of existing vertices and
    // bring no new positions.
    QVector<QPolygonF> rings = polygonRings(region.arbitraryPolygon);
    bool grown = false;
    for (QPolygonF& ring : rings) {
      if (ring.size() < 2)
        continue;
      QPolygonF list;
      list << ring.first();
      for (int j = 1; j < ring.size(); ++j) insertPointsOnSegment(list, ring[j], regions, true);
      // The closing side is split too, but its end is the ring's first point and must not be added
      // again.
      insertPointsOnSegment(list, ring.first(), regions, false);
      removeRepeatedPoints(list);
      if (list.size() > ring.size()) {
        ring = list;
        grown = true;
      }
    }
    if (grown)
      region.arbitraryPolygon = joinPolygonRings(rings);
  }
  snapCoincidentVertices(regions);
}

// For kinds 0 to 2 the material decides, not the region's role: an Air region is meshed with kind
// 0 if its material is a dielectric.
bool isRegionMeshed(qint32 solver_kind, const RegionDesc& region) {
  switch (solver_kind) {
    case 0:
    case 1:
      return region.material.type == PelzoMaterial::Dielectric;
    case 2:
      return region.material.type != PelzoMaterial::Pec;
    default:
      return true;
  }
}

// What lies across an edge. label is 0 both when no region was found and when the one found is not
// meshed; position, -1 without a region, tells the two apart.
struct Neighbour {
  qint32 label = 0;
  bool bordering = false;
  int position = -1;
};

// The first region after `b` one of whose sides joins p and q.
Neighbour findNeighbourRegion(const QVector<RegionDesc>& regions, const QPointF& p,
                              const QPointF& q, int b, qint32 solver_kind) {
  Neighbour result;
  // Regions before b need no search, because their sides were already walked with b as a possible
  // neighbour.
  for (int a = b + 1; a < regions.size(); ++a) {
    const RegionDesc& region = regions[a];
    for (const QPolygonF& ring : polygonRings(region.arbitraryPolygon)) {
      for (int k = 0; k < ring.size(); ++k) {
        const QPointF& e1 = ring[k];
        const QPointF& e2 = ring[(k + 1) % ring.size()];
        // Neighbouring counter-clockwise rings run along a shared side in opposite directions, so
        // both orders match. Whole sides are compared, which is why insertSharedVertices must have
        // split them first.
        const bool match =
            (l1Distance(p, e1) < kPointTolerance && l1Distance(q, e2) < kPointTolerance) ||
            (l1Distance(p, e2) < kPointTolerance && l1Distance(q, e1) < kPointTolerance);
        if (!match)
          continue;
        result.bordering = region.material.type == PelzoMaterial::Pec ||
                           ((region.regionType == RegionType::Conductor ||
                             region.regionType == RegionType::Ground) &&
                            solver_kind == 0);
        result.label = isRegionMeshed(solver_kind, region) ? a + 1 : 0;
        result.position = a;
        return result;
      }
    }
  }
  return result;
}

// Conductor 1 gives kind 3. RlSolver::rlApplySources subtracts 3 to find the conductor's row from
// 0, so the two offsets must change together.
qint32 conductorKind(const RegionDesc& region) {
  return region.conductorId + 2;
}

// Whether the surface of this region carries its conductor's kind.
bool carriesConductorKind(qint32 solver_kind, const RegionDesc& region) {
  if (region.regionType != RegionType::Conductor)
    return false;
  if (solver_kind == 2)
    return !isRegionMeshed(solver_kind, region);
  return solver_kind <= 1;
}

// The order of the tests decides: ground, the region's own conductor, then the neighbour's. With
// solver kind 0, a dielectric listed before conductor 1 gets 3 on their common edge, as it would
// with the conductor listed first.
qint32 segmentKindOfEdge(const QVector<RegionDesc>& regions, qint32 solver_kind, int b,
                         const Neighbour& neighbour) {
  const RegionDesc& region = regions[b];
  if (region.regionType == RegionType::Ground)
    return 2;
  if (carriesConductorKind(solver_kind, region))
    return conductorKind(region);
  if (solver_kind > 2)
    return 0;
  // A conductor's surface keeps its kind whichever of the two regions emits it.
  if (neighbour.position >= 0 && carriesConductorKind(solver_kind, regions[neighbour.position]))
    return conductorKind(regions[neighbour.position]);
  if (neighbour.label > 0)
    return 0;
  return neighbour.bordering ? 2 : 1;
}

bool pointInsideSegment(const QPointF& a, const QPointF& c, const QPointF& b, double tolerance) {
  return distance(a, b) + distance(b, c) - distance(a, c) < tolerance &&
         distance(a, b) > tolerance && distance(b, c) > tolerance;
}

// Whether the mirror image of `v` about x = xc is a vertex of the polygon or lies on one of its
// sides.
bool mirrorMatchesPolygon(double xc, const QPointF& v, const QPolygonF& polygon, double tolerance) {
  const QPointF mirrored(2 * xc - v.x(), v.y());
  const int n = polygon.size();
  for (int k = 0; k + 1 < n; ++k) {
    if (l1Distance(mirrored, polygon[k]) < tolerance ||
        l1Distance(mirrored, polygon[k + 1]) < tolerance ||
        pointInsideSegment(polygon[k], polygon[k + 1], mirrored, tolerance))
      return true;
  }
  return n > 0 && pointInsideSegment(polygon[0], polygon[n - 1], mirrored, tolerance);
}

// One region of the same type and material must hold the images of all vertices of region j. Only
// the direction from j to the partner is tested here.
bool hasMirrorPartner(const QVector<RegionDesc>& regions, double xc, int j, double tolerance) {
  const RegionDesc& region = regions[j];
  for (int i = 0; i < regions.size(); ++i) {
    if (i == j || regions[i].regionType != region.regionType ||
        !(regions[i].material == region.material))
      continue;
    bool all = true;
    for (const QPointF& v : region.arbitraryPolygon)
      all = all && mirrorMatchesPolygon(xc, v, regions[i].arbitraryPolygon, tolerance);
    if (all)
      return true;
  }
  return false;
}

}  // namespace

bool comparePriority(const RegionDesc& left, const RegionDesc& right) {
  return left.priority < right.priority;
}

QVector<QPolygonF> polygonRings(const QPolygonF& polygon) {
  QVector<QPolygonF> rings;
  QPolygonF ring;
  for (const QPointF& p : polygon) {
    // Three points are required before a return to the first one closes a ring. The list a b c a d
    // e f d splits into a b c and d e f.
    if (ring.size() >= 3 && l1Distance(p, ring.first()) < kPointTolerance) {
      rings << ring;
      ring.clear();
      continue;
    }
    ring << p;
  }
  if (!ring.isEmpty())
    rings << ring;
  return rings;
}

QPolygonF joinPolygonRings(const QVector<QPolygonF>& rings) {
  // A single ring stays open, so a region without holes gains no extra vertex; polygonRings reads
  // both forms.
  if (rings.size() == 1)
    return rings.first();
  QPolygonF joined;
  for (const QPolygonF& ring : rings) {
    joined += ring;
    if (!ring.isEmpty())
      joined << ring.first();
  }
  return joined;
}

bool Regions::prepareRegions() {
  preparedRegions = definedRegions;
  // Sorting and then reversing also turns round regions of equal priority: A(1), B(1), C(2)
  // becomes C, B, A.
  std::stable_sort(preparedRegions.begin(), preparedRegions.end(), comparePriority);
  std::reverse(preparedRegions.begin(), preparedRegions.end());
  if (!calculateAllGeometries(preparedRegions))
    return false;
  const int count = preparedRegions.size();
  QVector<QPainterPath> shapes(count);
  QVector<bool> clipped(count, false);
  for (int i = 0; i < count; ++i) {
    shapes[i].addPolygon(preparedRegions[i].arbitraryPolygon);
    shapes[i].closeSubpath();
  }
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      const QRectF common = shapes[i].intersected(shapes[j]).boundingRect();
      if (!(common.width() * common.height() > 0))
        continue;
      // In the descending list region i has at least the priority value of j, so i loses, ties
      // included. Region j is cut only when the outer loop reaches it, so its whole shape is
      // subtracted here.
      const int loser = preparedRegions[i].priority < preparedRegions[j].priority ? j : i;
      const int winner = loser == j ? i : j;
      shapes[loser] = shapes[loser].subtracted(shapes[winner]);
      clipped[loser] = true;
    }
  }
  QVector<RegionDesc> result;
  for (int i = 0; i < count; ++i) {
    RegionDesc region = preparedRegions[i];
    if (!clipped[i]) {
      region.arbitraryPolygon = oriented(region.arbitraryPolygon, true);
      result << region;
      continue;
    }
    // A region cut into pieces becomes one prepared region per piece.
    for (const QVector<QPolygonF>& piece : pieces(shapes[i])) {
      // The pieces share the region's other fields, such as material and conductor id. A region
      // covered completely yields no piece and drops out, which shifts the labels of those after
      // it.
      region.arbitraryPolygon = joinPolygonRings(piece);
      result << region;
    }
  }
  preparedRegions = result;
  return true;
}

void Regions::buildSegments(QVector<MeshSegment>& segments, qint32 solver_kind) {
  // Must run before the first segment is made: a long side next to two short ones matches neither
  // until it is split. It changes preparedRegions itself.
  insertSharedVertices(preparedRegions);
  segments.clear();
  auto joined = [&](const QPointF& p, const QPointF& q) {
    for (const MeshSegment& s : segments) {
      const QPointF a(s.x1, s.y1);
      const QPointF b(s.x2, s.y2);
      if ((l1Distance(a, p) < kPointTolerance && l1Distance(b, q) < kPointTolerance) ||
          (l1Distance(a, q) < kPointTolerance && l1Distance(b, p) < kPointTolerance))
        return true;
    }
    return false;
  };
  for (int b = 0; b < preparedRegions.size(); ++b) {
    const RegionDesc& region = preparedRegions[b];
    // After prepareRegions outer rings run counter-clockwise and holes clockwise, so the region
    // lies to the left of each edge from p to q and the neighbour to the right.
    const qint32 left = isRegionMeshed(solver_kind, region) ? b + 1 : 0;
    for (const QPolygonF& ring : polygonRings(region.arbitraryPolygon)) {
      QPolygonF visited;
      for (int i = 0; i < ring.size(); ++i) {
        const QPointF& p = ring[i];
        const QPointF& q = ring[(i + 1) % ring.size()];
        bool seen = false;
        for (const QPointF& v : visited) seen = seen || l1Distance(p, v) < kPointTolerance;
        const bool long_enough = distance(p, q) > kPointTolerance;
        if (!seen && !joined(p, q) && long_enough) {
          const Neighbour neighbour = findNeighbourRegion(preparedRegions, p, q, b, solver_kind);
          const qint32 kind = segmentKindOfEdge(preparedRegions, solver_kind, b, neighbour);
          // An edge with no meshed region on either side is dropped. The values go in as both x,
          // then both y.
          if (left > 0 || neighbour.label > 0)
            segments.append(MeshSegment{p.x(), q.x(), p.y(), q.y(), left, neighbour.label, kind});
        }
        // The start of a too short side is not recorded: the next point is so close that it could
        // pass for a return to a visited vertex and end the ring.
        if (long_enough)
          visited << p;
        if (seen)
          break;
      }
    }
  }
}

bool Regions::isSymmetric() const {
  if (definedRegions.isEmpty())
    return false;
  QVector<RegionDesc> regions = definedRegions;
  if (!calculateAllGeometries(regions) || regions.first().arbitraryPolygon.isEmpty())
    return false;
  double x_min = std::numeric_limits<double>::infinity();
  double x_max = -x_min;
  double y_min = x_min;
  double y_max = -x_min;
  for (const RegionDesc& region : regions) {
    for (const QPointF& p : region.arbitraryPolygon) {
      x_min = std::min(x_min, p.x());
      x_max = std::max(x_max, p.x());
      y_min = std::min(y_min, p.y());
      y_max = std::max(y_max, p.y());
    }
  }
  const double xc = (x_min + x_max) / 2;
  // A picture 10 wide and 4 high allows 0.03 * 4 = 0.12.
  const double tolerance = 0.03 * std::min(y_max - y_min, x_max - x_min);
  for (int j = 0; j < regions.size(); ++j) {
    const QPolygonF& polygon = regions[j].arbitraryPolygon;
    // A region with a side running across the middle line must be its own mirror image; otherwise
    // it needs a matching partner region.
    bool crosses = false;
    for (int k = 0; k + 1 < polygon.size(); ++k)
      crosses = crosses || (polygon[k + 1].x() - xc) * (polygon[k].x() - xc) < 0;
    if (crosses) {
      for (const QPointF& v : polygon) {
        if (!mirrorMatchesPolygon(xc, v, polygon, tolerance))
          return false;
      }
    } else if (!hasMirrorPartner(regions, xc, j, tolerance)) {
      return false;
    }
  }
  return true;
}

}  // namespace Mesh
}  // namespace Core
