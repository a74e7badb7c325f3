#pragma once
// Private to core/mesh: the cavity search behind insertDelaunayPoints. The bucket grid finds the
// same cavities as the plain scan of every circle, which the tests compare it with.

#include "core/mesh/delaunay_insertion.h"

namespace Core {
namespace Mesh {

enum class CavitySearch { BucketGrid, LinearScan };

void insertDelaunayPointsWith(CavitySearch search, const QVector<double>& x,
                              const QVector<double>& y, double point_tolerance, double max_edge,
                              double growth_rate, QVector<double>& points,
                              QVector<qint32>& triangles, QVector<double>& circles,
                              QVector<double>& size_field);

}  // namespace Mesh
}  // namespace Core
