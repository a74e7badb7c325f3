#pragma once
// FFTW's planner keeps global state and is not thread-safe; plan execution is.
// Every plan of the program (real or complex, any length) is made and
// destroyed while holding this one lock.

#include <fftw3.h>

#include <algorithm>
#include <cstdint>
#include <mutex>

std::mutex& fftwPlannerMutex();

// An array from fftw_malloc (the alignment plans are made for), freed on scope
// exit; data is null when the allocation failed.
template <typename T>
struct FftwBuffer {
  explicit FftwBuffer(std::uint64_t count)
      : data(static_cast<T*>(fftw_malloc(sizeof(T) * std::max<std::uint64_t>(count, 1)))) {}
  ~FftwBuffer() { fftw_free(data); }
  FftwBuffer(const FftwBuffer&) = delete;
  FftwBuffer& operator=(const FftwBuffer&) = delete;
  T* data;
};
