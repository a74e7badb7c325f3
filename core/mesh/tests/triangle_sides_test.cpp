// The side relations and the global-matrix assembly the field solvers share, against plain
// references: the twin of a side is the first side by number that runs the other way, and an
// entry of the global matrix sums its contributions in the order they were added.
#include "core/mesh/triangle_sides.h"
#include "core/mesh/mesh_arrays.h"
#include "core/mesh/symmetric_system.h"

#include <QVector>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace {

using Core::Mesh::kTriangleRows;

QVector<qint32> referenceTwins(const QVector<qint32>& triangles) {
  const int sides = 3 * triangles.size() / kTriangleRows;
  auto from = [&](int s) { return triangles[kTriangleRows * (s / 3) + (s % 3 + 1) % 3]; };
  auto to = [&](int s) { return triangles[kTriangleRows * (s / 3) + (s % 3 + 2) % 3]; };
  QVector<qint32> twin(sides, -1);
  for (int s = 0; s < sides; ++s)
    for (int o = 0; o < sides; ++o)
      if (from(o) == to(s) && to(o) == from(s)) {
        twin[s] = o;
        break;
      }
  return twin;
}

// A grid of w x h squares, two triangles each, its points numbered by `number`.
template <class Number>
QVector<qint32> gridTriangles(int w, int h, Number number) {
  QVector<qint32> triangles;
  auto point = [&](int i, int j) { return number(i + (w + 1) * j); };
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      triangles << point(i, j) << point(i + 1, j) << point(i + 1, j + 1) << 1;
      triangles << point(i, j) << point(i + 1, j + 1) << point(i, j + 1) << 1;
    }
  return triangles;
}

TEST(TriangleSides, TwinsAreTheFirstSideRunningTheOtherWay) {
  std::mt19937 random(7);
  std::vector<qint32> shuffled(9 * 7);
  for (int i = 0; i < int(shuffled.size()); ++i) shuffled[size_t(i)] = i;
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  QVector<qint32> repeated = gridTriangles(3, 2, [](int p) { return p; });
  // A triangle laid over the first one the other way round: two sides run against each of its
  // sides, the earlier one is the twin.
  repeated << repeated[0] << repeated[2] << repeated[1] << 1;
  const struct {
    const char* name;
    QVector<qint32> triangles;
  } cases[] = {
      {"no triangle", {}},
      {"grid", gridTriangles(8, 6, [](int p) { return p; })},
      {"shuffled numbers", gridTriangles(8, 6, [&](int p) { return shuffled[size_t(p)]; })},
      {"a side run twice", repeated},
      {"negative numbers", gridTriangles(4, 3, [](int p) { return p - 10; })},
      {"numbers far apart", gridTriangles(4, 3, [](int p) { return p * 1000003 - 7000000; })},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Core::Mesh::twinSides(c.triangles), referenceTwins(c.triangles)) << c.name;
}

TEST(TriangleSides, MatrixEntriesSumTheirContributionsInTheOrderAdded) {
  // Values whose sums depend on their order: any reordering within an entry shows.
  std::mt19937 random(11);
  std::uniform_int_distribution<int> point(0, 5);
  std::uniform_int_distribution<int> scale(-16, 16);
  struct Added {
    int a, b;
    std::complex<double> value;
  };
  std::vector<Added> added;
  for (int k = 0; k < 400; ++k)
    added.push_back({point(random),
                     point(random),
                     {std::ldexp(1.0 + k * 1e-3, 3 * scale(random)), double(scale(random))}});
  Core::Mesh::SymmetricRows<std::complex<double>> matrix;
  for (const Added& entry : added) matrix.add(entry.a, entry.b, entry.value);
  matrix.finish(7);

  std::vector<std::complex<double>> dense(49);
  std::vector<bool> present(49, false);
  for (const Added& entry : added) {
    const int at = 7 * std::min(entry.a, entry.b) + std::max(entry.a, entry.b);
    dense[size_t(at)] += entry.value;
    present[size_t(at)] = true;
  }
  int stored = 0;
  for (int r = 0; r < 7; ++r) {
    EXPECT_EQ(matrix.rowStart()[r], stored + 1);
    for (int c = r; c < 7; ++c) {
      if (!present[size_t(7 * r + c)]) {
        EXPECT_EQ(matrix.find(r, c), nullptr);
        continue;
      }
      ASSERT_NE(matrix.find(c, r), nullptr);
      EXPECT_EQ(matrix.columns()[stored], c + 1);
      EXPECT_EQ(*matrix.find(c, r), dense[size_t(7 * r + c)]) << r << ", " << c;
      ++stored;
    }
  }
  EXPECT_EQ(matrix.rowStart()[7], stored + 1);
}

}  // namespace
