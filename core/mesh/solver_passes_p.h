#pragma once
// The steps the three field solvers (capacitance and conductance, external inductance,
// resistance and inductance) take alike over their own node and triangle records: reading the
// mesh's triangles with their region rows, the boundary records of the conditioned triangles,
// sums over the triangles, the error indicators from the flux jumps across interior sides and
// the adaptive loop of passes. The records differ in their value type (real or complex) and in
// the physics they carry, which the callers hand in; the helpers keep the order of the
// triangles and of every sum, so each solver's numbers stay what its own loops gave.
//
// A node record has `number` (point number + 1), `x`, `y` and `potentials` (one per
// excitation); a triangle record has `vertices[3]` (node copies) and `errorIndicator`; a
// boundary record has `triangle`, `localVertex` and `kind`.

#include "core/mesh/mesh_arrays.h"
#include "core/mesh/mesh_records.h"
#include "core/mesh/parallel_indices_p.h"
#include "core/mesh/symmetric_system.h"
#include "core/mesh/triangle_sides.h"

#include <QPointF>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace Core {
namespace Mesh {

// Fails with "The mesh names a point that is not part of it." unless `point` (a corner column of
// the triangle list, from 0) names one of the solver's `nodeCount` nodes.
void checkCornerPoint(qint32 point, int nodeCount, const char* function);
// The six doubles of the region-table row of triangle label `label`; fails with "The region
// table has no row for region %1." when the table has none.
const double* regionRow(const QVector<double>& regionTable, qint32 label, const char* function);

// The largest segment kind, 0 for none: a signal conductor k has kind 3 + k.
qint32 largestSegmentKind(const QVector<qint32>& segmentKinds);
// Fails with "The length unit of the cross-section is invalid." unless the factor to metres is
// positive and finite.
void checkLengthFactor(double lengthFactor, const char* function);

// Copies the solver's current nodes (with their potentials) into the triangle's corners. The
// corners then share the nodes' potential lists; the element steps read them through const
// references, as a write access would give every corner a copy of its own.
template <class Triangle, class Node>
void refreshCorners(Triangle& triangle, const QVector<Node>& nodes) {
  for (auto& vertex : triangle.vertices) vertex = nodes[vertex.number - 1];
}

// The same for every triangle: the nodes' potentials change only with the solve, so one refresh
// after it serves every step of the pass.
template <class Triangle, class Node>
void refreshAllCorners(QVector<Triangle>& triangles, const QVector<Node>& nodes) {
  Triangle* records = triangles.data();
  forEachIndex(triangles.size(), [&](int t) { refreshCorners(records[t], nodes); });
}

// Empties a list of solver records, their own lists (corner potentials shared with the nodes,
// field values) released on all threads rather than one record after another.
template <class Record>
void releaseRecords(QVector<Record>& records) {
  Record* data = records.data();
  forEachIndex(records.size(), [&](int i) { data[i] = Record(); });
  records.clear();
}

// One record per triangle of the mesh arrays, in their order, appended to `records`: the
// corners from `nodes`, then `fill(record, row)` with the triangle's region-table row. The
// triangles are checked first, in their order; then the records are made in parallel, so `fill`
// may only write the record it is given.
template <class Triangle, class Node, class Fill>
void readMeshTriangles(const QVector<qint32>& triangles, const QVector<double>& regionTable,
                       const QVector<Node>& nodes, const char* function, QVector<Triangle>& records,
                       Fill fill) {
  const int count = triangleCount(triangles);
  for (int t = 0; t < count; ++t) {
    const qint32* column = triangles.constData() + kTriangleRows * t;
    for (int i = 0; i < 3; ++i) checkCornerPoint(column[i], nodes.size(), function);
    regionRow(regionTable, column[3], function);
  }
  const int first = records.size();
  records.resize(first + count);
  Triangle* made = records.data() + first;
  const double* rows = regionTable.constData();
  forEachIndex(count, [&](int t) {
    const qint32* column = triangles.constData() + kTriangleRows * t;
    Triangle& triangle = made[t];
    for (int i = 0; i < 3; ++i) triangle.vertices[i] = nodes[column[i]];
    fill(triangle, rows + 6 * (column[3] - 1));
  });
}

// The boundary records of the conditioned triangles (triangle_sides.h), each with a copy of its
// triangle record; `number`, when given, receives the triangle's number.
template <class Boundary, class Triangle>
void appendConditionedTriangles(const QVector<double>& edges, const QVector<qint32>& triangles,
                                const QVector<qint32>& segmentKinds, const char* function,
                                const QVector<Triangle>& records, QVector<Boundary>& boundary,
                                qint32 Boundary::*number = nullptr) {
  for (const ConditionedTriangle& record :
       conditionedTriangles(edges, triangles, segmentKinds, function)) {
    Boundary entry;
    entry.triangle = records[record.triangle];
    entry.localVertex = record.localVertex;
    entry.kind = record.kind;
    if (number != nullptr)
      entry.*number = record.triangle;
    boundary.append(entry);
  }
}

// The sum of `term(triangle)` over the triangles in their order (corners refreshed since the
// solve).
template <class Value, class Triangle, class Term>
Value sumOverTriangles(QVector<Triangle>& triangles, Term term) {
  std::vector<Value> terms(static_cast<std::size_t>(triangles.size()));
  Triangle* records = triangles.data();
  forEachIndex(triangles.size(),
               [&](int t) { terms[static_cast<std::size_t>(t)] = term(records[t]); });
  Value sum = Value();
  for (const Value& value : terms) sum += value;
  return sum;
}

// The error indicator of every triangle, in their order: `fluxes(triangle)` stores the normal
// fluxes of its sides in `sideFlux` (corners refreshed since the solve), and
// `indicate(triangle, jumps)` sets its `errorIndicator` from the jumps |f_i + f_twin| across its
// sides (0 on the border of the mesh; `twinSide` as triangle_sides.h gives it).
template <class Triangle, class Value, class Fluxes, class Indicate>
QVector<double> fluxJumpIndicators(QVector<Triangle>& triangles, const QVector<qint32>& twinSide,
                                   Value (Triangle::*sideFlux)[3], Fluxes fluxes,
                                   Indicate indicate) {
  Triangle* records = triangles.data();
  forEachIndex(triangles.size(), [&](int t) { fluxes(records[t]); });
  QVector<double> indicators(triangles.size());
  double* indicator = indicators.data();
  const qint32* twins = twinSide.constData();
  forEachIndex(triangles.size(), [&](int t) {
    Triangle& triangle = records[t];
    double jumps[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < 3; ++i) {
      const qint32 twin = twins[3 * t + i];
      if (twin >= 0)
        jumps[i] = std::abs((triangle.*sideFlux)[i] + (records[twin / 3].*sideFlux)[twin % 3]);
    }
    indicate(triangle, jumps);
    indicator[t] = triangle.errorIndicator;
  });
  return indicators;
}

// The global matrix of the triangles' 3 x 3 element matrices (`elementMatrix`, row-major) over
// `nodeCount` nodes, each triangle's upper triangle in turn.
template <class Value, class Triangle>
void assembleElementMatrices(SymmetricRows<Value>& matrix, const QVector<Triangle>& triangles,
                             int nodeCount) {
  matrix = SymmetricRows<Value>();
  const int first = matrix.extend(6 * triangles.size());
  const Triangle* records = triangles.constData();
  forEachIndex(triangles.size(), [&](int k) {
    const Triangle& t = records[k];
    int at = first + 6 * k;
    for (int i = 0; i < 3; ++i)
      for (int j = i; j < 3; ++j)
        matrix.set(at++, t.vertices[i].number - 1, t.vertices[j].number - 1,
                   t.elementMatrix[3 * i + j]);
  });
  matrix.finish(nodeCount);
}

// Appends to every node's potentials its entry of each excitation's solution, excitation after
// excitation; excitation e's solution starts at e · stride.
template <class Node, class Value>
void appendNodeSolutions(QVector<Node>& nodes, const QVector<Value>& solution, int count,
                         int stride) {
  Node* records = nodes.data();
  const Value* values = solution.constData();
  forEachIndex(nodes.size(), [&](int i) {
    QVector<Value>& potentials = records[i].potentials;
    potentials.reserve(potentials.size() + count);
    for (int e = 0; e < count; ++e) potentials.append(values[i + stride * e]);
  });
}

// The largest magnitude of excitation k's potential over the nodes.
template <class Node>
double largestPotential(const QVector<Node>& nodes, int k) {
  double largest = 0.0;
  for (const Node& node : nodes) largest = std::max(largest, std::abs(node.potentials[k]));
  return largest;
}

// Sorts the marked triangles and drops the repeats (a triangle marked by several excitations).
void sortWithoutRepeats(QVector<qint32>& marked);

// The adaptive loop: loads the stored mesh into the three arrays and runs `pass`. With
// `adaptive`, the marked triangles with a side not longer than `minEdge` (in the geometry's
// unit) are dropped when it is positive, and while triangles stay marked and fewer than
// `iterationLimit` passes have run, the marked ones are refined, the marks emptied,
// `clearOutputs` empties the last pass's outputs, and `pass` runs again (the marks filtered
// likewise). Without `adaptive` the single pass keeps its marks unfiltered.
void runAdaptivePasses(const QVector<MeshSegment>& segments, const QVector<QPointF>& pointList,
                       const QVector<MeshEdge>& edgeList, const QVector<MeshTriangle>& triangleList,
                       QVector<double>& points, QVector<double>& edges, QVector<qint32>& triangles,
                       QVector<qint32>& marked, int iterationLimit, bool adaptive, double minEdge,
                       const std::function<void()>& pass,
                       const std::function<void()>& clearOutputs);

}  // namespace Mesh
}  // namespace Core
