#pragma once
// The port transform between single-ended and mixed-mode parameters.

#include <vector>

// The real N x N transform Mt for k differential pairs on adjacent ports and m
// further single-ended ports (2k + m = N), row-major: all differential modes,
// then all common modes, then the single-ended ports. More pairs or ports
// than N fail with a range error.
void buildMixedModeTransform(int k, int m, int N, std::vector<double>& transform);
