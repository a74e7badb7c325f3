/*
 * Derives flux density, energy, side fluxes, an error indicator and boundary terms for one
 * triangle from its corner potentials. Energies of single excitations store the flux density that
 * energies of pairs read, so they come first. Side fluxes are left in the triangle, and the
 * indicator takes the jumps between neighbours as input.
 */
#include "core/mesh/lext_element.h"

#include "core/mesh/triangle_geometry_p.h"

#include <algorithm>
#include <cmath>

namespace Core {
namespace Mesh {

namespace {

// B = (∂A/∂y, −∂A/∂x) of excitation i.
void fluxDensity(const LextTriangle& t, int i, double& bx, double& by) {
  double b[3], c[3];
  sideCoefficients(t.vertices, b, c);
  const double twice_area = 2.0 * t.signedArea();
  double sb = 0.0, sc = 0.0;
  for (int k = 0; k < 3; ++k) {
    sb += b[k] * t.vertices[k].potentials[i];
    sc += c[k] * t.vertices[k].potentials[i];
  }
  // The c sum gives ∂A/∂y and the b sum ∂A/∂x.
  bx = sc / twice_area;
  by = -sb / twice_area;
}

}  // namespace

double LextTriangle::signedArea() const {
  return signedTriangleArea(vertices);
}

double LextTriangle::lextTriangleEnergy(int i, int j) {
  double s2 = 0.0;
  if (i == j) {
    fluxDensity(*this, i, bx[i], by[i]);
    s2 = bx[i] * bx[i] + by[i] * by[i];
  } else {
    // By linearity the two stored fields add up; both must stem from the current potentials.
    const double sx = bx[i] + bx[j];
    const double sy = by[i] + by[j];
    s2 = sx * sx + sy * sy;
  }
  return s2 / kLextVacuumPermeability / relativePermeability * signedArea() * 0.5;
}

std::array<double, 3> LextTriangle::lextEdgeLengths() const {
  return {sideLength(vertices, 0), sideLength(vertices, 1), sideLength(vertices, 2)};
}

void LextTriangle::lextEdgeFluxes(int i) {
  double b[3], c[3];
  sideCoefficients(vertices, b, c);
  const double twice_area = 2.0 * signedArea();
  const LextNode(&corners)[3] = vertices;
  double gx = 0.0, gy = 0.0;
  for (int k = 0; k < 3; ++k) {
    gx += b[k] * corners[k].potentials[i];
    gy += c[k] * corners[k].potentials[i];
  }
  // Dividing by the permeability gives the quantity whose jump across a side measures the error
  // between different materials.
  gx = gx / twice_area / relativePermeability;
  gy = gy / twice_area / relativePermeability;
  const std::array<double, 3> l = lextEdgeLengths();
  for (int m = 0; m < 3; ++m)
    edgeValues[m] = (gx * b[m] + gy * c[m]) / l[static_cast<std::size_t>(m)];
}

void LextTriangle::lextErrorIndicator(const double jumps[3], double residual) {
  const std::array<double, 3> l = lextEdgeLengths();
  const double h = std::max({l[0], l[1], l[2]});
  double sum = 0.0;
  for (int m = 0; m < 3; ++m)
    sum += l[static_cast<std::size_t>(m)] * l[static_cast<std::size_t>(m)] * jumps[m] * jumps[m];
  // The factors 3 cancel, leaving h·sqrt(area)·|residual|.
  errorIndicator = 0.15 * std::sqrt(0.5 * sum) +
                   0.15 * h * std::sqrt(signedArea() * 3.0 * residual * residual / 3.0);
}

bool LextBoundaryTriangle::lextOpenBoundaryTerm() {
  const LextNode& pa = triangle.vertices[edgeStart()];
  const LextNode& pb = triangle.vertices[edgeEnd()];
  // The reluctivity multiplies the boundary factor, matching its role inside the triangle.
  const double d = -openBoundaryFactor(pa, pb) / triangle.relativePermeability;
  if (!std::isfinite(d))
    return false;
  setOpenBoundaryMatrix(openBoundaryMatrix, d);
  return true;
}

// Overwrites the stored flux density of excitation i, then projects it on the unit vector from
// edge start to edge end, so swapping the ends flips the sign. An edge from (0, 0) to (3, 4) has
// direction (0.6, 0.8); B = (1, 2) projects to 2.2 before the permeabilities divide it.
void LextBoundaryTriangle::lextTangentialField(int i) {
  fluxDensity(triangle, i, triangle.bx[i], triangle.by[i]);
  const LextNode& pa = triangle.vertices[edgeStart()];
  const LextNode& pb = triangle.vertices[edgeEnd()];
  const double h = std::hypot(pb.x - pa.x, pb.y - pa.y);
  const double tx = (pb.x - pa.x) / h;
  const double ty = (pb.y - pa.y) / h;
  tangentialField[i] = (tx * triangle.bx[i] + ty * triangle.by[i]) / triangle.relativePermeability /
                       kLextVacuumPermeability;
}

}  // namespace Mesh
}  // namespace Core
