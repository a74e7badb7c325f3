#pragma once
// The base of every transmission-line cross-section the field solvers work on. A geometry holds
// its boundary segments, the mesh made from them, four materials (air, dielectric, conductor,
// plane), the regions of its picture or of a custom geometry, the meshing settings, three
// dimension sweeps and the impedance-optimisation settings. Subclasses turn their dimensions
// into segments (createSegments); the base snaps segment ends together, meshes the segments
// (remesh), enumerates the sweep combinations and carries the common binary and XML forms.
//
// All coordinates (segments, mesh points, labels, pointX/pointY) are in `resultsLengthUnit`.

#include "core/mesh/mesh_records.h"
#include "core/mesh/regions.h"
#include "core/records/data_stream_encodable.h"
#include "libraries/support/material/material.h"
#include "libraries/support/units.h"

#include <QPointF>
#include <QSharedPointer>
#include <QString>
#include <QVector>

class QXmlStreamReader;
class QXmlStreamWriter;

namespace Core {
namespace Mesh {

// One conductor's name and the position of its label.
struct ConductorLabel {
  QString name;
  double x = 0.0;
  double y = 0.0;

  bool operator==(const ConductorLabel& o) const { return name == o.name && x == o.x && y == o.y; }
};

// A dimension sweep: from the geometry's current value to `stop` by `step`. Step and stop are
// used as numbers in the unit of the current value.
struct SweepRange {
  bool enabled = false;
  LengthValue step;
  LengthValue stop;
};

// Conductor size, dielectric size, trace space, in this order.
using SweepCombination = QVector<LengthValue>;

// 0 single-ended, 1 differential.
using OptimizeImpedanceType = qint32;
// "singleEnded" gives 0, "differential" 1, any other text 0 (exact, case-sensitive).
OptimizeImpedanceType parseOptimizeImpedanceType(const QString& text);

// An elapsed time as "m min s sec": minutes within the hour and seconds, whole hours dropped.
QString formatElapsedTime(qint64 milliseconds);

class MeshGeom : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 4;
  // getGeometryType codes.
  enum GeometryType : int {
    BaseGeometry = 0,
    CoCableGeometry = 1,
    MicrostripGeometry = 2,
    StriplineGeometry = 3,
    CustomGeometryType = 4,
    CustomVisualGeometryType = 5
  };

  MeshGeom() = default;
  MeshGeom(const MeshGeom&) = default;
  MeshGeom& operator=(const MeshGeom&) = default;
  ~MeshGeom() override;

  SafeDataStream& encode(SafeDataStream& stream) const override;
  // Versions 1 to 4; fields a version lacks keep their values.
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  virtual QSharedPointer<MeshGeom> clone() const;
  virtual int getGeometryType() const { return BaseGeometry; }
  // Air, conductor, dielectric, plane.
  virtual QVector<PelzoMaterial*> getMaterials();
  virtual void updateParameters() {}
  virtual void setConductorSize(const LengthValue&) {}
  virtual LengthValue getConductorSize() const { return LengthValue(); }
  virtual void setDielectricSize(const LengthValue&) {}
  virtual LengthValue getDielectricSize() const { return LengthValue(); }
  virtual void setTraceSpace(const LengthValue&) {}
  virtual LengthValue getTraceSpace() const { return LengthValue(); }
  // Reports what is wrong to the user at error level and returns false.
  virtual bool checkGeometry() { return true; }
  // Fills `segments` and `conductorLabels`.
  virtual void createSegments();
  virtual bool checkSweepingParameters(const LengthValue& conductor_size,
                                       const LengthValue& dielectric_size,
                                       const LengthValue& trace_space, bool single_ended);
  // The "meshGeometryInput" element. `library_materials` writes the materials as library
  // references by name; `base_folder` resolves relative material files.
  virtual void serializeInput(QXmlStreamWriter& xml, bool library_materials) const;
  virtual void unserializeInput(QXmlStreamReader& xml, const QString& base_folder);
  // A whole input document (custom geometries only); the reader returns whether it succeeded.
  virtual void serializeInputDocument(QXmlStreamWriter& xml, bool library_materials) const;
  virtual bool unserializeInputDocument(QXmlStreamReader& xml, const QString& base_folder);

  // A new default geometry of the type code, or null for an unknown code.
  static QSharedPointer<MeshGeom> createByType(int type);

  // Sets `list` to the one segment start -> end.
  static void makeSegment(const QPointF& start, const QPointF& end, qint32 left_region,
                          qint32 right_region, qint32 kind, QVector<MeshSegment>& list);
  // `segments` becomes the first `count` lists one after the other; then the ends are snapped.
  void setSegments(const QVector<MeshSegment>* lists, int count);
  void setSegments(const QVector<QVector<MeshSegment>>& lists) {
    setSegments(lists.constData(), lists.size());
  }
  // Moves each end of a later segment onto an end of an earlier one closer than 1e-4 times
  // `referenceLength`; the first segment never moves.
  void snapSegmentEndPoints();

  // Creates the segments and meshes them, replacing the stored mesh. Any failure is raised as
  // EWrapperMessageError "Cannot create geometry.".
  void remesh();
  // `maxEdge` in the results length unit, as remesh hands it to the mesher.
  double meshMaxEdge() const;

  // The accepted combinations of the three sweeps, in loop order (conductor size outermost);
  // the rejected ones go to `rejected`.
  QVector<SweepCombination> getSweepCombinations(QVector<SweepCombination>& rejected);

  // XML parts the template geometries share.
  void serializeCommonInput(QXmlStreamWriter& xml) const;
  // `has_trace_space`: whether the subclass reads the trace-space sweep.
  void unserializeCommonInput(QXmlStreamReader& xml, bool has_trace_space);
  void serializeMaterials(QXmlStreamWriter& xml, bool library_materials) const;
  // Reads the "material" element the reader stands on into the material its geomType names;
  // false (nothing read, reader still on the start element) for another geomType.
  bool unserializeMaterials(QXmlStreamReader& xml, const QString& base_folder);

  QVector<MeshSegment> segments;
  QVector<QPointF> points;
  QVector<MeshEdge> edges;
  QVector<MeshTriangle> triangles;
  QVector<ConductorLabel> conductorLabels;
  Regions regions;
  LengthValue maxEdge;
  LengthValue referenceLength;
  double pointX = 0.0;
  double pointY = 0.0;
  qint32 n = 0;
  bool Ins = false;
  bool thickPlanes = false;
  bool symmetric = false;
  LengthValue planeThickness;
  PelzoMaterial airMaterial;
  PelzoMaterial dielectricMaterial;
  PelzoMaterial conductorMaterial;
  PelzoMaterial planeMaterial;
  double skinDepthFrequency = 1e10;  // Hz
  LengthUnit resultsLengthUnit = LengthMil;
  qint32 solverKind = 2;  // 2 RL geometry; 1 the Lext geometry derived from it
  bool enhancedMesh = false;
  SweepRange sweepDielectricSize;
  SweepRange sweepConductorSize;
  SweepRange sweepTraceSpace;
  bool optimizeImpedance = false;
  OptimizeImpedanceType optimizeImpedanceType = 0;
  FrequencyValue optimizeImpedanceFreq{1.0, FrequencyGHz};
  double optimizeImpedanceValueOhm = 50.0;
  double optimizeImpedanceDiffValueOhm = 50.0;

 protected:
  // A length in the results length unit (0 for an invalid unit).
  double inResultsUnit(const LengthValue& length) const {
    return length.valueIn(resultsLengthUnit);
  }
};

using MeshGeomPtr = QSharedPointer<MeshGeom>;

// Stream forms of the mesh records inside the geometry's binary form (record version 1; labels
// 1 or 2).
SafeDataStream& operator<<(SafeDataStream& stream, const MeshSegment& segment);
SafeDataStream& operator>>(SafeDataStream& stream, MeshSegment& segment);
SafeDataStream& operator<<(SafeDataStream& stream, const MeshEdge& edge);
SafeDataStream& operator>>(SafeDataStream& stream, MeshEdge& edge);
SafeDataStream& operator<<(SafeDataStream& stream, const MeshTriangle& triangle);
SafeDataStream& operator>>(SafeDataStream& stream, MeshTriangle& triangle);
SafeDataStream& operator<<(SafeDataStream& stream, const ConductorLabel& label);
SafeDataStream& operator>>(SafeDataStream& stream, ConductorLabel& label);

}  // namespace Mesh
}  // namespace Core

// Fewest bytes of the records on the wire (doubles may take 4 bytes), to bound their counts.
template <>
struct SafeStreamMinBytes<Core::Mesh::MeshSegment> {
  static constexpr qint64 value = 32;
};
template <>
struct SafeStreamMinBytes<Core::Mesh::MeshEdge> {
  static constexpr qint64 value = 32;
};
template <>
struct SafeStreamMinBytes<Core::Mesh::MeshTriangle> {
  static constexpr qint64 value = 20;
};
template <>
struct SafeStreamMinBytes<Core::Mesh::ConductorLabel> {
  static constexpr qint64 value = 16;
};
