#include "core/material_characterization/eul_fext_xsectional.h"

#include "core/material_characterization/eul_fext.h"
#include "core/material_characterization/imlc_deck_p.h"

namespace Core {

namespace {

constexpr double kEulDeckTruncationHz = 20e9;

QString fillDeck(const EulFextSettings& settings, const EulFextResult& result, bool eul_structure,
                 double roughness_level) {
  const LengthValue& long_width =
      eul_structure ? settings.eulTraceLongWidth_ : settings.thruTraceLongWidth_;
  const LengthValue& short_width =
      eul_structure ? settings.eulTraceShortWidth_ : settings.thruTraceShortWidth_;
  ImlcDeckValues v;
  v.wl = long_width.valueIn(LengthMil);
  v.e = (v.wl - short_width.valueIn(LengthMil)) / 2.0;
  if (eul_structure)
    v.s = settings.eulTraceSpacing_.valueIn(LengthMil);
  else  // a single-ended THRU: the second trace so far away that the line is modelled alone
    v.s = settings.thruIsDifferential_ ? settings.thruTraceSpacing_.valueIn(LengthMil) : 10000.0;
  v.t = settings.traceThickness_.valueIn(LengthMil);
  v.h2 = settings.coreHeight_.valueIn(LengthMil);
  v.h1 = settings.prepregHeight_.valueIn(LengthMil) - v.t;
  v.length = (eul_structure ? settings.eulLength_ : settings.thruDutLength_).valueIn(LengthMil);
  v.sigma = settings.copperConductivity_;
  v.dk_core = result.dkCoreAt1GHz_;
  v.dk_prepreg = result.dkPrepregAt1GHz_;
  v.df = result.dfAt1GHz_;
  v.sphere_count = roughnessLevelToSphereCount(roughness_level);
  v.truncation_hz = kEulDeckTruncationHz;
  return fillImlcDeck(ImlcDeckTemplate::EulFext, v);
}

}  // namespace

QString fillEulFextImlcDeck(const EulFextSettings& settings, const EulFextResult& result,
                            double roughness_level) {
  return fillDeck(settings, result, false, roughness_level);
}

QString fillEulFextImlcDeckForDk(const EulFextSettings& settings, const EulFextResult& result,
                                 bool eul_structure) {
  return fillDeck(settings, result, eul_structure, kSmoothRoughnessLevel);
}

}  // namespace Core
