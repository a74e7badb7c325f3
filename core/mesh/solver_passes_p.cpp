/*
 * Holds the solvers' shared input checks and the loop that alternates solving with mesh
 * refinement. The loop hands no data to `pass`: both work on the caller's arrays, so the mesh and
 * the marks must be the very objects the callback uses.
 */
#include "core/mesh/solver_passes_p.h"

#include "core/mesh/gc_solver.h"
#include "core/mesh/mesh_refinement.h"

#include <QCoreApplication>

namespace Core {
namespace Mesh {

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("Core::Mesh", text);
}

}  // namespace

qint32 largestSegmentKind(const QVector<qint32>& segmentKinds) {
  return segmentKinds.isEmpty() ? 0 : *std::max_element(segmentKinds.begin(), segmentKinds.end());
}

void checkLengthFactor(double lengthFactor, const char* function) {
  // The negated comparison also rejects NaN, which `lengthFactor <= 0.0` would let through.
  if (!(lengthFactor > 0.0) || !std::isfinite(lengthFactor))
    throwMeshError(tr("The length unit of the cross-section is invalid."), function);
}

void checkCornerPoint(qint32 point, int nodeCount, const char* function) {
  if (point < 0 || point >= nodeCount)
    throwMeshError(tr("The mesh names a point that is not part of it."), function);
}

const double* regionRow(const QVector<double>& regionTable, qint32 label, const char* function) {
  // Labels count from 1 and rows hold six doubles: a table of 12 has two regions, and label 2
  // starts at index 6. An incomplete last row is not counted.
  const int regions = regionTable.size() / 6;
  if (label < 1 || label > regions)
    throwMeshError(tr("The region table has no row for region %1.").arg(label), function);
  return regionTable.constData() + 6 * (label - 1);
}

void sortWithoutRepeats(QVector<qint32>& marked) {
  // std::unique drops only neighbouring repeats, so the sort has to come first.
  std::sort(marked.begin(), marked.end());
  marked.erase(std::unique(marked.begin(), marked.end()), marked.end());
}

void runAdaptivePasses(const QVector<MeshSegment>& segments, const QVector<QPointF>& pointList,
                       const QVector<MeshEdge>& edgeList, const QVector<MeshTriangle>& triangleList,
                       QVector<double>& points, QVector<double>& edges, QVector<qint32>& triangles,
                       QVector<qint32>& marked, int iterationLimit, bool adaptive, double minEdge,
                       const std::function<void()>& pass,
                       const std::function<void()>& clearOutputs) {
  DecomposedGeometry geometry;
  segmentsToDecomposedGeometry(segments, geometry);
  loadMeshArrays(points, edges, triangles, pointList, edgeList, triangleList);
  pass();
  if (!adaptive)
    return;
  if (minEdge > 0.0)
    gcFilterMinEdge(triangles, points, marked, minEdge);
  // The count starts at 1 for the pass already run: a limit of 3 allows two refinements, a limit
  // of 1 or less none.
  for (int count = 1; !marked.isEmpty() && count < iterationLimit; ++count) {
    QVector<double> new_points, new_edges;
    QVector<qint32> new_triangles;
    refineMesh(geometry, points, edges, triangles, marked, 't', 'l', new_points, new_edges,
               new_triangles);
    points = new_points;
    edges = new_edges;
    triangles = new_triangles;
    // The marks number triangles of the mesh just replaced, so they must go before the next pass.
    marked.clear();
    clearOutputs();
    pass();
    if (minEdge > 0.0)
      gcFilterMinEdge(triangles, points, marked, minEdge);
  }
}

}  // namespace Mesh
}  // namespace Core
