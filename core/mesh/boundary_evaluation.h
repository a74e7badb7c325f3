#pragma once
// The mesher's view of the boundary: points, parameter ranges and labels of the segments of a
// DecomposedGeometry, and the first mesher stage that turns the segments into the first points
// and boundary edges.

#include "core/mesh/mesh_arrays.h"

namespace Core {
namespace Mesh {

// What evaluateBoundarySegments answers.
enum BoundaryQuery {
  BoundarySegmentCount = 1,  // the segment count only
  BoundaryDescriptions = 2,  // [0, 1, left label, right label] per listed segment
  BoundaryPoints = 3,        // the point of the j-th listed segment at the j-th parameter
};

// Answers `query` about the segments of `geometry`. `segment_count` is set in every query;
// descriptions are appended (`description_rows` = 4); x and y are overwritten. A single segment
// number stands for every parameter (the list is expanded). Failures are reported and thrown as
// ERuntimeError: "Boundary evaluation: Non-existent boundary segment number.", "Boundary
// evaluation: The segment numbers must be one or as many as the parameters.", "Boundary
// evaluation: Unknown segment type." (only straight segments, type 2, exist; the last only when
// a point of such a segment is asked for).
void evaluateBoundarySegments(const DecomposedGeometry& geometry, QVector<qint32>& segments,
                              const QVector<double>& parameters, int& segment_count,
                              QVector<double>& description, int& description_rows,
                              QVector<double>& x, QVector<double>& y, BoundaryQuery query);

// The points at the parameters (one segment number for all, or one per parameter).
void boundarySegmentPoints(const DecomposedGeometry& geometry, QVector<qint32> segments,
                           const QVector<double>& parameters, QVector<double>& x,
                           QVector<double>& y);

// Fills the empty point and edge arrays with the segment end points (shared corners numbered
// once) and one edge per segment (two with a midpoint for a segment whose start tangent and
// chord disagree), and gives the shortest segment length and each segment's length per unit
// parameter. An empty geometry is refused: "The cross-section has no boundary segments.".
void discretizeBoundary(const DecomposedGeometry& geometry, QVector<double>& points,
                        QVector<double>& edges, double& shortest_length,
                        QVector<double>& parameter_speed);

}  // namespace Mesh
}  // namespace Core
