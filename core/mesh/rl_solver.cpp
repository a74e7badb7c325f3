/*
 * Solves the magnetic vector potential of a cross-section on linear triangles and derives
 * resistance and inductance of the signal conductors against conductor 0, the reference. rlSolve
 * builds the model, assembles the matrix, applies sources and boundary conditions and solves once
 * per signal conductor; energies then give the inductances, and flux jumps mark triangles. These
 * steps share the node, triangle and conductor members and depend on that order. With a nonzero
 * frequency each meshed conductor adds one unknown; at 0 Hz its current is spread evenly.
 * rlSolveAdaptive hands the solve to runAdaptivePasses and collects the fields.
 */
#include "core/mesh/rl_solver.h"

#include "core/mesh/index_lists.h"
#include "core/mesh/solver_output.h"
#include "core/mesh/solver_passes_p.h"
#include "core/mesh/triangle_geometry_p.h"
#include "core/mesh/triangle_sides.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Core {
namespace Mesh {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr RlComplex kJ(0.0, 1.0);
constexpr const char* kSolveFunction = "Core::Mesh::RlSolver::rlSolve";

QString tr(const char* text) {
  return QCoreApplication::translate("Core::Mesh", text);
}

}  // namespace

double RlTriangle::signedArea() const {
  return signedTriangleArea(vertices);
}

// Needs muR, sigma, conductor and sourceDensity set before. Each mass row sums to 1/6 + 1/12 +
// 1/12 = 1/3 of the eddy term, the negative of the coupling, so a potential equal to the
// conductor's unknown carries no current.
void RlTriangle::rlElementMatrices(double frequency) {
  double b[3], c[3];
  sideCoefficients(vertices, b, c);
  const double area = signedArea();
  const double omega = kTwoPi * frequency;
  const bool eddy = frequency != 0.0;
  const RlComplex eddy_term = eddy ? kJ * omega * sigma * area : RlComplex();
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      stiffness[3 * i + j] =
          (b[i] * b[j] + c[i] * c[j]) / (4.0 * area * muR * kRlVacuumPermeability);
      mass[3 * i + j] = eddy_term / (i == j ? 6.0 : 12.0);
    }
    load[i] = area / 3.0 * sourceDensity;
    sides[i] = sideLength(vertices, i);
  }
  coupling = eddy && conductor >= 0 ? -eddy_term / 3.0 : RlComplex();
}

// The flux density is the curl of the potential: bx is its slope along y, by the negative slope
// along x. A = x gives bx = 0 and by = -1. Both arrays must already have room for entry e.
void RlTriangle::rlTriangleFluxDensity(int e) {
  double b[3], c[3];
  sideCoefficients(vertices, b, c);
  const double twice_area = 2.0 * signedArea();
  const RlNode(&corners)[3] = vertices;
  RlComplex sx, sy;
  for (int i = 0; i < 3; ++i) {
    sx += c[i] * corners[i].potentials[e];
    sy += b[i] * corners[i].potentials[e];
  }
  bx[e] = sx / twice_area;
  by[e] = -sy / twice_area;
}

double RlTriangle::rlTriangleEnergy(int a, int b) const {
  // The energy of a phasor field: |B|² summed over the components, independent of the phase
  // reference (a real square of the complex components would not be).
  const double z = a == b ? std::norm(bx[a]) + std::norm(by[a])
                          : std::norm(bx[a] + bx[b]) + std::norm(by[a] + by[b]);
  return z / (kRlVacuumPermeability * muR) * signedArea() * 0.5;
}

// Projects the gradient of solution e on the normal of each side. The vector (b, c) is as long as
// its side, so dividing by the length leaves a unit normal. The lengths come from
// rlElementMatrices, which must have run.
void RlTriangle::rlEdgeFluxes(int e) {
  double b[3], c[3];
  sideCoefficients(vertices, b, c);
  const double twice_area = 2.0 * signedArea();
  const RlNode(&corners)[3] = vertices;
  RlComplex dx, dy;
  for (int k = 0; k < 3; ++k) {
    dx += b[k] * corners[k].potentials[e];
    dy += c[k] * corners[k].potentials[e];
  }
  dx /= twice_area;
  dy /= twice_area;
  const double nu = 1.0 / (muR * kRlVacuumPermeability);
  for (int i = 0; i < 3; ++i) edgeFluxes[i] = nu * (dx * b[i] + dy * c[i]) / sides[i];
}

// Adds a term from the flux jumps across the sides to one from the current density at the corners.
// With no jumps, density 2 at each corner, area 1 and longest side 1.5, t is 12 and the result
// 0.15 * 1.5 * sqrt(4) = 0.45.
void RlTriangle::rlErrorIndicator(const double jumps[3], RlComplex js, double frequency, int e) {
  const double* l = sides;
  double g = 0.0;
  for (int i = 0; i < 3; ++i) g += l[i] * l[i] * jumps[i] * jumps[i];
  const RlComplex eddy = kJ * (kTwoPi * frequency) * sigma;
  double t = 0.0;
  for (const RlNode& v : vertices) t += std::norm(js - eddy * v.potentials[e]);
  const double h = std::max({l[0], l[1], l[2]});
  errorIndicator = 0.15 * std::sqrt(0.5 * g) + 0.15 * h * std::sqrt(signedArea() * t / 3.0);
}

// localVertex is the corner opposite the boundary edge: 1 selects corners 2 and 0, and a negative
// value selects 0 and 1. On false the matrix is left as it was.
bool RlBoundaryTriangle::rlOpenBoundaryTerm() {
  const int v = localVertex;
  const RlNode& pa = triangle.vertices[v < 0 ? 0 : (v + 1) % 3];
  const RlNode& pb = triangle.vertices[v < 0 ? 1 : (v + 2) % 3];
  // The asymptotic condition A ∝ ln ρ carries the same ν = 1/(μ0·μr) as the stiffness it
  // completes.
  const double d = -openBoundaryFactor(pa, pb) / (triangle.muR * kRlVacuumPermeability);
  if (!std::isfinite(d))
    return false;
  setOpenBoundaryMatrix(openBoundaryMatrix, d);
  return true;
}

RlSolver::~RlSolver() {
  releaseRecords(triangles_);
  releaseRecords(boundary_);
}

void RlSolver::rlSolve(double lengthFactor, const QVector<double>& points,
                       const QVector<double>& edges, const QVector<qint32>& triangles,
                       const QVector<double>& regionTable, const QVector<qint32>& segmentKinds,
                       double tolerance, double frequency, QVector<qint32>& marked,
                       QVector<double>& r, QVector<double>& l, const QVector<double>& lext) {
  checkLengthFactor(lengthFactor, kSolveFunction);
  const int n = pointCount(points);
  setNodesFromPoints(points, n, lengthFactor, nodes_);
  releaseRecords(triangles_);
  releaseRecords(boundary_);
  // rlBuildModel adds areas to these entries and only enlarges the list, so leftovers of an
  // earlier solve would be counted again.
  conductors_.clear();
  sources_.clear();
  rlBuildModel(edges, triangles, regionTable, segmentKinds, frequency);
  rlAssembleMatrix(frequency);
  rlApplySources(frequency, lext);
  rlSparseSolve(frequency);

  const int count = conductorCount_;
  const int packed = count * (count + 1) / 2;
  r.resize(packed);
  l.resize(packed);

  // R: the voltage drop per unit length of conductor j minus that of the reference conductor,
  // for unit current in conductor i. At 0 Hz an absent conductor j keeps its entry.
  const RlConductor& reference = conductors_[0];
  int k = 0;
  for (int i = 1; i <= count; ++i)
    for (int j = i; j <= count; ++j, ++k) {
      const RlConductor& cj = conductors_[j];
      if (frequency == 0.0 && cj.direction == 0.0)
        continue;
      RlComplex z;
      // Density over conductivity is the voltage drop per unit length, and direction makes both
      // drops positive. At 0 Hz, 0.1 for conductor 1 and 0.02 for the reference give 0.12 on the
      // diagonal; between two signals only the shared 0.02 remains.
      if (cj.direction != 0.0)
        z += sourceDensity(j, i - 1) / cj.sigma / cj.direction;
      if (reference.direction != 0.0)
        z += sourceDensity(0, i - 1) / reference.sigma / reference.direction;
      r[k] = z.real();
    }

  // Packs the upper triangle column by column: (0,0) at 0, (0,1) at 1, (1,1) at 2, (0,2) at 3.
  auto l_index = [](int i, int j) { return i + j * (j + 1) / 2; };  // i <= j, from 0
  // With unit current the energy is L/2, hence the factor 2. This loop must finish before the
  // mutual terms, because rlPairEnergy(e, e) also stores the flux densities they add up.
  for (int e = 0; e < count; ++e) {
    l[l_index(e, e)] = 2.0 * rlPairEnergy(e, e);
    rlMarkTriangles(e, tolerance, marked, frequency);
  }
  sortWithoutRepeats(marked);
  // Two solutions together hold 2W = Laa + Lbb + 2 Lab. With 2W = 9, Laa = 3 and Lbb = 4 the
  // mutual value is (9 - 3 - 4) / 2 = 1.
  for (int a = 0; a < count; ++a)
    for (int b = a + 1; b < count; ++b)
      l[l_index(a, b)] = (2.0 * rlPairEnergy(a, b) - l[l_index(a, a)] - l[l_index(b, b)]) * 0.5;
}

void RlSolver::rlBuildModel(const QVector<double>& edges, const QVector<qint32>& triangles,
                            const QVector<double>& regionTable, const QVector<qint32>& segmentKinds,
                            double frequency) {
  const double omega = kTwoPi * frequency;
  readMeshTriangles(triangles, regionTable, nodes_, kSolveFunction, triangles_,
                    [&](RlTriangle& triangle, const double* row) {
                      // Numbers of -1 and below and non-finite ones mean no conductor. The cap at
                      // 1e6 keeps the conversion to an integer in range.
                      const double conductor = std::trunc(row[5]);
                      triangle.conductor = std::isfinite(conductor) && conductor >= 0.0
                                               ? static_cast<qint32>(std::min(conductor, 1e6))
                                               : -1;
                      // The complex conductivity joins the ohmic part, the dielectric loss and, as
                      // imaginary part, the displacement current. At 0 Hz only row[4] remains.
                      if (triangle.conductor >= 0) {
                        const double eps = kRlVacuumPermittivity * row[1];
                        triangle.sigma = RlComplex(row[4] + omega * eps * row[2], omega * eps);
                      }
                      triangle.muR = row[3];
                    });
  for (const RlTriangle& t : triangles_)
    if (conductors_.size() < t.conductor + 1)
      conductors_.resize(t.conductor + 1);
  appendConditionedTriangles(edges, triangles, segmentKinds, kSolveFunction, triangles_, boundary_,
                             &RlBoundaryTriangle::index);
  // A conductor that is not meshed shows up only through the kind of its surface: kind 4 means
  // conductor 2, which needs the 3 entries 0 to 2.
  const qint32 largest_kind = largestSegmentKind(segmentKinds);
  if (conductors_.size() < largest_kind - 1)
    conductors_.resize(largest_kind - 1);
  conductorCount_ = conductors_.size() - 1;
  if (conductorCount_ <= 0)
    throwMeshError(tr("The cross-section has no signal conductor."), kSolveFunction);

  // A conductor without triangles is not touched here, and later steps read its direction of 0 as
  // absent. The areas must be complete before the next loop divides by them.
  for (const RlTriangle& t : triangles_) {
    if (t.conductor < 0)
      continue;
    RlConductor& c = conductors_[t.conductor];
    c.direction = t.conductor > 0 ? 1.0 : -1.0;
    c.sigma = t.sigma;
    c.area += t.signedArea();
  }
  // Dividing by the total area makes the density add up to a current of 1, or -1 in the reference.
  // Each iteration writes only its own triangle.
  RlTriangle* records = triangles_.data();
  const RlConductor* conductors = conductors_.constData();
  forEachIndex(triangles_.size(), [&](int i) {
    RlTriangle& t = records[i];
    if (t.conductor >= 0) {
      const RlConductor& c = conductors[t.conductor];
      t.sourceDensity = c.direction / c.area;
    }
    t.rlElementMatrices(frequency);
  });
  twinSide_ = twinSides(triangles);
}

void RlSolver::rlAssembleMatrix(double frequency) {
  const int n = nodes_.size();
  int dimension = n;
  // A frequency that is not a number counts as not 0.
  const bool eddy = frequency != 0.0;
  // The extra unknowns follow the n nodes. With n = 100 and three meshed conductors, variable is
  // 0, 1 and 2 and the dimension 103.
  if (eddy)
    for (RlConductor& c : conductors_)
      if (c.direction != 0.0)
        c.variable = dimension++ - n;
  matrix_ = SymmetricRows<RlComplex>();
  // Each triangle's six entries, then its three couplings to the conductor's voltage, in the
  // triangles' order.
  auto coupled = [&](const RlTriangle& t) { return eddy && t.conductor >= 0; };
  // Start positions are fixed beforehand, so a triangle can write its entries independently of the
  // others: sizes 9, 6, 9 start at 0, 9, 15.
  std::vector<int> first(static_cast<std::size_t>(triangles_.size()));
  int contributions = 0;
  for (int k = 0; k < triangles_.size(); ++k) {
    first[static_cast<std::size_t>(k)] = contributions;
    contributions += coupled(triangles_[k]) ? 9 : 6;
  }
  matrix_.extend(contributions);
  matrix_.reserve(contributions + conductors_.size());
  const RlTriangle* records = triangles_.constData();
  const RlConductor* conductors = conductors_.constData();
  forEachIndex(triangles_.size(), [&](int k) {
    const RlTriangle& t = records[k];
    int at = first[static_cast<std::size_t>(k)];
    for (int i = 0; i < 3; ++i)
      for (int j = i; j < 3; ++j)
        matrix_.set(at++, t.vertices[i].number - 1, t.vertices[j].number - 1,
                    t.stiffness[3 * i + j] + t.mass[3 * i + j]);
    if (coupled(t)) {
      const int column = n + conductors[t.conductor].variable;
      for (const RlNode& v : t.vertices) matrix_.set(at++, v.number - 1, column, t.coupling);
    }
  });
  // With the couplings, this row states that the conductor's total current, the integral of jωσ
  // times (unknown minus potential), equals the value rlApplySources puts on the right.
  if (eddy) {
    const double omega = kTwoPi * frequency;
    for (const RlConductor& c : conductors_)
      if (c.direction != 0.0)
        matrix_.add(n + c.variable, n + c.variable, kJ * omega * c.sigma * c.area);
  }
  matrix_.finish(dimension);
}

void RlSolver::rlApplySources(double frequency, const QVector<double>& lext) {
  const int n = nodes_.size();
  const int dimension = matrix_.size();
  const int count = conductorCount_;
  // One column per signal conductor: in column e the current enters through conductor e + 1 and
  // returns through the reference. With n = 100, dimension 103 and variable 2, conductor 2 writes
  // at 100 + 2 + 103 = 205.
  rhs_.fill(RlComplex(), dimension * count);
  if (frequency != 0.0) {
    for (int c = 0; c < conductors_.size(); ++c) {
      const RlConductor& conductor = conductors_[c];
      if (conductor.direction < 0.0)
        for (int e = 0; e < count; ++e) rhs_[n + conductor.variable + dimension * e] = -1.0;
      else if (conductor.direction > 0.0)
        rhs_[n + conductor.variable + dimension * (c - 1)] = 1.0;
    }
  } else {
    // At 0 Hz there are no conductor rows, so each triangle's share of the current goes to its
    // corners in thirds.
    for (const RlTriangle& t : triangles_) {
      if (t.conductor < 0)
        continue;
      for (int i = 0; i < 3; ++i) {
        const int row = t.vertices[i].number - 1;
        if (t.conductor == 0)
          for (int e = 0; e < count; ++e) rhs_[row + dimension * e] += t.load[i];
        else
          rhs_[row + dimension * (t.conductor - 1)] += t.load[i];
      }
    }
  }
  for (RlBoundaryTriangle& record : boundary_) {
    const int v = record.localVertex;
    const RlNode* corner = record.triangle.vertices;
    const int a = corner[v < 0 ? 0 : (v + 1) % 3].number - 1;
    const int b = corner[v < 0 ? 1 : (v + 2) % 3].number - 1;
    if (record.kind == 1) {
      // An edge whose coefficient is not finite (midpoint at the origin or 1 m from it) keeps
      // the natural condition.
      if (record.rlOpenBoundaryTerm()) {
        *matrix_.find(a, a) += record.openBoundaryMatrix[0];
        *matrix_.find(a, b) += record.openBoundaryMatrix[1];
        *matrix_.find(b, b) += record.openBoundaryMatrix[3];
      }
      continue;
    }
    if (record.kind < 2)
      continue;
    // Kind 3 is the surface of conductor 1 and takes row 0 of lext; kind 2 gives -1 and holds the
    // potential near 0.
    const int surface = record.kind - 3;
    if (surface >= 0 && lext.size() != count * count)
      throwMeshError(tr("The external-inductance matrix does not have %1 x %1 entries.").arg(count),
                     kSolveFunction);
    // A negative localVertex fixes all three corners, not just the ends of an edge. With the
    // penalty on the diagonal and the wanted value times the penalty on the right, the potential
    // comes out close to that value.
    for (const int p : {a, b, v < 0 ? corner[2].number - 1 : -1}) {
      if (p < 0)
        continue;
      if (surface >= 0)
        for (int e = 0; e < count; ++e)
          rhs_[p + dimension * e] = lext[surface * count + e] * kRlPenalty;
      *matrix_.find(p, p) = kRlPenalty;
    }
  }
}

void RlSolver::rlSparseSolve(double frequency) {
  QVector<RlComplex> solution;
  const int count = conductorCount_;
  const int status = solveSymmetricSystem(matrix_, count, rhs_, solution);
  if (status != 0)
    throwMeshError(tr("The sparse solver failed with error code %1.").arg(status), kSolveFunction);
  const int n = nodes_.size();
  const int dimension = matrix_.size();
  appendNodeSolutions(nodes_, solution, count, dimension);
  // The triangles hold copies of their nodes, so the new potentials must reach the corners before
  // flux, energy or current is computed.
  refreshAllCorners(triangles_, nodes_);

  // Each solution has count + 1 densities, the reference first: with 2 signals, conductor 2 in
  // solution 1 is at 2 + 3 * 1 = 5.
  sources_.fill(RlComplex(), (count + 1) * count);
  if (frequency != 0.0) {
    const double omega = kTwoPi * frequency;
    // The unknown has the scale of a potential; jωσ turns it into the driving current density.
    // Conductors without an unknown keep 0.
    for (int c = 0; c < conductors_.size(); ++c) {
      const RlConductor& conductor = conductors_[c];
      if (conductor.variable < 0)
        continue;
      for (int e = 0; e < count; ++e)
        sources_[c + (count + 1) * e] =
            kJ * omega * conductor.sigma * solution[n + conductor.variable + dimension * e];
    }
    return;
  }
  auto uniform = [&](int c) {
    const RlConductor& conductor = conductors_[c];
    return conductor.area != 0.0 ? conductor.direction / conductor.area : 0.0;
  };
  for (int e = 0; e < count; ++e) {
    sources_[(count + 1) * e] = uniform(0);
    sources_[e + 1 + (count + 1) * e] = uniform(e + 1);
  }
}

// For a != b the flux densities of both solutions must be there from earlier calls with (a, a) and
// (b, b); resize keeps them.
double RlSolver::rlPairEnergy(int a, int b) {
  return sumOverTriangles<double>(triangles_, [&](RlTriangle& t) {
    t.bx.resize(conductorCount_);
    t.by.resize(conductorCount_);
    if (a == b)
      t.rlTriangleFluxDensity(a);
    return t.rlTriangleEnergy(a, b);
  });
}

void RlSolver::rlMarkTriangles(int e, double tolerance, QVector<qint32>& marked, double frequency) {
  const QVector<double> indicators = fluxJumpIndicators(
      triangles_, twinSide_, &RlTriangle::edgeFluxes, [e](RlTriangle& t) { t.rlEdgeFluxes(e); },
      [&](RlTriangle& t, const double jumps[3]) {
        const RlComplex js = t.conductor >= 0 ? sourceDensity(t.conductor, e) : 0.0;
        t.rlErrorIndicator(jumps, js, frequency, e);
      });
  // The threshold follows the scale of the solution: the largest reluctivity times the largest
  // potential times the tolerance. With muR values 1 and 4, largest_nu is 1.
  double largest_nu = 0.0;
  for (const RlTriangle& t : triangles_) largest_nu = std::max(largest_nu, std::fabs(1.0 / t.muR));
  selectAboveThreshold(indicators,
                       largest_nu / kRlVacuumPermeability * largestPotential(nodes_, e) * tolerance,
                       marked);
}

// Appends real parts, one solution after another: with 100 nodes, node 5 of solution 1, both from
// 0, is 105 places after the first value added.
void RlSolver::rlFieldOutputs(QVector<double>& potentials, QVector<double>& bx,
                              QVector<double>& by) {
  const int count = conductorCount_;
  for (int e = 0; e < count; ++e)
    for (RlTriangle& t : triangles_) {
      t.bx.resize(count);
      t.by.resize(count);
      t.rlTriangleFluxDensity(e);
    }
  for (int e = 0; e < count; ++e)
    for (const RlNode& node : nodes_) potentials.append(node.potentials[e].real());
  for (int e = 0; e < count; ++e)
    for (const RlTriangle& t : triangles_) bx.append(t.bx[e].real());
  for (int e = 0; e < count; ++e)
    for (const RlTriangle& t : triangles_) by.append(t.by[e].real());
}

// The total density is the driving part minus the eddy part at the triangle's mean potential. At 0
// Hz the eddy factor vanishes and the even density remains.
void RlSolver::rlCurrentDensity(QVector<double>& jz, double frequency) {
  const int count = conductorCount_;
  const RlComplex eddy_factor = kJ * (kTwoPi * frequency);
  for (int e = 0; e < count; ++e)
    for (RlTriangle& t : triangles_) {
      t.jz.resize(count);
      if (t.conductor < 0) {
        t.jz[e] = 0.0;
        continue;
      }
      const RlNode(&corners)[3] = t.vertices;
      const RlComplex mean =
          (corners[0].potentials[e] + corners[1].potentials[e] + corners[2].potentials[e]) / 3.0;
      t.jz[e] = sourceDensity(t.conductor, e) - eddy_factor * t.sigma * mean;
    }
  for (int e = 0; e < count; ++e)
    for (const RlTriangle& t : triangles_) jz.append(t.jz[e].real());
}

void RlSolver::rlSolveAdaptive(
    double lengthFactor, const QVector<MeshSegment>& segments, const QVector<QPointF>& pointList,
    const QVector<MeshEdge>& edgeList, const QVector<MeshTriangle>& triangleList,
    const QVector<double>& regionTable, const QVector<qint32>& segmentKinds, double tolerance,
    double frequency, QVector<double>& points, QVector<double>& edges, QVector<qint32>& triangles,
    QVector<qint32>& marked, QVector<double>& r, QVector<double>& l, QVector<double>& potentials,
    QVector<double>& bx, QVector<double>& by, QVector<double>& jz, int iterationLimit,
    bool adaptive, double minEdge, bool fieldsOff, const QVector<double>& lext) {
  // The first callback solves on the current mesh. The second empties the field lists; they are
  // appended to, so values of one mesh would otherwise precede those of the next.
  runAdaptivePasses(
      segments, pointList, edgeList, triangleList, points, edges, triangles, marked, iterationLimit,
      adaptive, minEdge,
      [&] {
        rlSolve(lengthFactor, points, edges, triangles, regionTable, segmentKinds, tolerance,
                frequency, marked, r, l, lext);
        if (!fieldsOff) {
          rlFieldOutputs(potentials, bx, by);
          rlCurrentDensity(jz, frequency);
        }
      },
      [&] {
        potentials.clear();
        bx.clear();
        by.clear();
        jz.clear();
      });
}

void RlSolver::rlSolveAdaptive(double lengthFactor, const QVector<MeshSegment>& segments,
                               const QVector<QPointF>& pointList, const QVector<MeshEdge>& edgeList,
                               const QVector<MeshTriangle>& triangleList,
                               const QVector<double>& regionTable,
                               const QVector<qint32>& segmentKinds, double tolerance,
                               double frequency, SolverOutputData& output, int iterationLimit,
                               bool adaptive, double minEdge, bool fieldsOff,
                               const QVector<double>& lext) {
  output.triangleMarks.clear();
  output.nodeValues.clear();
  output.triangleValuesA.clear();
  output.triangleValuesB.clear();
  output.extraValues.clear();
  // Resistance goes to packedSecond and inductance to packedFirst. triangleValuesA and
  // triangleValuesB take bx and by, extraValues the current density.
  rlSolveAdaptive(lengthFactor, segments, pointList, edgeList, triangleList, regionTable,
                  segmentKinds, tolerance, frequency, output.points, output.edges, output.triangles,
                  output.triangleMarks, output.packedSecond, output.packedFirst, output.nodeValues,
                  output.triangleValuesA, output.triangleValuesB, output.extraValues,
                  iterationLimit, adaptive, minEdge, fieldsOff, lext);
}

}  // namespace Mesh
}  // namespace Core
