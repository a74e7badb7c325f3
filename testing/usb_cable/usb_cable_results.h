#pragma once
// USB cable result records for tests and benchmarks.

#include "core/usb_cable/usb_cable_result.h"

namespace orim_test {

// A result with every setter called: each curve under keys 0 and 1 with `points` values that
// tell their table and key apart, each point likewise.
Core::UsbCableResult filledUsbCableResult(int points = 5);

}  // namespace orim_test
