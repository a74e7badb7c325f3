#pragma once
// Touchstone writer: the 1.x layout (comment, port definition comments, option
// line, network data) with numbers that read back bit-identical.

#include "libraries/sparameters/parameter_matrix.h"

#include <QByteArray>

#include <functional>

// The whole file text of a valid matrix. Values are written as stored, in the
// matrix's own data format and frequency unit.
QByteArray writeTouchstone(const PelzoParameterMatrix& matrix);

// The same text handed to `sink` in consecutive pieces, without ever holding all of it: a save
// writes the pieces to its file as they come. The sink may be called on another thread than
// the caller's, never on two at once; an exception it throws leaves through this function.
using TouchstoneSink = std::function<void(const char* data, size_t size)>;
void writeTouchstone(const PelzoParameterMatrix& matrix, const TouchstoneSink& sink);

// Adds `text` to the matrix's comment as one more comment line, "! " and the text with its line
// breaks made blanks, after the lines it holds: words that go with the values (a warning on
// their band) then travel with them into every file they are written to, which every reader
// skips.
void appendTouchstoneCommentLine(PelzoParameterMatrix& matrix, const std::string& text);

// "# GHz S RI R 50" and its line feed.
QByteArray writeTouchstoneOptionLine(const PelzoParameterMatrix& matrix);

// Writes `value` at `out` in the shortest of 15, 16 or 17 significant digits
// that reads back to the same double, in printf's %g style and the C locale.
// Needs room for 32 characters; returns the end of the text.
char* writeRoundTripNumber(char* out, double value);
