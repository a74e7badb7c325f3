// The magnetostatic triangle: flux density and energy of a linear potential, orientation, the
// coupling energy, the side derivatives, the indicator and the boundary terms.

#include "core/mesh/lext_element.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Core::Mesh;

// Corners (0, 0), (2, 0), (0, 1) (counter-clockwise unless `clockwise`), A = a0 + ax·x + ay·y
// for excitation 0 and A = 1 everywhere for excitation 1.
LextTriangle triangle(double a0, double ax, double ay, double mu_r, bool clockwise = false) {
  const double xy[3][2] = {{0, 0}, {2, 0}, {0, 1}};
  LextTriangle t;
  for (int k = 0; k < 3; ++k) {
    const int c = clockwise ? (3 - k) % 3 : k;
    t.vertices[k].number = k + 1;
    t.vertices[k].x = xy[c][0];
    t.vertices[k].y = xy[c][1];
    t.vertices[k].potentials = {a0 + ax * xy[c][0] + ay * xy[c][1], 1.0};
  }
  t.relativePermeability = mu_r;
  t.bx.fill(0.0, 2);
  t.by.fill(0.0, 2);
  return t;
}

}  // namespace

TEST(LextElement, LinearPotentialGivesItsCurlAndEnergy) {
  const double mu0 = kLextVacuumPermeability;
  LextTriangle t = triangle(0.3, 2.0, -5.0, 4.0);
  // B = (∂A/∂y, −∂A/∂x) = (−5, −2); area 1.
  const double energy = t.lextTriangleEnergy(0, 0);
  EXPECT_NEAR(t.bx[0], -5.0, 1e-14);
  EXPECT_NEAR(t.by[0], -2.0, 1e-14);
  EXPECT_NEAR(energy, 29.0 / mu0 / 4.0 * 0.5, 1e-9);

  // A constant potential carries no field, and adding it changes no energy: the pair energy of
  // excitations 0 and 1 equals excitation 0's alone.
  EXPECT_EQ(t.lextTriangleEnergy(1, 1), 0.0);
  EXPECT_EQ(t.bx[1], 0.0);
  EXPECT_NEAR(t.lextTriangleEnergy(0, 1), energy, 1e-9);

  LextTriangle reversed = triangle(0.3, 2.0, -5.0, 4.0, true);
  EXPECT_LT(reversed.signedArea(), 0.0);
  EXPECT_NEAR(reversed.lextTriangleEnergy(0, 0), -energy, 1e-9);

  // Side derivatives: ∇A/μr·(b, c)/l with (b, c)/l the inward normal; side 0 runs from (2, 0)
  // to (0, 1), sides 1 and 2 lie on the axes.
  t.lextEdgeFluxes(0);
  const std::array<double, 3> l = t.lextEdgeLengths();
  EXPECT_NEAR(l[0], std::sqrt(5.0), 1e-15);
  EXPECT_NEAR(t.edgeValues[0], (2.0 * -1.0 + -5.0 * -2.0) / 4.0 / std::sqrt(5.0), 1e-14);
  EXPECT_NEAR(t.edgeValues[1], 2.0 / 4.0, 1e-14);   // x = 0 side, normal (1, 0)
  EXPECT_NEAR(t.edgeValues[2], -5.0 / 4.0, 1e-14);  // y = 0 side, normal (0, 1)

  const double jumps[3] = {1.0, 2.0, 0.0};
  t.lextErrorIndicator(jumps, 0.0);
  EXPECT_NEAR(t.errorIndicator, 0.15 * std::sqrt(0.5 * (5.0 * 1.0 + 1.0 * 4.0)), 1e-14);
}

TEST(LextElement, BoundaryEdgeTermsAndTangentialField) {
  LextBoundaryTriangle record;
  record.triangle = triangle(0.0, 1.0, 3.0, 2.0);
  record.localVertex = 2;  // the edge from corner 0 (0, 0) to corner 1 (2, 0)
  record.tangentialField.fill(0.0, 2);
  record.lextTangentialField(0);
  // B = (3, −1); the tangent (1, 0) takes Bx.
  EXPECT_NEAR(record.tangentialField[0], 3.0 / 2.0 / kLextVacuumPermeability, 1e-6);

  // The edge midpoint (1, 0) lies 1 m from the origin: ln ρ = 0, no term.
  EXPECT_FALSE(record.lextOpenBoundaryTerm());
  EXPECT_EQ(record.openBoundaryMatrix, QVector<double>(4, 0.0));

  // Shifted to midpoint (1, −2): n = (0, −1), n·m = 2, h = 2, ρ² = 5.
  for (LextNode& v : record.triangle.vertices) v.y -= 2.0;
  ASSERT_TRUE(record.lextOpenBoundaryTerm());
  const double d = -2.0 * 2.0 / (2.0 * 5.0 * std::log(std::sqrt(5.0)));
  EXPECT_NEAR(record.openBoundaryMatrix[0], d / 3, 1e-15);
  EXPECT_NEAR(record.openBoundaryMatrix[1], d / 6, 1e-15);
  EXPECT_NEAR(record.openBoundaryMatrix[3], d / 3, 1e-15);
}
