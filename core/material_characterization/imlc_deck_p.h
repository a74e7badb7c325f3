#pragma once
// What the three deck fillers share: the two templates (resource text files, byte for byte the
// outside solver's input format) and the replacement of their placeholders.

#include <QString>

namespace Core {

enum class ImlcDeckTemplate { EulFext, MaterialCharacterization };

// The values of one deck, lengths in mil, the conductivity in S/m and frequencies in hertz.
struct ImlcDeckValues {
  double sigma = 0.0;
  double t = 0.0;   // trace and plane thickness
  double h1 = 0.0;  // dielectric above the traces
  double h2 = 0.0;  // dielectric below the traces
  double wl = 0.0;  // wide (bottom) trace width
  double e = 0.0;   // inset of the narrow top edge on each side
  double s = 0.0;   // gap between the traces' bottom edges
  double dk_core = 0.0;
  double dk_prepreg = 0.0;  // EUL decks only: above the traces and around them
  double df = 0.0;
  double sphere_count = 0.0;
  double truncation_hz = 0.0;
  double length = 0.0;
};

QString fillImlcDeck(ImlcDeckTemplate deck, const ImlcDeckValues& values);

}  // namespace Core
