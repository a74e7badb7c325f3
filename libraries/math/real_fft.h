#pragma once
// Real one-dimensional FFTs with plans cached per length; safe to call from
// several threads at once.

#include <complex>
#include <cstdint>

// Forward transform of n real samples into n/2+1 values, unscaled. False when
// the length cannot be planned or memory runs out.
bool realFftForward(const double* in, std::complex<double>* out, std::uint64_t n);

// Backward transform of n/2+1 values into n real samples, scaled by 1/n.
bool realFftBackward(const std::complex<double>* in, double* out, std::uint64_t n);

// The two transforms of one length n on buffers allocated once, for loops that
// transform many sequences of that length: the same plans and the same values
// as the functions above, without their buffers and copies per call. The
// caller fills samples() or spectrum() and reads the other. One workspace per
// thread; the plans are shared.
class RealFftWorkspace {
 public:
  // Throws std::bad_alloc when the buffers cannot be allocated, and
  // std::length_error when the length cannot be planned.
  explicit RealFftWorkspace(std::uint64_t n);
  ~RealFftWorkspace();
  RealFftWorkspace(const RealFftWorkspace&) = delete;
  RealFftWorkspace& operator=(const RealFftWorkspace&) = delete;

  std::uint64_t size() const { return n_; }
  double* samples() { return samples_; }                  // n values
  std::complex<double>* spectrum() { return spectrum_; }  // n/2 + 1 values

  // samples() to spectrum(), unscaled; samples() is kept.
  void forward();
  // spectrum() to samples(), scaled by 1/n; spectrum() is overwritten.
  void backward();

 private:
  std::uint64_t n_;
  void* forward_plan_;
  void* backward_plan_;
  double* samples_;
  std::complex<double>* spectrum_;
};
