#pragma once
// Sequential MUMPS (symmetric LDLᵀ, SYM = 2) behind the phases of the sparse symmetric solver
// layer, so the benchmark can time both candidates on the same matrices. Built only where
// libmumps-seq-dev is installed by hand; the program itself uses the layer.

#include <complex>
#include <cstdint>
#include <memory>

class MumpsCandidate {
 public:
  explicit MumpsCandidate(bool complex);
  ~MumpsCandidate();
  MumpsCandidate(const MumpsCandidate&) = delete;
  MumpsCandidate& operator=(const MumpsCandidate&) = delete;

  void setThreadCount(int threads);
  int define(int n, const int* rowStart, const int* columns);
  int analyse(const double* values);
  int analyse(const std::complex<double>* values);
  int factor(const double* values);
  int factor(const std::complex<double>* values);
  int solve(int count, const double* rhs, double* x);
  int solve(int count, const std::complex<double>* rhs, std::complex<double>* x);
  std::int64_t factorBytes() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};
