#pragma once
// The records in which a cross-section keeps its boundary segments and its mesh, and the
// conversions between them and the mesher's flat arrays (mesh_arrays.h). No conversion adds or
// subtracts 1: records and arrays both count points, edges and segments from 0.

#include "core/mesh/mesh_arrays.h"

#include <QPointF>
#include <QVector>

namespace Core {
namespace Mesh {

// One straight boundary segment from (x1, y1) to (x2, y2). `kind` is the boundary condition the
// field solvers apply on it (0 none, 1 open, 2 ground, 3 + k signal conductor k); the mesher
// ignores it.
struct MeshSegment {
  double x1 = 0.0;
  double x2 = 0.0;
  double y1 = 0.0;
  double y2 = 0.0;
  qint32 leftRegion = 0;
  qint32 rightRegion = 0;
  qint32 kind = 0;
};

// A mesh edge lying on a segment, between two parameters of it.
struct MeshEdge {
  qint32 startPoint = 0;
  qint32 endPoint = 0;
  double startParameter = 0.0;
  double endParameter = 0.0;
  qint32 segment = 0;
  qint32 leftLabel = 0;
  qint32 rightLabel = 0;

  bool operator==(const MeshEdge& other) const {
    return startPoint == other.startPoint && endPoint == other.endPoint &&
           startParameter == other.startParameter && endParameter == other.endParameter &&
           segment == other.segment && leftLabel == other.leftLabel &&
           rightLabel == other.rightLabel;
  }
};

// Three counter-clockwise corners and the region label.
struct MeshTriangle {
  qint32 corner1 = 0;
  qint32 corner2 = 0;
  qint32 corner3 = 0;
  qint32 label = 0;

  bool operator==(const MeshTriangle& other) const {
    return corner1 == other.corner1 && corner2 == other.corner2 && corner3 == other.corner3 &&
           label == other.label;
  }
};

// One geometry column per segment, in list order.
void segmentsToDecomposedGeometry(const QVector<MeshSegment>& segments,
                                  DecomposedGeometry& geometry);

// Copies the arrays into the records (a trailing partial column is ignored). The integer rows of
// the edge array are truncated toward zero.
void storeMeshArrays(const QVector<double>& points, const QVector<double>& edges,
                     const QVector<qint32>& triangles, QVector<QPointF>& point_list,
                     QVector<MeshEdge>& edge_list, QVector<MeshTriangle>& triangle_list);

// The reverse of storeMeshArrays.
void loadMeshArrays(QVector<double>& points, QVector<double>& edges, QVector<qint32>& triangles,
                    const QVector<QPointF>& point_list, const QVector<MeshEdge>& edge_list,
                    const QVector<MeshTriangle>& triangle_list);

// Meshes the segments (max_edge 0 lets the mesher choose) and replaces the three lists by the
// new mesh. Mesher failures are thrown as ERuntimeError and leave the lists unchanged.
void meshSegments(const QVector<MeshSegment>& segments, double max_edge,
                  QVector<QPointF>& point_list, QVector<MeshEdge>& edge_list,
                  QVector<MeshTriangle>& triangle_list);

}  // namespace Mesh
}  // namespace Core
