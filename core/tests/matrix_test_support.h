#pragma once
// Synthetic parameter matrices and message capture for the matrix-operation
// tests.

#include "libraries/sparameters/parameter_matrix.h"
#include "libraries/support/log.h"

#include <QObject>
#include <QStringList>

#include <complex>
#include <exception>
#include <functional>
#include <string>
#include <vector>

using Complex = std::complex<double>;

// An n-port S-matrix in hertz whose element (r, c) at frequency f is value(r, c, f).
inline PelzoParameterMatrix makeMatrix(int n, const std::vector<double>& freqs_hz,
                                       const std::function<Complex(int, int, double)>& value) {
  PelzoParameterMatrix matrix;
  matrix.setNumPorts(n);
  std::vector<double> re, im;
  for (const double f : freqs_hz)
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) {
        const Complex v = value(r, c, f);
        re.push_back(v.real());
        im.push_back(v.imag());
      }
  matrix.setFreq(freqs_hz, 0);
  matrix.setReIm(re, im);
  return matrix;
}

// count points start, start + step, ...
inline std::vector<double> linearFreqs(double start, double step, int count) {
  std::vector<double> f;
  for (int i = 0; i < count; ++i) f.push_back(start + i * step);
  return f;
}

// The user-visible messages emitted while it lives.
struct MessageLog {
  QStringList lines;
  QMetaObject::Connection connection;
  MessageLog() {
    connection = QObject::connect(&MessageOutputRegisterer::instance(),
                                  &MessageOutputRegisterer::messageReceived,
                                  [this](MessageLevel::Type, QString text) { lines << text; });
  }
  ~MessageLog() { QObject::disconnect(connection); }
};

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
