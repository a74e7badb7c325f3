#include "core/mesh/lext_solver.h"

#include "core/mesh/gc_solver.h"
#include "core/mesh/index_lists.h"
#include "core/mesh/mesh_refinement.h"
#include "core/mesh/triangle_geometry_p.h"
#include "core/mesh/triangle_sides.h"
#include "libraries/math/dense_kernels.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace Core {
namespace Mesh {

namespace {

constexpr const char* kSolveFunction = "Core::Mesh::LextSolver::lextSolve";

QString tr(const char* text) {
  return QCoreApplication::translate("Core::Mesh", text);
}

int packedIndex(int i, int j) {
  return i + j * (j + 1) / 2;
}

[[noreturn]] void throwSingular(int conductor) {
  throwMeshError(tr("The external inductance matrix is singular: conductor %1 carries no field.")
                     .arg(conductor),
                 kSolveFunction);
}

}  // namespace

void LextSolver::refreshVertices(LextTriangle& triangle) const {
  for (LextNode& vertex : triangle.vertices) vertex = nodes_[vertex.number - 1];
}

void LextSolver::lextSolve(double lengthFactor, const QVector<double>& points,
                           const QVector<double>& edges, const QVector<qint32>& triangles,
                           const QVector<double>& regionTable, const QVector<qint32>& segmentKinds,
                           double tolerance, double /*frequency*/, QVector<qint32>& marked,
                           QVector<double>& inductance, QVector<double>& potentials,
                           QVector<double>& bx, QVector<double>& by, bool noFieldOutput) {
  const qint32 largest_kind =
      segmentKinds.isEmpty() ? 0 : *std::max_element(segmentKinds.begin(), segmentKinds.end());
  if (largest_kind < 3)
    throwMeshError(tr("The cross-section has no signal conductor."), kSolveFunction);
  if (!(lengthFactor > 0.0) || !std::isfinite(lengthFactor))
    throwMeshError(tr("The length unit of the cross-section is invalid."), kSolveFunction);

  const int n = pointCount(points);
  setNodesFromPoints(points, n, lengthFactor, nodes_);
  triangles_.clear();
  boundary_.clear();
  lextAssembleElements(edges, triangles, regionTable, segmentKinds);

  const int count = conductorCount_;
  QVector<double> w(count * (count + 1) / 2, 0.0);
  lextAssembleGlobalMatrix();
  lextApplyBoundaryConditions();
  lextSparseSolve();

  for (int j = 0; j < count; ++j) {
    w[packedIndex(j, j)] = 2.0 * lextEnergySum(j, j);
    lextMarkTriangles(j, tolerance, marked);
  }
  std::sort(marked.begin(), marked.end());
  marked.erase(std::unique(marked.begin(), marked.end()), marked.end());
  for (int k = 1; k < count; ++k)
    for (int l = 0; l < k; ++l)
      w[packedIndex(l, k)] =
          (2.0 * lextEnergySum(l, k) - w[packedIndex(l, l)] - w[packedIndex(k, k)]) / 2.0;

  // A conductor whose solution carries no energy (no segment of its kind, or a geometry that
  // shields it completely) leaves W singular: no inductance exists for it.
  for (int k = 0; k < count; ++k)
    if (!(w[packedIndex(k, k)] > 0.0))
      throwSingular(k + 1);
  if (count < 2) {
    inductance = {1.0 / w[0]};
  } else {
    const int status = DenseKernels::packedSymmetricInverse(count, w.data());
    if (status != 0)
      throwSingular(std::max(status, 1));
    inductance = w;
  }

  if (noFieldOutput)
    return;
  for (int k = 0; k < count; ++k)
    for (const LextNode& node : nodes_) potentials.append(node.potentials[k]);
  for (int k = 0; k < count; ++k)
    for (const LextTriangle& t : triangles_) bx.append(t.bx[k]);
  for (int k = 0; k < count; ++k)
    for (const LextTriangle& t : triangles_) by.append(t.by[k]);
}

void LextSolver::lextAssembleElements(const QVector<double>& edges,
                                      const QVector<qint32>& triangles,
                                      const QVector<double>& regionTable,
                                      const QVector<qint32>& segmentKinds) {
  conductorCount_ = *std::max_element(segmentKinds.begin(), segmentKinds.end()) - 2;
  const int count = triangleCount(triangles);
  const int regions = regionTable.size() / 6;
  triangles_.reserve(count);
  for (int t = 0; t < count; ++t) {
    const qint32* column = triangles.constData() + kTriangleRows * t;
    LextTriangle triangle;
    for (int i = 0; i < 3; ++i) {
      if (column[i] < 0 || column[i] >= nodes_.size())
        throwMeshError(tr("The mesh names a point that is not part of it."), kSolveFunction);
      triangle.vertices[i] = nodes_[column[i]];
    }
    const qint32 label = column[3];
    if (label < 1 || label > regions)
      throwMeshError(tr("The region table has no row for region %1.").arg(label), kSolveFunction);
    triangle.relativePermeability = regionTable[6 * (label - 1) + 3];
    triangles_.append(triangle);
  }
  for (const ConditionedTriangle& record :
       conditionedTriangles(edges, triangles, segmentKinds, kSolveFunction)) {
    LextBoundaryTriangle boundary;
    boundary.triangle = triangles_[record.triangle];
    boundary.localVertex = record.localVertex;
    boundary.kind = record.kind;
    boundary.outputPosition = record.triangle;
    boundary_.append(boundary);
  }
  // The Laplace element with reluctivity 1/μr; μ0 enters the energies.
  for (LextTriangle& t : triangles_) {
    double b[3], c[3];
    sideCoefficients(t.vertices, b, c);
    const double area = t.signedArea();
    for (int m = 0; m < 3; ++m)
      for (int k = 0; k < 3; ++k)
        t.elementMatrix[3 * m + k] =
            (b[m] * b[k] + c[m] * c[k]) / (4.0 * area) / t.relativePermeability;
  }
  twinSide_ = twinSides(triangles);
}

void LextSolver::lextAssembleGlobalMatrix() {
  matrix_ = SymmetricRows<double>();
  for (const LextTriangle& t : triangles_)
    for (int m = 0; m < 3; ++m)
      for (int k = m; k < 3; ++k)
        matrix_.add(t.vertices[m].number - 1, t.vertices[k].number - 1, t.elementMatrix[3 * m + k]);
  matrix_.finish(nodes_.size());
}

void LextSolver::lextApplyBoundaryConditions() {
  const int n = nodes_.size();
  rhs_.fill(0.0, conductorCount_ * n);
  for (LextBoundaryTriangle& record : boundary_) {
    const LextNode* corner = record.triangle.vertices;
    // An edge whose coefficient is not finite (midpoint at the origin or 1 m from it) keeps the
    // natural condition.
    const bool open = record.kind == 1 && record.lextOpenBoundaryTerm();
    applyEdgeCondition(matrix_, rhs_, n, record.kind, corner[record.edgeStart()].number - 1,
                       corner[record.edgeEnd()].number - 1,
                       record.localVertex < 0 ? corner[2].number - 1 : -1,
                       open ? record.openBoundaryMatrix.constData() : nullptr, kLextPenalty);
  }
}

void LextSolver::lextSparseSolve() {
  QVector<double> solution;
  const int status = solveSymmetricSystem(matrix_, conductorCount_, rhs_, solution);
  if (status != 0)
    throwMeshError(tr("The external-inductance solve failed with status %1.").arg(status),
                   kSolveFunction);
  const int n = nodes_.size();
  for (int k = 0; k < conductorCount_; ++k)
    for (int i = 0; i < n; ++i) nodes_[i].potentials.append(solution[k * n + i]);
}

double LextSolver::lextEnergySum(int i, int j) {
  double sum = 0.0;
  for (LextTriangle& t : triangles_) {
    t.bx.resize(conductorCount_);
    t.by.resize(conductorCount_);
    refreshVertices(t);
    sum += t.lextTriangleEnergy(i, j);
  }
  return sum;
}

void LextSolver::lextMarkTriangles(int j, double tolerance, QVector<qint32>& marked) {
  for (LextTriangle& t : triangles_) {
    refreshVertices(t);
    t.lextEdgeFluxes(j);
  }
  QVector<double> indicators;
  indicators.reserve(triangles_.size());
  double largest_reluctivity = 0.0;
  for (int t = 0; t < triangles_.size(); ++t) {
    double jumps[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < 3; ++i) {
      const qint32 twin = twinSide_[3 * t + i];
      if (twin >= 0)
        jumps[i] =
            std::fabs(triangles_[t].edgeValues[i] + triangles_[twin / 3].edgeValues[twin % 3]);
    }
    triangles_[t].lextErrorIndicator(jumps, 0.0);
    indicators.append(triangles_[t].errorIndicator);
    largest_reluctivity =
        std::max(largest_reluctivity, std::fabs(1.0 / triangles_[t].relativePermeability));
  }
  double largest_potential = 0.0;
  for (const LextNode& node : nodes_)
    largest_potential = std::max(largest_potential, std::fabs(node.potentials[j]));
  selectAboveThreshold(indicators, tolerance * largest_reluctivity * largest_potential, marked);
}

void LextSolver::lextSurfaceCurrents(QVector<double>& surfaceCurrents) {
  const int t_count = triangles_.size();
  surfaceCurrents.fill(0.0, t_count * conductorCount_);
  for (int i = 0; i < conductorCount_; ++i)
    for (LextBoundaryTriangle& record : boundary_) {
      if (record.kind == 1)
        continue;
      record.triangle.bx.resize(conductorCount_);
      record.triangle.by.resize(conductorCount_);
      record.tangentialField.resize(conductorCount_);
      refreshVertices(record.triangle);
      record.lextTangentialField(i);
      surfaceCurrents[i * t_count + record.outputPosition] = record.tangentialField[i];
    }
}

void LextSolver::lextSolveAdaptive(
    double lengthFactor, const QVector<MeshSegment>& segments, const QVector<QPointF>& pointList,
    const QVector<MeshEdge>& edgeList, const QVector<MeshTriangle>& triangleList,
    const QVector<double>& regionTable, const QVector<qint32>& segmentKinds, double tolerance,
    double frequency, QVector<double>& potentials, QVector<double>& bx, QVector<double>& by,
    QVector<double>& surfaceCurrents, QVector<qint32>& triangles, QVector<double>& edges,
    QVector<double>& points, QVector<double>& inductance, int iterationLimit, bool refine,
    QVector<qint32>& marked, bool noFieldOutput, double minSide) {
  DecomposedGeometry geometry;
  segmentsToDecomposedGeometry(segments, geometry);
  loadMeshArrays(points, edges, triangles, pointList, edgeList, triangleList);
  auto pass = [&] {
    lextSolve(lengthFactor, points, edges, triangles, regionTable, segmentKinds, tolerance,
              frequency, marked, inductance, potentials, bx, by, noFieldOutput);
    lextSurfaceCurrents(surfaceCurrents);
    if (minSide > 0.0)
      gcFilterMinEdge(triangles, points, marked, minSide);
  };
  lextSolve(lengthFactor, points, edges, triangles, regionTable, segmentKinds, tolerance, frequency,
            marked, inductance, potentials, bx, by, noFieldOutput);
  lextSurfaceCurrents(surfaceCurrents);
  if (!refine)
    return;
  if (minSide > 0.0)
    gcFilterMinEdge(triangles, points, marked, minSide);
  int counter = 1;
  while (!marked.isEmpty() && counter < iterationLimit) {
    ++counter;
    QVector<double> new_points, new_edges;
    QVector<qint32> new_triangles;
    refineMesh(geometry, points, edges, triangles, marked, 't', 'l', new_points, new_edges,
               new_triangles);
    points = new_points;
    edges = new_edges;
    triangles = new_triangles;
    marked.clear();
    potentials.clear();
    bx.clear();
    by.clear();
    surfaceCurrents.clear();
    inductance.clear();
    pass();
  }
}

}  // namespace Mesh
}  // namespace Core
