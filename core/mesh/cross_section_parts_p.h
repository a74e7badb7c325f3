#pragma once
// Pieces the template cross-sections (stripline, microstrip, coaxial cable) share: the list of
// one-segment lists they hand to MeshGeom::setSegments, their region records, the skin depth in
// the geometry's unit, their length attributes and material children; and what the stripline and
// the microstrip share of their row of traces: its dimensions, the range of the dimensions a
// geometry check compares, and the sizes of the skin-depth layers.

#include "core/mesh/meshgeom.h"

#include <QXmlStreamAttributes>

#include <initializer_list>

class QXmlStreamWriter;

namespace Core {
namespace Mesh {

class SegmentLists {
 public:
  void line(const QPointF& start, const QPointF& end, qint32 left, qint32 right, qint32 kind);
  // Consecutive points joined by segments of the same labels and kind.
  void polyline(std::initializer_list<QPointF> points, qint32 left, qint32 right, qint32 kind);
  void append(const QVector<MeshSegment>& list) { lists_.append(list); }
  const QVector<QVector<MeshSegment>>& lists() const { return lists_; }

 private:
  QVector<QVector<MeshSegment>> lists_;
};

// The row of n trapezoidal traces of the stripline and the microstrip, in the geometry's results
// length unit: trace i is centred at x0 - PW/2 + d + i*dl, its top face w wide, its bottom face
// wider on each side by the flank t*tan(teta - 90 degrees).
struct TraceRow {
  double x0 = 0.0;  // the geometry's anchor point
  double y0 = 0.0;
  double w = 0.0;
  double t = 0.0;
  double d = 0.0;
  double dl = 0.0;
  double pw = 0.0;
  double pt = 0.0;         // plane thickness
  double halfWidth = 0.0;  // pw / 2
  double slope = 0.0;      // tan(teta - 90 degrees): the flank's run per unit of height
  double flank = 0.0;      // t * slope
  int n = 0;

  double centre(int i) const { return x0 - halfWidth + d + i * dl; }
  double bottomLeft(int i) const { return centre(i) - w / 2 - flank; }
  double bottomRight(int i) const { return centre(i) + w / 2 + flank; }
  double topLeft(int i) const { return centre(i) - w / 2; }
  double topRight(int i) const { return centre(i) + w / 2; }
};

// The row's dimensions of `geometry` from its trace dimensions and flank angle (degrees).
TraceRow traceRowOf(const MeshGeom& geometry, const LengthValue& w, const LengthValue& t,
                    const LengthValue& d, const LengthValue& dl, const LengthValue& pw,
                    double teta);

// A dimension with the label a geometry check names it by.
struct NamedLength {
  double value;
  const char* label;
};

// The smallest and the largest of the plane width "Plane-Width-(Pw)", the plane thickness
// "Insulator-thickness-(Pt)" (for the smallest only when positive) and `others` in this order;
// of equal values the first stays, and the first of `others` that is not a number is the
// smallest.
void lengthRange(double pw, double pt, std::initializer_list<NamedLength> others,
                 NamedLength& smallest, NamedLength& largest);

// The skin-depth layers of a row of traces w wide and t thick before they are fitted into the
// geometry: on the metal surfaces the larger of 0.1*min(w, t) and the skin depth, beside the
// traces and the planes the larger of 0.1*min(w, t) and ten skin depths (of the conductor and of
// the plane material at the geometry's skin-depth frequency, in its results unit).
struct SkinLayers {
  double surface = 0.0;
  double nearTrace = 0.0;
  double nearPlane = 0.0;
};
SkinLayers skinLayersOf(const MeshGeom& geometry, double w, double t);

// Two traces centred in a region PW wide: |2 - (PW - dl)/d| < 0.001.
bool isCentredPair(int n, double pw, double dl, double d);

// An arbitrary-polygon region.
RegionDesc polygonRegion(const PelzoMaterial& material, qint32 priority, RegionType::Type type,
                         const QPolygonF& polygon);

// The material's skin depth at the frequency, in `unit`.
double skinDepthIn(const PelzoMaterial& material, double frequency_hz, LengthUnit unit);

// A user error of a geometry check (message level error).
void reportGeometryError(const QString& text);

// A "material" child with the attribute geomType = `geomType`: a library reference with
// `library_materials`, else the material inline.
void writeGeometryMaterial(QXmlStreamWriter& xml, const PelzoMaterial& material,
                           const QString& geomType, bool library_materials);

// "<name>" with the round-trip number and "<name>Unit" with the unit's storable name.
void writeLengthAttributes(QXmlStreamWriter& xml, const QString& name, const LengthValue& value);
// The value of "<name>" (0 when missing or no number) in the unit of "<name>Unit" (mil when
// missing or no unit name).
LengthValue readLengthAttributes(const QXmlStreamAttributes& attributes, const QString& name);

}  // namespace Mesh
}  // namespace Core
