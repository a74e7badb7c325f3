#pragma once
// What the stand-in for IMLCRun reads from an IMAP3D deck: the three dielectric layers, the
// conductivity, the two traces' corners, the roughness model's sphere count, the sweep and
// the line length. Lengths in mil, frequencies in hertz.

#include <QByteArray>
#include <QString>

namespace fake_imlcrun {

struct Layer {
  double height = 0.0;
  double dk = 0.0;
  double df = 0.0;
};

// Corners 1 and 2 are the bottom edge, 3 and 4 the top edge.
struct Trace {
  double x[4] = {0, 0, 0, 0};
  double z[4] = {0, 0, 0, 0};
};

struct Deck {
  Layer above;   // ILA1, the prepreg over the traces
  Layer pocket;  // ILDM1, around the traces
  Layer core;    // ILB1, under the traces
  double sigma = 0.0;
  Trace pos;
  Trace neg;
  double numsph = 0.0;
  double end_hz = 0.0;
  int points = 0;
  double length_mil = 0.0;

  double stackHeight() const { return above.height + pocket.height + core.height; }
  // Gap between the bottom edges of the two traces.
  double gap() const { return neg.x[0] - pos.x[1]; }
  // Mean of the wide and the narrow width of the first trace.
  double meanWidth() const { return 0.5 * ((pos.x[1] - pos.x[0]) + (pos.x[2] - pos.x[3])); }
};

// A deck for tests and benchmarks: the default EUL FEXT stack-up (widths 10 and 8 mil, gap 10 mil,
// thickness 2 mil, core 4 mil, prepreg 8 mil, 10 in), Dk 3.8 (core) and 4.2 (prepreg),
// Df 0.01, 4.7e7 S/m, `points` points up to 20 GHz.
QByteArray sampleDeck(int points = 401, double gap_mil = 10.0, double numsph = 0.059);

// Reads the deck text; "" on success, else what is missing or malformed.
QString parseDeck(const QByteArray& text, Deck& deck);

}  // namespace fake_imlcrun
