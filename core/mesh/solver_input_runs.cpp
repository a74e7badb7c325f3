// The solver runs of the sweep driver: the GC, RL and Lext runs with the region tables and
// segment kinds they take, the final mesh into the outputs and geometries, and the roughness
// correction of the RL resistance.

#include "core/mesh/gc_solver.h"
#include "core/mesh/lext_solver.h"
#include "core/mesh/microstrip.h"
#include "core/mesh/rl_solver.h"
#include "core/mesh/solver_input.h"
#include "core/mesh/stripline.h"

#include "libraries/support/errors.h"
#include "libraries/support/text_helpers.h"

#include <QCoreApplication>

#include <cmath>
#include <complex>

namespace Core {
namespace Mesh {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMu0 = 1.2566370614359173e-6;  // H/m
constexpr double kEpsilon0 = 8.854187817e-12;   // F/m, of the sphere-scattering model
constexpr double kSpeedOfLight = 3e8;           // m/s, of the sphere-scattering model

// Fixed subdomain numbers of the standard geometries.
constexpr int kAirSubdomain = 1;
constexpr int kLastPlaneSubdomain = 99;
constexpr int kDielectricSubdomain = 100;
constexpr int kSecondLayerSubdomain = 101;
constexpr int kLastDielectricSubdomain = 199;
constexpr int kLastSubdomain = 299;
constexpr int kFirstConductorSubdomain = 200;

// Every run passes its frequency through here, so the material lookups and the solvers work in
// hertz whatever unit the sweep uses; 2.5 GHz becomes 2.5e9.
double hertz(const FrequencyValue& frequency) {
  return frequency.valueIn(FrequencyHz);  // 0 for a unit out of range
}

// The scale factor handed to the solvers beside coordinates that stay in the geometry's own unit;
// for millimetres it is 0.001.
double metresPerUnit(LengthUnit unit) {
  return LengthValue{1.0, unit}.valueIn(LengthM);  // 0 for a unit out of range
}

// Appends the six doubles of one row in the fixed order of the region table. The function does not
// check the order of subdomains, so callers must append them in ascending order.
void appendRow(QVector<double>& table, int subdomain, const PelzoMaterialParameters& p,
               double tag) {
  table << subdomain << p.relativePermittivity << p.lossTangent << p.relativePermeability
        << p.conductivity << tag;
}

// Gives one kind per segment in segment order, so kinds[i] belongs to geometry.segments[i]. It
// appends only, which is why both table builders clear the list first.
void appendKinds(const MeshGeom& geometry, QVector<qint32>& kinds) {
  kinds.reserve(geometry.segments.size());
  for (const MeshSegment& segment : geometry.segments) kinds.append(segment.kind);
}

// The upper triangle packed by columns (element (i, j), i <= j, at i + j(j + 1)/2) as a full
// N × N row-major matrix.
QVector<double> unpackColumnMajor(const QVector<double>& packed) {
  // A packed length L = n(n + 1)/2 makes sqrt(8L + 1) equal 2n + 1, so half of it is n + 0.5 and
  // the floor gives n. The spare half absorbs rounding. L = 6 gives 7, then 3.5, then 3; an empty
  // input gives 0.5 and so an empty matrix.
  const int n = int(std::floor(std::sqrt(8.0 * packed.size() + 1.0) * 0.5));
  QVector<double> full(n * n, 0.0);
  for (int a = 0; a < n; ++a) {
    for (int k = 0; k <= a; ++k) {
      // Column a starts after the a(a + 1)/2 values of the columns before it. For n = 3, a = 2, k
      // = 1 the packed index is 3 + 1 = 4, and the value lands at 7 and at its mirror 5. On the
      // diagonal both writes hit the same element.
      const double value = packed[a * (a + 1) / 2 + k];
      full[a * n + k] = value;
      full[k * n + a] = value;
    }
  }
  return full;
}

// The three sweep values of the geometry the run belongs to (values only).
void setSweepValues(SolverOutputData& output, const MeshGeom& geometry) {
  output.traceSpace = geometry.getTraceSpace().value;
  output.dielectricSize = geometry.getDielectricSize().value;
  output.conductorSize = geometry.getConductorSize().value;
}

}  // namespace

// The rows are appended without a gap from 1 to 299, so subdomain s sits in row s − 1, starting at
// double 6(s − 1). A change to one range has to keep its neighbours adjacent. The table is filled
// in full whether or not the geometry uses all the numbers.
void SolverInput::buildRegionTable(const MeshGeom& geometry, const Stripline* stripline,
                                   const Microstrip* microstrip, QVector<double>& table,
                                   QVector<qint32>& kinds, const FrequencyValue& frequency) {
  table.clear();
  kinds.clear();
  appendKinds(geometry, kinds);
  // Material parameters are evaluated at the run's frequency, so the table holds for this
  // frequency only and each solver run builds its own.
  const double f = hertz(frequency);
  const PelzoMaterialParameters air = geometry.airMaterial.getParameters(f);
  const PelzoMaterialParameters plane = geometry.planeMaterial.getParameters(f);
  const PelzoMaterialParameters dielectric = geometry.dielectricMaterial.getParameters(f);
  const PelzoMaterialParameters conductor = geometry.conductorMaterial.getParameters(f);
  // The stripline pointer wins over the microstrip pointer. A coaxial geometry arrives with both
  // null and falls through to the plain dielectric.
  const PelzoMaterialParameters second_layer = stripline ? stripline->coreMaterial.getParameters(f)
                                               : microstrip
                                                   ? microstrip->surfaceMaterial.getParameters(f)
                                                   : dielectric;
  table.reserve(6 * kLastSubdomain);
  appendRow(table, kAirSubdomain, air, -1);
  for (int s = kAirSubdomain + 1; s <= kLastPlaneSubdomain; ++s) appendRow(table, s, plane, 0);
  appendRow(table, kDielectricSubdomain, dielectric, -1);
  appendRow(table, kSecondLayerSubdomain, second_layer, -1);
  for (int s = kSecondLayerSubdomain + 1; s <= kLastDielectricSubdomain; ++s)
    appendRow(table, s, dielectric, -1);
  // All conductors share one material and differ only in the tag, which counts from 1: subdomain
  // 203 gets tag 4. Tag 0 is already taken by the planes.
  for (int s = kFirstConductorSubdomain; s <= kLastSubdomain; ++s)
    appendRow(table, s, conductor, s - kFirstConductorSubdomain + 1);
}

void SolverInput::buildCustomRegionTable(const MeshGeom& geometry, QVector<double>& table,
                                         QVector<qint32>& kinds, const FrequencyValue& frequency) {
  table.clear();
  kinds.clear();
  appendKinds(geometry, kinds);
  const double f = hertz(frequency);
  // The segments label a region by its position in the prepared list, and a conductor's
  // surface kind carries its conductor id: the rows and tags follow both.
  const QVector<RegionDesc>& regions = geometry.regions.preparedRegions;
  table.reserve(6 * regions.size());
  // Row i describes subdomain i + 1, since region numbers start at 1. Reordering or skipping a
  // prepared region here would shift the material of every later one. Several regions may carry
  // the same conductor id and then share a tag.
  for (int i = 0; i < regions.size(); ++i) {
    const RegionDesc& region = regions[i];
    const double tag = region.regionType == RegionType::Ground      ? 0.0
                       : region.regionType == RegionType::Conductor ? double(region.conductorId)
                                                                    : -1.0;
    appendRow(table, i + 1, region.material.getParameters(f), tag);
  }
}

void SolverInput::buildTables(const MeshGeom& geometry, QVector<double>& table,
                              QVector<qint32>& kinds, const FrequencyValue& frequency) {
  // The casts yield null for a geometry of another class, and buildRegionTable picks its second
  // layer by that. Any type not listed is treated as a region geometry.
  switch (geometry.getGeometryType()) {
    case MeshGeom::CoCableGeometry:
    case MeshGeom::MicrostripGeometry:
    case MeshGeom::StriplineGeometry:
      buildRegionTable(geometry, dynamic_cast<const Stripline*>(&geometry),
                       dynamic_cast<const Microstrip*>(&geometry), table, kinds, frequency);
      return;
    default:
      buildCustomRegionTable(geometry, table, kinds, frequency);
  }
}

void SolverInput::fillMeshGeom(MeshGeom* geom, SolverOutputData& output, bool keep_mesh,
                               bool field_output_disabled) {
  // Must run after the solver has filled the output's mesh arrays and before finishOutput, which
  // empties those arrays when field output is disabled; the kept mesh would be lost otherwise.
  PELZO_HARD_ASSERT(geom);
  MeshGeom& snapshot = output.geometry;
  // The conductor count and symmetry are copied even without field output; the rest of the
  // description is copied only with it.
  snapshot.n = geom->n;
  snapshot.symmetric = geom->symmetric;
  if (!field_output_disabled) {
    snapshot.Ins = geom->Ins;
    snapshot.maxEdge = geom->maxEdge;
    snapshot.pointX = geom->pointX;
    snapshot.pointY = geom->pointY;
    snapshot.planeThickness = geom->planeThickness;
    snapshot.segments = geom->segments;
    snapshot.conductorLabels = geom->conductorLabels;
    snapshot.resultsLengthUnit = geom->resultsLengthUnit;
    snapshot.regions = geom->regions;
  }
  // The conversion of the mesh arrays is skipped when neither the geometry nor the snapshot takes
  // the result.
  if (keep_mesh || !field_output_disabled) {
    QVector<QPointF> points;
    QVector<MeshEdge> edges;
    QVector<MeshTriangle> triangles;
    storeMeshArrays(output.points, output.edges, output.triangles, points, edges, triangles);
    if (keep_mesh) {
      // These are copies, not moves, because the snapshot may still need the same vectors below.
      // QVector shares its data until one side is changed, so the copies cost little.
      geom->edges = edges;
      geom->points = points;
      geom->triangles = triangles;
    }
    if (!field_output_disabled) {
      if (keep_mesh)
        snapshot.edges = std::move(edges);
      snapshot.points = std::move(points);
      snapshot.triangles = std::move(triangles);
    }
  }
  output.complexValues.clear();
  if (!field_output_disabled) {
    // The triangles the last pass marked show with negative subdomain numbers.
    for (const qint32 marked : output.triangleMarks) {
      // Indices outside the snapshot are ignored. Changing a label detaches the snapshot's vector,
      // so the triangles kept in the geometry retain positive labels for the next solve. An index
      // listed twice would flip its label back.
      if (marked >= 0 && marked < snapshot.triangles.size())
        snapshot.triangles[marked].label = -snapshot.triangles[marked].label;
    }
  }
}

void SolverInput::applyRoughnessCorrection(QVector<double>& values, double frequency_hz,
                                           double sigma, double mu_r, double eps_r) const {
  using Complex = std::complex<double>;
  const Complex i(0.0, 1.0);
  const double f = frequency_hz;
  const double mu = mu_r * kMu0;
  // For a conductor of 5.8e7 S/m with mu_r = 1 at 1 GHz this is about 2.1 µm. At 0 Hz the division
  // gives infinity, which makes the ratio of model 0 zero and its factor 1.
  const double delta = std::sqrt(1.0 / (kPi * f * mu * sigma));  // skin depth
  double factor = 1.0;
  switch (roughness_model_) {
    case HammerstadJensen: {
      const double ratio = rough_rms_.valueIn(LengthM) / delta;
      // The arctangent keeps the factor between 1 and 2. A roughness height equal to the skin
      // depth gives 1 + 0.637 · atan(1.4), about 1.61; a height far above it approaches 2.
      factor = 1.0 + (2.0 / kPi) * std::atan(1.4 * ratio * ratio);
      break;
    }
    case SphereScattering: {
      const double tile = rough_tile_side_.valueIn(LengthM);
      const double height = rough_nodule_height_.valueIn(LengthM);
      const double base_radius = rough_nodule_base_.valueIn(LengthM) / 2.0;
      // The nodule is replaced by a sphere of this radius. A height of 8 µm and a base diameter of
      // 2 µm give the cube root of 8 · 1 · 1, so 2 µm.
      const double a = std::cbrt(height * base_radius * base_radius);
      // Wave number in the dielectric, 2π over the wavelength there. At 1 GHz with eps_r = 4 the
      // wavelength is 0.15 m and k about 41.9 per metre.
      const double k = 2.0 * kPi / ((kSpeedOfLight / std::sqrt(eps_r)) / f);
      const double d = k * k * a * delta;
      const Complex w = 1.0 / (1.0 - i);
      const Complex q1 =
          (1.0 - delta / a - i * delta / a) / (1.0 + delta / (2 * a) + i * delta / (2 * a));
      const Complex q2 = (1.0 - (4.0 * i / d) * w) / (1.0 + (2.0 * i / d) * w);
      const Complex c1 = -(2.0 * i / 3.0) * std::pow(k * a, 3);
      const double eta = std::sqrt(mu / (eps_r * kEpsilon0));
      // The loss per area of the smooth surface. It appears above and below the fraction in phi,
      // so phi is a pure ratio to a smooth tile.
      const double p = 2.0 * kPi * f * mu * delta / 4.0;
      // Adds the nodule's loss to the smooth loss of the tile area its base leaves free, then
      // divides by the smooth loss of the whole tile. With a base covering a quarter of the tile,
      // the free area alone contributes 0.75.
      const double phi = (std::abs((3.0 * kPi * eta / (4.0 * k * k)) * (c1 * (q1 + q2)).real()) +
                          (tile * tile - kPi * base_radius * base_radius) * p) /
                         (p * tile * tile);
      // Not a number (at 0 Hz, or without nodules) leaves the smooth values.
      factor = phi > 1.0 ? phi : 1.0;
      break;
    }
    case Snowball: {
      const double g = rough_model2_length_.valueIn(LengthM);
      // This simplifies to skin depth over nodule radius, delta / g.
      const double s = std::sqrt(2.0 / (g * g * mu * sigma) / (2.0 * kPi * f));
      const Complex q = 1.5 * rough_model2_factor_ * (1.0 + i) / ((1.0 + s) + i);
      // Real minus imaginary part of q reduces to 1.5 · ratio / (1 + s + s²/2). With s = 1 and a
      // surface ratio of 2 the factor is 1 + 3 / 2.5 = 2.2; for s near 0 it approaches 1 + 1.5 ·
      // ratio.
      factor = 1.0 + q.real() - q.imag();
      break;
    }
    default:
      return;
  }
  // An infinite factor (a tile of no area) would turn every resistance into infinity.
  if (!std::isfinite(factor))
    PELZO_THROW_RUNTIME_ERROR(
        QCoreApplication::translate("Core::Mesh::SolverInput",
                                    "The roughness settings give no finite correction at %1 Hz.")
            .arg(numberToRoundTripString(f)));
  for (double& value : values) value *= factor;
}

// Comes last in a run, after fillMeshGeom and takeSolverResults. `region_table` must be the table
// the run was solved with, since it is stored in the output.
void SolverInput::finishOutput(SolverOutputData& output, int trace_count,
                               const QVector<double>& region_table) const {
  if (field_output_disabled_) {
    output.triangles.clear();
    output.points.clear();
    output.edges.clear();
    return;
  }
  output.initConductorLists(trace_count);
  // The two lists and the complex values are emptied before one zero is appended to each, so they
  // end with exactly one entry whatever they held before.
  output.listsA[2].clear();
  output.listsA[3].clear();
  output.excitation = region_table;
  output.complexValues.clear();
  output.displayInts[4] = 1;
  output.displayInts[5] = 1;
  output.listsA[2].append(0.0);
  output.listsA[3].append(0.0);
  output.complexValues.append(std::complex<double>(0.0, 0.0));
}

void SolverInput::solveGc(SolverOutputData& output, const FrequencyValue& frequency) {
  PELZO_HARD_ASSERT(gc_geometry_);
  MeshGeom& geometry = *gc_geometry_;
  QVector<double> table;
  QVector<qint32> kinds;
  buildTables(geometry, table, kinds, frequency);
  const double f = hertz(frequency);
  GcSolver solver;
  // The solver starts from the geometry's current mesh and writes the final one into the output.
  // The factor 0.01 turns the tolerance from percent into a fraction, so 1 % is passed as 0.01.
  solver.gcSolveAdaptive(
      metresPerUnit(geometry.resultsLengthUnit), geometry.segments, geometry.points, geometry.edges,
      geometry.triangles, table, kinds, gc_tolerance_ * 0.01, f, output.nodeValues,
      output.triangleValuesA, output.triangleValuesB, output.triangles, output.edges, output.points,
      output.packedFirst, output.packedSecond, gc_iteration_limit_, adaptive_refinement_,
      output.triangleMarks, field_output_disabled_, gc_max_edge_);
  fillMeshGeom(&geometry, output, gc_keep_mesh_, field_output_disabled_);
  output.lengthUnit = output.geometry.resultsLengthUnit;
  output.frequency = f;
  setSweepValues(output, geometry);
  output.takeSolverResults(GcResults, field_output_disabled_);
  finishOutput(output, geometry.n, table);
}

void SolverInput::computeExternalInductance(const FrequencyValue& frequency) {
  const double f = hertz(frequency);
  // The GC geometry's mesh (possibly refined by earlier GC runs) has bare conductors, as the
  // magnetostatic problem wants them; without one the RL geometry is redone that way.
  MeshGeomPtr geometry = gc_geometry_;
  if (!geometry) {
    // The changes below go into a clone, so the RL geometry keeps its own mesh and settings. They
    // have to be set before remesh() for the new mesh to follow them.
    geometry = rl_geometry_->clone();
    geometry->Ins = false;
    geometry->thickPlanes = true;
    geometry->solverKind = 1;
    geometry->planeThickness.value = 0.0;
    geometry->skinDepthFrequency = f;
    geometry->remesh();
  }
  QVector<double> table;
  QVector<qint32> kinds;
  buildTables(*geometry, table, kinds, frequency);
  SolverOutputData scratch;
  LextSolver solver;
  // Runs with the RL limits, not the Lext ones. The mesh and fields land in a scratch record that
  // is dropped at the end; only the inductance matrix survives, and the source geometry is not
  // refined.
  solver.lextSolveAdaptive(
      metresPerUnit(geometry->resultsLengthUnit), geometry->segments, geometry->points,
      geometry->edges, geometry->triangles, table, kinds, rl_tolerance_ * 0.01, f,
      scratch.nodeValues, scratch.triangleValuesA, scratch.triangleValuesB, scratch.extraValues,
      scratch.triangles, scratch.edges, scratch.points, scratch.packedFirst, rl_iteration_limit_,
      adaptive_refinement_, scratch.triangleMarks, field_output_disabled_, rl_max_edge_);
  external_inductance_ = unpackColumnMajor(scratch.packedFirst);
}

void SolverInput::solveRl(SolverOutputData& output, const FrequencyValue& frequency) {
  PELZO_HARD_ASSERT(rl_geometry_);
  MeshGeom& geometry = *rl_geometry_;
  QVector<double> table;
  QVector<qint32> kinds;
  buildTables(geometry, table, kinds, frequency);
  // The RL solver takes this matrix as an input, so it must exist before the run. Once filled it
  // is reused by later calls, whatever their frequency, until it is emptied.
  if (external_inductance_.isEmpty())
    computeExternalInductance(frequency);
  const double f = hertz(frequency);
  RlSolver solver;
  solver.rlSolveAdaptive(metresPerUnit(geometry.resultsLengthUnit), geometry.segments,
                         geometry.points, geometry.edges, geometry.triangles, table, kinds,
                         rl_tolerance_ * 0.01, f, output, rl_iteration_limit_, adaptive_refinement_,
                         rl_max_edge_, field_output_disabled_, external_inductance_);
  if (roughness_enabled_) {
    const PelzoMaterialParameters metal = geometry.conductorMaterial.getParameters(f);
    const PelzoMaterialParameters dielectric = geometry.dielectricMaterial.getParameters(f);
    // Only packedSecond, the resistance, is scaled, and it has to happen before takeSolverResults
    // below takes over the results. The metal and dielectric come from the geometry's general
    // materials, also for a region geometry.
    applyRoughnessCorrection(output.packedSecond, f, metal.conductivity, metal.relativePermeability,
                             dielectric.relativePermittivity);
  }
  fillMeshGeom(&geometry, output, rl_keep_mesh_, field_output_disabled_);
  output.lengthUnit = output.geometry.resultsLengthUnit;
  output.frequency = f;
  // With a GC geometry present its dimensions are reported, so the RL and GC records of one
  // combination carry the same sweep values. solveLext makes the same choice.
  setSweepValues(output, gc_geometry_ ? *gc_geometry_ : geometry);
  output.takeSolverResults(RlResults, field_output_disabled_);
  finishOutput(output, geometry.n, table);
}

SolverOutputData& SolverInput::solveLext(SolverOutputData& output,
                                         const FrequencyValue& frequency) {
  PELZO_HARD_ASSERT(lext_geometry_);
  MeshGeom& geometry = *lext_geometry_;
  // An empty matrix means nothing is cached. The solver, the mesh write-back and the finishing
  // steps all sit inside this branch, so later calls only copy.
  if (lext_output_.matrix.isEmpty()) {
    QVector<double> table;
    QVector<qint32> kinds;
    buildTables(geometry, table, kinds, frequency);
    const double f = hertz(frequency);
    // A fresh record: nothing of the last combination's run (snapshot, lists) stays in it.
    lext_output_ = SolverOutputData();
    LextSolver solver;
    solver.lextSolveAdaptive(
        metresPerUnit(geometry.resultsLengthUnit), geometry.segments, geometry.points,
        geometry.edges, geometry.triangles, table, kinds, lext_tolerance_ * 0.01, f,
        lext_output_.nodeValues, lext_output_.triangleValuesA, lext_output_.triangleValuesB,
        lext_output_.extraValues, lext_output_.triangles, lext_output_.edges, lext_output_.points,
        lext_output_.packedFirst, lext_iteration_limit_, adaptive_refinement_,
        lext_output_.triangleMarks, field_output_disabled_, lext_max_edge_);
    fillMeshGeom(&geometry, lext_output_, lext_keep_mesh_, field_output_disabled_);
    lext_output_.lengthUnit = lext_output_.geometry.resultsLengthUnit;
    lext_output_.frequency = f;
    lext_output_.takeSolverResults(LextResults, field_output_disabled_);
    finishOutput(lext_output_, geometry.n, table);
  }
  output = lext_output_;
  // Has to follow the assignment, which replaces the whole record and would overwrite sweep values
  // set earlier.
  setSweepValues(output, gc_geometry_ ? *gc_geometry_ : geometry);
  return output;
}

}  // namespace Mesh
}  // namespace Core
