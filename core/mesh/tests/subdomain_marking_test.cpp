// Marking the triangles inside the regions and their labels.

#include "core/mesh/subdomain_marking.h"
#include "core/mesh/tests/mesh_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace Core::Mesh;

// Two unit squares side by side, region 1 on the left and 2 on the right, sharing the edge
// x = 1, inside a frame of outside triangles. Points: 0 (0,0) 1 (1,0) 2 (2,0) 3 (2,1) 4 (1,1)
// 5 (0,1), and the frame corners 6 (-1,-1) 7 (3,-1) 8 (3,2) 9 (-1,2).
struct TwoSquares {
  QVector<double> points{0, 0, 1, 0, 2, 0, 2, 1, 1, 1, 0, 1, -1, -1, 3, -1, 3, 2, -1, 2};
  QVector<qint32> triangles{
      0, 1, 4, 9, 0, 4, 5, 9, 1, 2, 3, 9, 1, 3, 4, 9,              // the two squares
      6, 7, 2, 9, 6, 2, 1, 9, 6, 1, 0, 9, 7, 8, 3, 9, 7, 3, 2, 9,  // the frame
      8, 9, 5, 9, 8, 5, 4, 9, 8, 4, 3, 9, 9, 6, 0, 9, 9, 0, 5, 9};
  // Outer boundary counter-clockwise with its region on the left; the interface 1-4 upward,
  // region 1 on its left and 2 on its right.
  QVector<double> edges{0, 1, 0, 1, 0, 1, 0, 1, 2, 0, 1, 1, 2, 0, 2, 3, 0, 1, 2, 2, 0, 3, 4, 0, 1,
                        3, 2, 0, 4, 5, 0, 1, 4, 1, 0, 5, 0, 0, 1, 5, 1, 0, 1, 4, 0, 1, 6, 1, 2};
};

TEST(MeshSubdomainMarking, LabelsEachRegionFromItsOwnBoundary) {
  TwoSquares mesh;
  QVector<qint32> internal{99};
  markSubdomains(mesh.points, mesh.edges, mesh.triangles, internal);
  EXPECT_EQ(internal, QVector<qint32>({99, 0, 1, 2, 3}));
  const QVector<qint32> expected{1, 1, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int t = 0; t < triangleCount(mesh.triangles); ++t)
    EXPECT_EQ(mesh.triangles[4 * t + 3], expected[t]) << "triangle " << t;
}

TEST(MeshSubdomainMarking, LabelCasesAndOneSidedBoundaries) {
  struct Case {
    const char* name;
    QVector<double> edges;
    QVector<qint32> internal;
    QVector<qint32> labels;  // of the four square triangles
  };
  // The left square alone, described with left labels only (counter-clockwise), with right
  // labels only (clockwise), and without labels.
  const QVector<double> left_only{0, 1, 0, 1, 0, 3, 0, 1, 4, 0, 1, 1, 3, 0,
                                  4, 5, 0, 1, 2, 3, 0, 5, 0, 0, 1, 3, 3, 0};
  const QVector<double> right_only{1, 0, 0, 1, 0, 0, 3, 4, 1, 0, 1, 1, 0, 3,
                                   5, 4, 0, 1, 2, 0, 3, 0, 5, 0, 1, 3, 0, 3};
  QVector<double> no_labels = left_only;
  for (int e = 0; e < 4; ++e) no_labels[7 * e + 5] = 0;
  // Triangle 0 has two labelled sides on its own side: (0, 1) with 5 comes first in matrix
  // order before (1, 4) with 6. Triangle 1 is a seed of its own sides.
  QVector<double> two_labels = left_only;
  two_labels[5] = 5;
  two_labels[12] = 6;
  const Case cases[] = {
      {"left labels only", left_only, {0, 1}, {3, 3, 0, 0}},
      {"right labels only", right_only, {0, 1}, {3, 3, 0, 0}},
      {"no labels", no_labels, {}, {0, 0, 0, 0}},
      {"two labelled sides", two_labels, {0, 1}, {5, 3, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TwoSquares mesh;
    QVector<qint32> internal;
    markSubdomains(mesh.points, c.edges, mesh.triangles, internal);
    EXPECT_EQ(internal, c.internal);
    for (int t = 0; t < 4; ++t) EXPECT_EQ(mesh.triangles[4 * t + 3], c.labels[t]) << t;
    for (int t = 4; t < triangleCount(mesh.triangles); ++t) EXPECT_EQ(mesh.triangles[4 * t + 3], 0);
  }
}

}  // namespace
