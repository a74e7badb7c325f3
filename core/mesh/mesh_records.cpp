/*
 * Converts meshes between flat column arrays and lists of records, and runs the mesher on a list
 * of segments. storeMeshArrays and loadMeshArrays are inverse to each other: both resize their
 * outputs to fit, replace the contents and keep the order, so index i means the same element in
 * either form. meshSegments chains the segment conversion, generateMesh and storeMeshArrays.
 */
#include "core/mesh/mesh_records.h"

#include "core/mesh/mesh_generation.h"

namespace Core {
namespace Mesh {

void segmentsToDecomposedGeometry(const QVector<MeshSegment>& segments,
                                  DecomposedGeometry& geometry) {
  geometry.resize(kGeometryRows * segments.size());
  for (int k = 0; k < segments.size(); ++k) {
    const MeshSegment& s = segments[k];
    double* column = geometry.data() + kGeometryRows * k;
    // Both x values come before both y values: a segment from (0, 0) to (3, 1) starts its column
    // with 2, 0, 3, 0, 1. The 2 marks a straight line.
    column[0] = 2.0;
    column[1] = s.x1;
    column[2] = s.x2;
    column[3] = s.y1;
    column[4] = s.y2;
    column[5] = s.leftRegion;
    column[6] = s.rightRegion;
  }
}

void storeMeshArrays(const QVector<double>& points, const QVector<double>& edges,
                     const QVector<qint32>& triangles, QVector<QPointF>& point_list,
                     QVector<MeshEdge>& edge_list, QVector<MeshTriangle>& triangle_list) {
  point_list.resize(points.size() / 2);
  for (int i = 0; i < point_list.size(); ++i)
    point_list[i] = QPointF(points[2 * i], points[2 * i + 1]);

  edge_list.resize(edges.size() / kEdgeRows);
  for (int i = 0; i < edge_list.size(); ++i) {
    const double* column = edges.constData() + kEdgeRows * i;
    MeshEdge& edge = edge_list[i];
    // Edge columns hold point numbers as doubles. They are whole numbers, so the truncating cast
    // loses nothing.
    edge.startPoint = static_cast<qint32>(column[EdgeStart]);
    edge.endPoint = static_cast<qint32>(column[EdgeEnd]);
    edge.startParameter = column[EdgeStartParameter];
    edge.endParameter = column[EdgeEndParameter];
    edge.segment = static_cast<qint32>(column[EdgeSegment]);
    edge.leftLabel = static_cast<qint32>(column[EdgeLeftLabel]);
    edge.rightLabel = static_cast<qint32>(column[EdgeRightLabel]);
  }

  triangle_list.resize(triangles.size() / kTriangleRows);
  for (int i = 0; i < triangle_list.size(); ++i) {
    const qint32* column = triangles.constData() + kTriangleRows * i;
    // The braces fill the record in declaration order, which must stay corner 1, 2, 3, label to
    // match loadMeshArrays.
    triangle_list[i] = {column[0], column[1], column[2], column[3]};
  }
}

void loadMeshArrays(QVector<double>& points, QVector<double>& edges, QVector<qint32>& triangles,
                    const QVector<QPointF>& point_list, const QVector<MeshEdge>& edge_list,
                    const QVector<MeshTriangle>& triangle_list) {
  points.resize(2 * point_list.size());
  for (int i = 0; i < point_list.size(); ++i) {
    points[2 * i] = point_list[i].x();
    points[2 * i + 1] = point_list[i].y();
  }
  edges.resize(kEdgeRows * edge_list.size());
  for (int i = 0; i < edge_list.size(); ++i) {
    const MeshEdge& edge = edge_list[i];
    // The pointer stays valid through the loop because edges got its final size beforehand.
    double* column = edges.data() + kEdgeRows * i;
    // A double represents every 32-bit integer exactly, so numbers and labels survive the way
    // there and back.
    column[EdgeStart] = edge.startPoint;
    column[EdgeEnd] = edge.endPoint;
    column[EdgeStartParameter] = edge.startParameter;
    column[EdgeEndParameter] = edge.endParameter;
    column[EdgeSegment] = edge.segment;
    column[EdgeLeftLabel] = edge.leftLabel;
    column[EdgeRightLabel] = edge.rightLabel;
  }
  triangles.resize(kTriangleRows * triangle_list.size());
  for (int i = 0; i < triangle_list.size(); ++i) {
    const MeshTriangle& t = triangle_list[i];
    qint32* column = triangles.data() + kTriangleRows * i;
    column[0] = t.corner1;
    column[1] = t.corner2;
    column[2] = t.corner3;
    column[3] = t.label;
  }
}

void meshSegments(const QVector<MeshSegment>& segments, double max_edge,
                  QVector<QPointF>& point_list, QVector<MeshEdge>& edge_list,
                  QVector<MeshTriangle>& triangle_list) {
  // generateMesh expects empty arrays, so each call starts with fresh local ones.
  DecomposedGeometry geometry;
  QVector<double> points;
  QVector<double> edges;
  QVector<qint32> triangles;
  segmentsToDecomposedGeometry(segments, geometry);
  // If meshing throws, the caller's three lists are still untouched, because they are written only
  // in the last step.
  generateMesh(geometry, points, edges, triangles, max_edge);
  storeMeshArrays(points, edges, triangles, point_list, edge_list, triangle_list);
}

}  // namespace Mesh
}  // namespace Core
