/*
 * Builds the four networks from two lines of equal loss, so that total and thru contain the very
 * same half and the device inside total is known exactly.
 */
#include "testing/fixture_example_networks.h"

#include "testing/synthetic_networks.h"

namespace orim_test {

FixtureExample makeFixtureExample(const std::vector<double>& freqs_hz, double loss_sqrt,
                                  double loss_linear, bool shunt_capacitor) {
  LineSpec line;
  line.loss_sqrt = loss_sqrt;
  line.loss_linear = loss_linear;
  LineSpec half = line;
  half.impedance = 55.0;
  half.delay_s = 150e-12;
  LineSpec device = line;
  device.impedance = 45.0;
  device.delay_s = 300e-12;
  FixtureExample example;
  example.half = makeLine(half, freqs_hz);
  example.device = makeLine(device, freqs_hz);
  // The capacitor sits behind the device line only, and is added before total is built so that
  // total includes it.
  if (shunt_capacitor)
    example.device = cascade(example.device, makeShuntCapacitor(0.1e-12, 50.0, freqs_hz));
  example.total = cascade(cascade(example.half, example.device), reversed(example.half));
  example.thru = makeTwoXThru(example.half);
  return example;
}

}  // namespace orim_test
