/*
 * Fills a result record with synthetic curves and points, drawing a new tag for each one so that a
 * value shows where it was put.
 */
#include "testing/usb_cable/usb_cable_results.h"

namespace orim_test {

namespace {

// The small step keeps a curve near its tag: tag 3 gives 3.000, 3.001, 3.002. The next tag is
// reached only after 1000 points.
QVector<double> curve(int points, double tag) {
  QVector<double> values(points);
  for (int i = 0; i < points; ++i) values[i] = tag + 0.001 * i;
  return values;
}

}  // namespace

Core::UsbCableResult filledUsbCableResult(int points) {
  Core::UsbCableResult r;
  for (int key : {0, 1}) {
    // One key draws 60 tags, so key 0 uses 1 to 60 and key 1 uses 101 to 160. More than 100 draws
    // per key would make them overlap.
    double tag = 100.0 * key;
    auto c = [&] { return curve(points, tag += 1.0); };
    auto p = [&] {
      tag += 1.0;
      return QPointF(tag, -tag);
    };
    // C++ leaves the evaluation order of arguments open, so which of the two curves gets the lower
    // tag is not fixed.
    r.setIl(key, c(), c());
    r.setIlLimit(key, c(), c());
    r.setIlFit(key, c(), c());
    r.setIlFitAtNyquist(key, p());
    r.setIlFitAt2G5(key, p());
    r.setIlFitAt10G(key, p());
    r.setImrLimit(key, c(), c());
    r.setImrValue(key, p());
    r.setImrPassValue(key, p());
    r.setIrlLimit(key, c(), c());
    r.setIrlValue(key, p());
    r.setIrlPassValue(key, p());
    r.setConversionLimit(key, c(), c());
    r.setConversion(key, c(), c(), c(), c());
    r.setConversionWorst(key, p());
    r.setUsb2IlLimit(key, c(), c());
    r.setUsb2Il(key, c(), c(), c());
    r.setUsb2IlAt50M(key, p());
    r.setUsb2IlAt100M(key, p());
    r.setUsb2IlAt200M(key, p());
    r.setUsb2IlAt400M(key, p());
    r.setIfext(key, p());
    r.setInext(key, p());
    r.setIddxt(key, p());
    r.setNext(key, c(), c(), c());
    r.setNextLimit(key, c(), c());
    r.setDdNext(key, c(), c(), c(), c(), c());
    r.setDdNextLimit(key, c(), c());
    r.setFext(key, c(), c(), c());
    r.setFextLimit(key, c(), c());
    r.setDdFext(key, c(), c(), c(), c(), c());
    r.setDdFextLimit(key, c(), c());
  }
  return r;
}

}  // namespace orim_test
