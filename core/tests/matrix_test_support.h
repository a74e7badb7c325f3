#pragma once
// Synthetic parameter matrices and message capture for the matrix-operation
// tests.

#include "libraries/sparameters/parameter_matrix.h"
#include "testing/log_capture.h"
#include "testing/synthetic_networks.h"

#include <complex>
#include <exception>
#include <string>
#include <vector>

using Complex = std::complex<double>;

using orim_test::linearFreqs;
using orim_test::makeMatrix;
using orim_test::MessageLog;

// what() of the outermost exception, then of each nested one, joined by " | ".
inline std::string nestedMessages(const std::exception& error) {
  std::string text = error.what();
  try {
    std::rethrow_if_nested(error);
  } catch (const std::exception& inner) {
    text += " | " + nestedMessages(inner);
  } catch (...) {
    text += " | unknown";
  }
  return text;
}

template <typename F>
std::string errorText(F&& action) {
  try {
    action();
  } catch (const std::exception& error) {
    return nestedMessages(error);
  }
  return "no error";
}
