#pragma once
// The four n x n blocks of a 2n-port at one point, row-major: 11 (rows and
// columns 0..n-1), 12, 21 and 22.

#include <complex>
#include <vector>

using ComplexBlock = std::vector<std::complex<double>>;

// Splits the N x N row-major matrix of one point into its four N/2 blocks, and
// joins them again.
void splitBlocks(int N, const std::complex<double>* matrix, ComplexBlock& b11, ComplexBlock& b12,
                 ComplexBlock& b21, ComplexBlock& b22);
void joinBlocks(int N, const ComplexBlock& b11, const ComplexBlock& b12, const ComplexBlock& b21,
                const ComplexBlock& b22, std::complex<double>* matrix);
