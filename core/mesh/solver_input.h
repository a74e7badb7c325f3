#pragma once
// The driver of the field solvers over a frequency sweep and a sweep of up to three geometry
// dimensions. It holds one geometry per solver (GC: capacitance and conductance, Lext: external
// inductance, RL: resistance and inductance with skin effect), the solvers' settings, the
// frequency sweep, the conductor-roughness settings and the geometry sweep combinations, and
// runs the enabled solvers for one (combination, frequency) index at a time into an output
// record, with progress and an estimate of the remaining time.
//
// A drive: set the geometries (each solver its own copy, MeshGeom::clone) and the fields;
// solveFreqInit(true); solveSweepStep(i, fresh record) for i = 0 … frequencyCount() ×
// sweep_combinations_.size() − 1 in ascending order; reportCompletion(). Index i solves
// combination i / frequencyCount() at frequency point i % frequencyCount(). Whatever does not
// depend on frequency (the Lext result, the external-inductance matrix of the RL solver, the
// initial mesh) is computed once per combination, and with the keep-mesh flags every solve starts
// from the refined mesh of the previous frequency.
//
// Solver kinds are numbered GC 0, Lext 1, RL 2. Failures of solveFreqInit are reported and
// thrown as ERuntimeError; the record keeps what was done before.

#include "core/mesh/meshgeom.h"
#include "core/mesh/solver_output.h"
#include "core/records/data_stream_encodable.h"
#include "core/records/frequency_sweeper.h"
#include "libraries/support/units.h"

#include <QVector>

namespace Core {
namespace Mesh {

class Stripline;
class Microstrip;

// One geometry sweep combination of the solver input: trace space, dielectric size, conductor
// size, in this order (the order of the binary form).
using SolverSweepRow = QVector<LengthValue>;

class SolverInput : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 4;
  // Roughness models of applyRoughnessCorrection.
  enum RoughnessModel : qint32 { HammerstadJensen = 0, SphereScattering = 1, Snowball = 2 };

  SolverInput() = default;
  SolverInput(const SolverInput&) = default;
  SolverInput& operator=(const SolverInput&) = default;
  ~SolverInput() override;

  // Version 4. The working state (totals, counters, caches) is not part of it.
  SafeDataStream& encode(SafeDataStream& stream) const override;
  // Versions 1 to 4; fields a version lacks keep their values. A geometry type outside 0 to 5, a
  // combination row of fewer than three entries or an impossible count mark the stream
  // ReadCorruptData; what was read before stays.
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  // Checks that a solver with a geometry is asked for, rebuilds the combinations from the first
  // present geometry when `build_sweep` is set, normalises the solver settings, writes solver
  // kind and edge length into the geometries, meshes the geometries that hold no triangles for
  // the frequency one index past the sweep's end, and resets the totals and caches.
  void solveFreqInit(bool build_sweep);
  // One (combination, frequency) index into `output` (a fresh record).
  void solveSweepStep(int index, SolverOutputFrequency& output);
  // Every index of the drive after solveFreqInit, into `outputs` (one record per index): the
  // records, the kept meshes and the progress of solveSweepStep for each index in ascending
  // order, computed on up to sweepThreadCount() threads with the same bytes for any count.
  void solveSweep(QVector<SolverOutputFrequency>& outputs);
  // The threads solveSweep uses: OpenMP's count, bounded by what the address-space limit leaves
  // for workers that each hold a solver's records and factors of the current meshes.
  int sweepThreadCount() const;
  // The closing log lines with the solvers' total times (of the last combination).
  void reportCompletion();
  // Solver kind, insulator and plane flags and the edge length into the three geometries.
  void applyMaxEdge();
  void setSweepCombinations(const QVector<SolverSweepRow>& rows) { sweep_combinations_ = rows; }
  // The combinations of `geometry`'s three dimension sweeps, trace space outermost; those the
  // geometry refuses (checkSweepingParameters) go to `rejected`. A sweep that is on with a step
  // that is not positive and finite, or more combinations than can be stored, is refused with
  // an ERuntimeError before any row is built.
  QVector<SolverSweepRow> collectSweepCombinations(MeshGeom& geometry,
                                                   QVector<SolverSweepRow>& rejected) const;

  // One GC run on the GC geometry at `frequency`.
  void solveGc(SolverOutputData& output, const FrequencyValue& frequency);
  // One RL run on the RL geometry, computing the external inductance first when it is not held.
  void solveRl(SolverOutputData& output, const FrequencyValue& frequency);
  // The Lext result of the current combination (computed at its first call after solveFreqInit)
  // copied into `output`.
  SolverOutputData& solveLext(SolverOutputData& output, const FrequencyValue& frequency);

  // Region table (6 doubles per subdomain: number, Dk, loss tangent, μ′, σ, tag) and segment
  // kinds of a stripline, microstrip or coaxial geometry: 299 rows, 1 air, 2 to 99 the plane
  // material (tag 0), 100 the dielectric, 101 the stripline's core or the microstrip's surface
  // material (else the dielectric), 102 to 199 the dielectric, 200 to 299 the conductor material
  // with tags 1 to 100. Tag −1 is no conductor.
  static void buildRegionTable(const MeshGeom& geometry, const Stripline* stripline,
                               const Microstrip* microstrip, QVector<double>& table,
                               QVector<qint32>& kinds, const FrequencyValue& frequency);
  // The same for a region geometry: one row per prepared region (the list the segment labels
  // count in), tag 0 for ground, the conductor id for a conductor, −1 otherwise.
  static void buildCustomRegionTable(const MeshGeom& geometry, QVector<double>& table,
                                     QVector<qint32>& kinds, const FrequencyValue& frequency);
  // The solver's final mesh (the output's arrays) into the output's geometry snapshot (unless
  // field output is disabled) and, with `keep_mesh`, back into `geom`. A null `geom` fails a
  // hard assertion.
  static void fillMeshGeom(MeshGeom* geom, SolverOutputData& output, bool keep_mesh,
                           bool field_output_disabled);
  // Multiplies every value by the roughness factor of roughness_model_ at `frequency_hz` for a
  // conductor of conductivity `sigma` and relative permeability `mu_r` next to a dielectric of
  // relative permittivity `eps_r`. A model code other than 0, 1, 2 changes nothing. A factor that
  // is not finite (model 1 with a tile side of 0) is refused with an ERuntimeError.
  void applyRoughnessCorrection(QVector<double>& values, double frequency_hz, double sigma,
                                double mu_r, double eps_r) const;

  // The frequency sweep of the fields below, and its number of points.
  FrequencySweeper frequencySweeper() const;
  int frequencyCount() const { return frequencySweeper().getNumPoints(); }

  // Geometries (empty: that solver has none).
  MeshGeomPtr gc_geometry_;
  MeshGeomPtr lext_geometry_;
  MeshGeomPtr rl_geometry_;
  // Passes of the adaptive loops, tolerances in percent, edge lengths in the geometry's unit.
  qint32 gc_iteration_limit_ = 0;
  double gc_tolerance_ = 0.0;
  double gc_max_edge_ = 0.0;
  qint32 lext_iteration_limit_ = 0;
  double lext_tolerance_ = 0.0;
  double lext_max_edge_ = 0.0;
  // Also the settings of the Lext run inside the RL step.
  qint32 rl_iteration_limit_ = 0;
  double rl_tolerance_ = 0.0;
  double rl_max_edge_ = 0.0;
  // Off: solveFreqInit replaces the settings above by 10 passes, 1 % and adaptive refinement.
  bool custom_mesh_settings_ = false;
  bool adaptive_refinement_ = false;
  bool reserved_flag_1_ = false;  // stored only
  bool gc_enabled_ = false;
  bool lext_enabled_ = false;
  bool rl_enabled_ = false;
  double freq_start_ = 0.0;  // in freq_unit_
  double freq_stop_ = 0.0;
  double freq_step_ = 0.0;
  qint32 freq_points_per_decade_ = 0;
  qint32 freq_unit_ = FrequencyMHz;
  qint32 freq_sweep_type_ = 0;  // 0 linear, any other value logarithmic
  // Write each solver's final mesh back into its geometry.
  bool gc_keep_mesh_ = true;
  bool lext_keep_mesh_ = true;
  bool rl_keep_mesh_ = true;
  bool reserved_flag_2_ = false;  // stored only
  // The outputs carry no field values, mesh arrays or geometry snapshot contents.
  bool field_output_disabled_ = false;
  bool roughness_enabled_ = false;
  qint32 roughness_model_ = HammerstadJensen;
  LengthValue rough_rms_;             // model 0: roughness height
  LengthValue rough_tile_side_;       // model 1: side of the square tile
  LengthValue rough_nodule_height_;   // model 1
  LengthValue rough_nodule_base_;     // model 1: base diameter
  LengthValue rough_model2_length_;   // model 2: nodule radius
  double rough_model2_factor_ = 0.0;  // model 2: surface ratio

  // Working state of a drive.
  qint64 gc_total_ms_ = 0;  // since the last solveFreqInit
  qint64 rl_total_ms_ = 0;
  qint64 lext_total_ms_ = 0;
  qint64 progress_count_ = 0;            // solver runs since index 0
  qint32 solver_count_ = 0;              // enabled solvers, at least 1
  qint64 total_steps_ = 0;               // points × combinations × solver_count_
  QVector<double> external_inductance_;  // N × N row-major, henry per metre
  SolverOutputData lext_output_;

  QVector<SolverSweepRow> sweep_combinations_;

 private:
  // Region table and segment kinds of a geometry by its type.
  static void buildTables(const MeshGeom& geometry, QVector<double>& table, QVector<qint32>& kinds,
                          const FrequencyValue& frequency);
  // The end of every run: without field output the mesh arrays go, otherwise the conductor
  // lists, the region table and the display defaults are set.
  void finishOutput(SolverOutputData& output, int trace_count,
                    const QVector<double>& region_table) const;
  void computeExternalInductance(const FrequencyValue& frequency);
  // Progress and estimated time after a run at frequency point `point` of the combination.
  void publishProgress(int point) const;
  // The points after the first of the combination starting at index `first`.
  void solveCombinationInParallel(int first, int threads, QVector<SolverOutputFrequency>& outputs);
};

}  // namespace Mesh
}  // namespace Core
