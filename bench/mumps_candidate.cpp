/*
 * Solves sparse symmetric systems, real or complex, with the MUMPS direct solver. The calls go in
 * the order define, factor, solve, with values of the type chosen at construction. The MUMPS
 * structure holds bare pointers into the vectors of State, so those must stay in place while jobs
 * use them. Analysis runs once per structure, and later factorisations with new values reuse it.
 */
#include "bench/mumps_candidate.h"

#include <dmumps_c.h>
#include <zmumps_c.h>

#include <omp.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kJobInit = -1;
constexpr int kJobEnd = -2;
constexpr int kJobAnalyse = 1;
constexpr int kJobFactor = 2;
constexpr int kJobSolve = 3;
constexpr int kUseCommWorld = -987654;

template <typename Struct>
void silence(Struct& id) {
  id.icntl[0] = -1;  // error messages
  id.icntl[1] = -1;  // diagnostics
  id.icntl[2] = -1;  // global information
  id.icntl[3] = 0;   // print level
}

}  // namespace

struct MumpsCandidate::State {
  bool complex = false;
  int threads = 1;
  DMUMPS_STRUC_C d{};
  ZMUMPS_STRUC_C z{};
  std::vector<MUMPS_INT> irn, jcn;
  std::vector<double> real_values;
  std::vector<std::complex<double>> complex_values;
  bool analysed = false;
  bool factored = false;

  // Applies this solver's thread count for the one call and then restores the caller's OpenMP
  // setting. Returns INFOG(1): zero for success, negative for errors, positive for warnings.
  template <typename Struct, typename Call>
  int run(Struct& id, Call call, int job) {
    const int saved = omp_get_max_threads();
    omp_set_num_threads(threads);
    id.job = job;
    call(&id);
    omp_set_num_threads(saved);
    return id.infog[0];
  }
  int job(int j) { return complex ? run(z, zmumps_c, j) : run(d, dmumps_c, j); }
};

MumpsCandidate::MumpsCandidate(bool complex) : state_(new State) {
  state_->complex = complex;
  auto init = [](auto& id, auto call) {
    id.job = kJobInit;
    id.par = 1;
    // General symmetric: each off-diagonal pair is given once, since MUMPS would add (i, j) and
    // (j, i) together.
    id.sym = 2;
    id.comm_fortran = kUseCommWorld;
    call(&id);
    // Comes after the init job, which fills ICNTL with defaults and would overwrite these
    // settings.
    silence(id);
  };
  if (complex)
    init(state_->z, zmumps_c);
  else
    init(state_->d, dmumps_c);
}

MumpsCandidate::~MumpsCandidate() {
  state_->job(kJobEnd);
}

void MumpsCandidate::setThreadCount(int threads) {
  state_->threads = std::max(1, threads);
}

int MumpsCandidate::define(int n, const int* rowStart, const int* columns) {
  State& s = *state_;
  s.irn.clear();
  s.jcn.clear();
  // Row starts and columns count from one. For n = 2, starts {1, 3, 4} and columns {1, 2, 2} give
  // the entries (1, 1), (1, 2) and (2, 2).
  for (int r = 0; r < n; ++r)
    for (int e = rowStart[r] - 1; e < rowStart[r + 1] - 1; ++e) {
      s.irn.push_back(r + 1);
      s.jcn.push_back(columns[e]);
    }
  auto set = [&](auto& id) {
    id.n = n;
    id.nnz = static_cast<MUMPS_INT8>(s.irn.size());
    id.irn = s.irn.data();
    id.jcn = s.jcn.data();
  };
  s.complex ? set(s.z) : set(s.d);
  s.analysed = s.factored = false;
  return 0;
}

int MumpsCandidate::analyse(const double* values) {
  State& s = *state_;
  s.real_values.assign(values, values + s.irn.size());
  // Set on every call, as assign may have moved the buffer.
  s.d.a = s.real_values.data();
  if (s.analysed)
    return 0;
  s.analysed = true;
  return s.job(kJobAnalyse);
}

int MumpsCandidate::analyse(const std::complex<double>* values) {
  State& s = *state_;
  s.complex_values.assign(values, values + s.irn.size());
  s.z.a = reinterpret_cast<ZMUMPS_COMPLEX*>(s.complex_values.data());
  if (s.analysed)
    return 0;
  s.analysed = true;
  return s.job(kJobAnalyse);
}

int MumpsCandidate::factor(const double* values) {
  const int status = analyse(values);
  return status != 0 ? status : state_->job(kJobFactor);
}

int MumpsCandidate::factor(const std::complex<double>* values) {
  const int status = analyse(values);
  return status != 0 ? status : state_->job(kJobFactor);
}

int MumpsCandidate::solve(int count, const double* rhs, double* x) {
  State& s = *state_;
  // MUMPS overwrites the right-hand sides with the solution, so they are copied to x, which needs
  // room for count * n values.
  std::memcpy(x, rhs, sizeof(double) * static_cast<std::size_t>(count) * s.d.n);
  s.d.rhs = x;
  s.d.nrhs = count;
  s.d.lrhs = s.d.n;
  return s.job(kJobSolve);
}

int MumpsCandidate::solve(int count, const std::complex<double>* rhs, std::complex<double>* x) {
  State& s = *state_;
  std::copy(rhs, rhs + static_cast<std::size_t>(count) * s.z.n, x);
  s.z.rhs = reinterpret_cast<ZMUMPS_COMPLEX*>(x);
  s.z.nrhs = count;
  s.z.lrhs = s.z.n;
  return s.job(kJobSolve);
}

std::int64_t MumpsCandidate::factorBytes() const {
  // INFOG(9) entries (negative: millions) of factor values and INFOG(10) integers.
  auto entries = [](MUMPS_INT v) { return v < 0 ? -std::int64_t(v) * 1000000 : std::int64_t(v); };
  const State& s = *state_;
  if (s.complex)
    return entries(s.z.infog[8]) * 16 + entries(s.z.infog[9]) * 4;
  // INFOG counts from one, hence index 8 for INFOG(9). A value of -3 there means 3,000,000
  // entries, or 24 MB of doubles.
  return entries(s.d.infog[8]) * 8 + entries(s.d.infog[9]) * 4;
}
