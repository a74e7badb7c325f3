#pragma once
// Shared frame of the plain-function algorithm interface over
// PelzoParameterMatrix pointers (conversions, cascading, de-embedding,
// passivity and quality figures).
//
// Every function: checks its matrix arguments for null (failure path of
// pelzoArgumentFailure), runs its work in a try block closed by
// PELZO_CATCH_STD, works on copies (unless it says it works in place), and
// returns new heap matrices owned by the caller (deleteParameterMatrix).
// Matrices it writes are in FormatReIm afterwards. Reports carry the
// function's name and the source kPelzoAlgoSource.

#include "libraries/math/pelzo_error_mode.h"
#include "libraries/math/pelzo_math.h"
#include "libraries/sparameters/matrix_blocks.h"
#include "libraries/sparameters/parameter_matrix.h"

#include <memory>
#include <vector>

extern const char kPelzoAlgoSource[];  // "libraries/sparameters/pelzo_sparameters_algo"

using PelzoParameterMatrixPtr = std::unique_ptr<PelzoParameterMatrix, PelzoParameterMatrixDeleter>;

// --- complex n x n blocks, row-major -------------------------------------------
// A 2n-port at one point splits into blocks 11 (rows and columns 0..n-1), 12,
// 21 and 22 (matrix_blocks.h); ports 1..n are side 1, n+1..2n side 2.

// C = A*B.
ComplexBlock complexBlockProduct(int n, const ComplexBlock& A, const ComplexBlock& B);
// out = alpha*A + beta*B (real weights).
void complexBlockCombination(int n, const ComplexBlock& A, const ComplexBlock& B, double alpha,
                             double beta, ComplexBlock& out);
// out = A^-1 by LU (ZGETRF, ZGETRI) without a report: a singular block gives
// NaN entries, so the failure shows as non-finite values in the result.
void complexBlockInverse(int n, const ComplexBlock& in, ComplexBlock& out);
// The identity of order N/2.
void identityBlock(int N, ComplexBlock& out);

// The algorithms of the interface.
#include "libraries/sparameters/cascading.h"
#include "libraries/sparameters/passivity.h"
#include "libraries/sparameters/quality_percentages.h"
