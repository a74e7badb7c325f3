#pragma once
// FFTW's planner keeps global state and is not thread-safe; plan execution is.
// Every plan of the program (real or complex, any length) is made and
// destroyed while holding this one lock.

#include <mutex>

std::mutex& fftwPlannerMutex();
