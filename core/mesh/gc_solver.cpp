#include "core/mesh/gc_solver.h"

#include "core/mesh/index_lists.h"
#include "core/mesh/mesh_refinement.h"
#include "core/mesh/triangle_geometry_p.h"
#include "core/mesh/triangle_sides.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace Core {
namespace Mesh {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr const char* kSolveFunction = "Core::Mesh::GcSolver::gcSolve";

QString tr(const char* text) {
  return QCoreApplication::translate("Core::Mesh", text);
}

}  // namespace

double GcTriangle::signedArea() const {
  return signedTriangleArea(vertices);
}

void GcTriangle::gcElementMatrix() {
  double b[3], c[3];
  sideCoefficients(vertices, b, c);
  const double area = signedArea();
  const GcComplex eps = relativePermittivity();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      elementMatrix[3 * i + j] = eps * ((b[i] * b[j] + c[i] * c[j]) / (4.0 * area));
}

GcComplex GcTriangle::gcTriangleEnergy(int i, int j) {
  GcComplex z;
  const double area = signedArea();
  if (i == j) {
    double b[3], c[3];
    sideCoefficients(vertices, b, c);
    GcComplex sb, sc;
    for (int k = 0; k < 3; ++k) {
      sb += b[k] * vertices[k].potentials[i];
      sc += c[k] * vertices[k].potentials[i];
    }
    ex[i] = -sb / (2.0 * area);
    ey[i] = -sc / (2.0 * area);
    z = ex[i] * ex[i] + ey[i] * ey[i];
  } else {
    const GcComplex sx = ex[i] + ex[j];
    const GcComplex sy = ey[i] + ey[j];
    z = sx * sx + sy * sy;
  }
  return 0.5 * kGcVacuumPermittivity * relativePermittivity() * z * area;
}

void GcTriangle::gcEdgeFluxes(int k) {
  double b[3], c[3];
  sideCoefficients(vertices, b, c);
  const double area = signedArea();
  GcComplex gx, gy;
  for (int j = 0; j < 3; ++j) {
    gx += b[j] * vertices[j].potentials[k];
    gy += c[j] * vertices[j].potentials[k];
  }
  gx /= 2.0 * area;
  gy /= 2.0 * area;
  const GcComplex eps = relativePermittivity();
  for (int i = 0; i < 3; ++i)
    edgeFluxes[i] = (eps * gx * b[i] + eps * gy * c[i]) / sideLength(vertices, i);
}

void GcTriangle::gcErrorIndicator(double j0, double j1, double j2, GcComplex residual) {
  const double l[3] = {sideLength(vertices, 0), sideLength(vertices, 1), sideLength(vertices, 2)};
  const double jump[3] = {j0, j1, j2};
  const double h = std::max({l[0], l[1], l[2]});
  double sum = 0.0;
  for (int i = 0; i < 3; ++i) sum += l[i] * l[i] * jump[i] * jump[i];
  const double r2 = std::norm(residual);
  errorIndicator =
      0.15 * std::sqrt(0.5 * sum) + 0.15 * h * std::sqrt(signedArea() * (r2 + r2 + r2) / 3.0);
}

bool GcBoundaryTriangle::gcOpenBoundaryTerm() {
  const int v = localVertex;
  const GcNode& pa = triangle.vertices[v < 0 ? 0 : (v + 1) % 3];
  const GcNode& pb = triangle.vertices[v < 0 ? 1 : (v + 2) % 3];
  const GcComplex coefficient = -triangle.relativePermittivity() * openBoundaryFactor(pa, pb);
  if (!std::isfinite(coefficient.real()) || !std::isfinite(coefficient.imag()))
    return false;
  setOpenBoundaryMatrix(openBoundaryMatrix, coefficient);
  return true;
}

void GcSolver::refreshVertices(GcTriangle& triangle) const {
  for (GcNode& vertex : triangle.vertices) vertex = nodes_[vertex.number - 1];
}

void GcSolver::gcSolve(double lengthFactor, const QVector<double>& points,
                       const QVector<double>& edges, const QVector<qint32>& triangles,
                       const QVector<double>& regionTable, const QVector<qint32>& segmentKinds,
                       double tolerance, double frequency, QVector<qint32>& selected,
                       QVector<double>& c, QVector<double>& g, QVector<double>& potentials,
                       QVector<double>& ex, QVector<double>& ey, bool noFieldOutput) {
  const qint32 largest_kind =
      segmentKinds.isEmpty() ? 0 : *std::max_element(segmentKinds.begin(), segmentKinds.end());
  if (largest_kind - 2 <= 0)
    throwMeshError(tr("The cross-section has no signal conductor."), kSolveFunction);
  if (!(lengthFactor > 0.0) || !std::isfinite(lengthFactor))
    throwMeshError(tr("The length unit of the cross-section is invalid."), kSolveFunction);

  const int n = pointCount(points);
  setNodesFromPoints(points, n, lengthFactor, nodes_);
  triangles_.clear();
  boundary_.clear();
  gcBuildModel(edges, triangles, regionTable, segmentKinds, frequency);
  gcAssembleMatrix();
  gcApplyBoundaryConditions();
  gcSparseSolve();

  const int count = conductorCount_;
  const double omega = 2.0 * kPi * frequency;
  c.fill(0.0, count * (count + 1) / 2);
  g.fill(0.0, count * (count + 1) / 2);
  QVector<GcComplex> diagonal(count);
  for (int k = 0; k < count; ++k) {
    diagonal[k] = 2.0 * gcPairEnergy(k, k);
    c[k] = diagonal[k].real();
    g[k] = diagonal[k].imag() * -omega;
    gcMarkTriangles(k, tolerance, selected);
  }
  std::sort(selected.begin(), selected.end());
  selected.erase(std::unique(selected.begin(), selected.end()), selected.end());

  int p = count;
  for (int j = 0; j + 1 < count; ++j)
    for (int l = j + 1; l < count; ++l) {
      const GcComplex y = (2.0 * gcPairEnergy(j, l) - diagonal[j] - diagonal[l]) / 2.0;
      c[p] = y.real();
      g[p] = y.imag() * -omega;
      ++p;
    }

  if (noFieldOutput)
    return;
  for (int k = 0; k < count; ++k)
    for (const GcNode& node : nodes_) potentials.append(node.potentials[k].real());
  for (int k = 0; k < count; ++k)
    for (const GcTriangle& t : triangles_) ex.append(t.ex[k].real());
  for (int k = 0; k < count; ++k)
    for (const GcTriangle& t : triangles_) ey.append(t.ey[k].real());
}

void GcSolver::gcBuildModel(const QVector<double>& edges, const QVector<qint32>& triangles,
                            const QVector<double>& regionTable, const QVector<qint32>& segmentKinds,
                            double frequency) {
  conductorCount_ = *std::max_element(segmentKinds.begin(), segmentKinds.end()) - 2;
  const int count = triangleCount(triangles);
  const int regions = regionTable.size() / 6;
  triangles_.reserve(count);
  for (int t = 0; t < count; ++t) {
    const qint32* column = triangles.constData() + kTriangleRows * t;
    GcTriangle triangle;
    for (int i = 0; i < 3; ++i) {
      if (column[i] < 0 || column[i] >= nodes_.size())
        throwMeshError(tr("The mesh names a point that is not part of it."), kSolveFunction);
      triangle.vertices[i] = nodes_[column[i]];
    }
    const qint32 label = column[3];
    if (label < 1 || label > regions)
      throwMeshError(tr("The region table has no row for region %1.").arg(label), kSolveFunction);
    const double* row = regionTable.constData() + 6 * (label - 1);
    const double eps_r = row[1];
    const double tan_delta = row[2];
    const double sigma = row[4];
    triangle.permittivity[0] = eps_r;
    // A frequency that is not a number counts as not 0.
    triangle.permittivity[1] =
        frequency != 0.0
            ? -eps_r * tan_delta - sigma / (2.0 * kPi * frequency * kGcVacuumPermittivity)
            : -eps_r * tan_delta;
    triangles_.append(triangle);
  }
  for (const ConditionedTriangle& record :
       conditionedTriangles(edges, triangles, segmentKinds, kSolveFunction)) {
    GcBoundaryTriangle boundary;
    boundary.triangle = triangles_[record.triangle];
    boundary.localVertex = record.localVertex;
    boundary.kind = record.kind;
    boundary_.append(boundary);
  }
  for (GcTriangle& triangle : triangles_) triangle.gcElementMatrix();
  twinSide_ = twinSides(triangles);
}

void GcSolver::gcAssembleMatrix() {
  matrix_ = SymmetricRows<GcComplex>();
  for (const GcTriangle& t : triangles_)
    for (int i = 0; i < 3; ++i)
      for (int j = i; j < 3; ++j)
        matrix_.add(t.vertices[i].number - 1, t.vertices[j].number - 1, t.elementMatrix[3 * i + j]);
  matrix_.finish(nodes_.size());
}

void GcSolver::gcApplyBoundaryConditions() {
  const int n = nodes_.size();
  rhs_.fill(GcComplex(), conductorCount_ * n);
  for (GcBoundaryTriangle& record : boundary_) {
    const int v = record.localVertex;
    const GcNode* corner = record.triangle.vertices;
    const int a = corner[v < 0 ? 0 : (v + 1) % 3].number - 1;
    const int b = corner[v < 0 ? 1 : (v + 2) % 3].number - 1;
    // An edge whose coefficient is not finite (midpoint at the origin or 1 m from it) keeps the
    // natural condition.
    const bool open = record.kind == 1 && record.gcOpenBoundaryTerm();
    applyEdgeCondition(matrix_, rhs_, n, record.kind, a, b, v < 0 ? corner[2].number - 1 : -1,
                       open ? record.openBoundaryMatrix : nullptr, kGcPenalty);
  }
}

void GcSolver::gcSparseSolve() {
  QVector<GcComplex> solution;
  const int status = solveSymmetricSystem(matrix_, conductorCount_, rhs_, solution);
  if (status != 0)
    throwMeshError(tr("The sparse solver failed with error code %1.").arg(status), kSolveFunction);
  const int n = nodes_.size();
  for (int k = 0; k < conductorCount_; ++k)
    for (int i = 0; i < n; ++i) nodes_[i].potentials.append(solution[k * n + i]);
}

GcComplex GcSolver::gcPairEnergy(int i, int j) {
  GcComplex w;
  for (GcTriangle& t : triangles_) {
    t.ex.resize(conductorCount_);
    t.ey.resize(conductorCount_);
    refreshVertices(t);
    w += t.gcTriangleEnergy(i, j);
  }
  return w;
}

void GcSolver::gcMarkTriangles(int k, double tolerance, QVector<qint32>& selected) {
  for (GcTriangle& t : triangles_) {
    refreshVertices(t);
    t.gcEdgeFluxes(k);
  }
  QVector<double> indicators;
  indicators.reserve(triangles_.size());
  double largest_eps = 0.0;
  for (int t = 0; t < triangles_.size(); ++t) {
    double jump[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < 3; ++i) {
      const qint32 twin = twinSide_[3 * t + i];
      if (twin >= 0)
        jump[i] = std::abs(triangles_[t].edgeFluxes[i] + triangles_[twin / 3].edgeFluxes[twin % 3]);
    }
    triangles_[t].gcErrorIndicator(jump[0], jump[1], jump[2], GcComplex());
    indicators.append(triangles_[t].errorIndicator);
    largest_eps = std::max(largest_eps, std::abs(triangles_[t].relativePermittivity()));
  }
  double largest_potential = 0.0;
  for (const GcNode& node : nodes_)
    largest_potential = std::max(largest_potential, std::abs(node.potentials[k]));
  selectAboveThreshold(indicators, largest_eps * largest_potential * tolerance, selected);
}

void gcFilterMinEdge(const QVector<qint32>& triangles, const QVector<double>& points,
                     QVector<qint32>& selected, double minEdge) {
  QVector<qint32> kept;
  for (qint32 t : selected) {
    const qint32* corner = triangles.constData() + kTriangleRows * t;
    bool long_enough = true;
    for (int i = 0; i < 3; ++i) {
      const qint32 p = corner[i];
      const qint32 q = corner[(i + 1) % 3];
      const double length =
          std::hypot(points[2 * q] - points[2 * p], points[2 * q + 1] - points[2 * p + 1]);
      long_enough = long_enough && length > minEdge;
    }
    if (long_enough)
      kept.append(t);
  }
  selected = kept;
}

void GcSolver::gcSolveAdaptive(double lengthFactor, const QVector<MeshSegment>& segments,
                               const QVector<QPointF>& pointList, const QVector<MeshEdge>& edgeList,
                               const QVector<MeshTriangle>& triangleList,
                               const QVector<double>& regionTable,
                               const QVector<qint32>& segmentKinds, double tolerance,
                               double frequency, QVector<double>& potentials, QVector<double>& ex,
                               QVector<double>& ey, QVector<qint32>& triangles,
                               QVector<double>& edges, QVector<double>& points, QVector<double>& c,
                               QVector<double>& g, int iterationLimit, bool adaptive,
                               QVector<qint32>& selected, bool noFieldOutput, double minEdge) {
  DecomposedGeometry geometry;
  segmentsToDecomposedGeometry(segments, geometry);
  int pass = 1;
  loadMeshArrays(points, edges, triangles, pointList, edgeList, triangleList);
  gcSolve(lengthFactor, points, edges, triangles, regionTable, segmentKinds, tolerance, frequency,
          selected, c, g, potentials, ex, ey, noFieldOutput);
  if (!adaptive)
    return;
  if (minEdge > 0.0)
    gcFilterMinEdge(triangles, points, selected, minEdge);
  while (!selected.isEmpty() && pass < iterationLimit) {
    ++pass;
    QVector<double> new_points, new_edges;
    QVector<qint32> new_triangles;
    refineMesh(geometry, points, edges, triangles, selected, 't', 'l', new_points, new_edges,
               new_triangles);
    points = new_points;
    edges = new_edges;
    triangles = new_triangles;
    selected.clear();
    potentials.clear();
    ex.clear();
    ey.clear();
    gcSolve(lengthFactor, points, edges, triangles, regionTable, segmentKinds, tolerance, frequency,
            selected, c, g, potentials, ex, ey, noFieldOutput);
    if (minEdge > 0.0)
      gcFilterMinEdge(triangles, points, selected, minEdge);
  }
}

}  // namespace Mesh
}  // namespace Core
