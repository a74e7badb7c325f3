#pragma once
// Side relations of a triangle mesh that the field solvers share: which triangles carry a
// conditioned boundary edge (and how that edge governs them), and which side of a neighbouring
// triangle runs along each side. Local side i of a triangle is the side opposite corner i, from
// corner (i + 1) mod 3 to corner (i + 2) mod 3.

#include <QVector>

namespace Core {
namespace Mesh {

// A triangle carrying a boundary edge whose segment kind is 1 or more.
struct ConditionedTriangle {
  qint32 triangle = 0;     // triangle number from 0
  qint32 localVertex = 0;  // the corner opposite the governing edge; -1 for two such edges
  qint32 kind = 0;         // the segment kind that governs it (the larger of two)
};

// Every triangle side that joins the two points of an edge column (in either direction) pairs
// the triangle with that edge; an interface edge pairs with the triangle on each side. The pairs
// of one triangle are taken in the order of the directed sides' first and then second point and
// read two at a time: two pairs with kinds of 0 or less make nothing; two pairs of which one or
// both have kind 1 or more make one record of the larger kind (local vertex -1 when both, else
// the corner off the conditioned edge); a lone pair of kind 1 or more makes a record of its own.
// A segment number without a kind fails with "The segment-kind list has no entry for boundary
// segment %1.".
QVector<ConditionedTriangle> conditionedTriangles(const QVector<double>& edges,
                                                  const QVector<qint32>& triangles,
                                                  const QVector<qint32>& segmentKinds,
                                                  const char* function);

// For every directed side 3·t + i, the side 3·u + j of another triangle that runs between the
// same two points in the opposite direction, or -1 (a side on the border of the mesh).
QVector<qint32> twinSides(const QVector<qint32>& triangles);

}  // namespace Mesh
}  // namespace Core
