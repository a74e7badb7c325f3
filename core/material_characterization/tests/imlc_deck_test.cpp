// The input decks of the outside field solver and their number format.
#include "core/material_characterization/eul_fext.h"
#include "core/material_characterization/eul_fext_xsectional.h"
#include "core/material_characterization/material_characterization.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

using Core::EulFextResult;
using Core::EulFextSettings;

// A file that can't be opened records a failure and yields an empty string, so the caller's
// comparison fails too instead of the test stopping here.
QString goldenDeck(const char* name) {
  QFile file(QStringLiteral(ORIM_SOURCE_DIR "/core/material_characterization/tests/data/") + name);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return QString::fromUtf8(file.readAll());
}

// The lines where two decks differ, as "line: a | b".
QStringList differingLines(const QString& a, const QString& b) {
  const QStringList la = a.split('\n');
  const QStringList lb = b.split('\n');
  QStringList out;
  for (int i = 0; i < std::max(la.size(), lb.size()); ++i) {
    // The shorter deck is padded with empty strings, so surplus lines of the longer one are
    // reported unless they are empty themselves.
    const QString x = i < la.size() ? la[i] : QString();
    const QString y = i < lb.size() ? lb[i] : QString();
    if (x != y)
      out << x + " | " + y;
  }
  return out;
}

TEST(ImlcDeck, NumberFormat) {
  // Six significant digits with no zero padding in the exponent: 4.7e7 gives 4.7e+7, not 4.7e+07,
  // while 1e+100 keeps the zeros that belong to it. 1234567 needs a seventh digit and so turns to
  // exponent form, where 123456 stays plain.
  const std::pair<double, const char*> cases[] = {
      {2e10, "2e+10"},         {4.7e7, "4.7e+7"},
      {1e6, "1e+6"},           {1e-5, "1e-5"},
      {10000, "10000"},        {0.000123456789, "0.000123457"},
      {1e100, "1e+100"},       {-14.5 * 3.222 + 46.778, "0.059"},
      {-0.25, "-0.25"},        {123456, "123456"},
      {1234567, "1.23457e+6"}, {0.0, "0"},
  };
  for (const auto& [value, text] : cases)
    EXPECT_EQ(Core::formatImlcDeckNumber(value), QString::fromLatin1(text)) << value;
}

TEST(ImlcDeck, EulFextDecks) {
  const EulFextSettings settings;
  EulFextResult result;
  const QString smooth = Core::fillEulFextImlcDeck(settings, result, Core::kSmoothRoughnessLevel);
  EXPECT_EQ(smooth, goldenDeck("eul_fext_default_smooth.imp"));
  EXPECT_EQ(smooth.count('\n'), 72);
  EXPECT_TRUE(smooth.endsWith("SHIFT1HZ2DC 1\n"));

  result.roughnessLevel_ = 1.0;
  result.dkCoreAt1GHz_ = 4.1;
  const QString rough = Core::fillEulFextImlcDeck(settings, result, *result.roughnessLevel_);
  // Back to the value the smooth deck was filled with, so that the roughness level is the only
  // input that differs below. Level 1 gives numsph = 1 * 3.222 + 46.778 = 50, and the smooth level
  // -14.5 gives 0.059.
  result.dkCoreAt1GHz_ = 0.0;
  EXPECT_EQ(differingLines(Core::fillEulFextImlcDeck(settings, result, 1.0), smooth),
            QStringList{"numsph=50 | numsph=0.059"});
  EXPECT_TRUE(rough.contains("ILB1 z=0 h=4 e=4.1  TanD=0\n"));

  // A single-ended THRU moves the second trace 10000 mil away.
  EulFextSettings single = settings;
  single.thruIsDifferential_ = false;
  // The second trace starts at trace width plus spacing, 10 + 10000 = 10010. Its top edge is inset
  // by 1 mil on each side, from 10011 to 10019.
  EXPECT_TRUE(Core::fillEulFextImlcDeck(single, result, -14.5)
                  .contains("signal neg1 x1=10010 z1=4 x2=10020 z2=4 x3=10019 z3=6 x4=10011 "
                            "z4=6 sigma=4.7e+7 layer=ILDM1 group=neg1\n"));
}

TEST(ImlcDeck, EulFextDkDecks) {
  EulFextSettings settings;
  settings.eulTraceLongWidth_ = {0.3048, LengthMm};  // 12 mil
  settings.eulTraceShortWidth_ = {0.254, LengthMm};  // 10 mil
  settings.eulTraceSpacing_ = {15.0, LengthMil};
  settings.eulLength_ = {3.0, LengthIn};
  EulFextResult result;
  result.dkPrepregAt1GHz_ = 3.7;
  result.dkCoreAt1GHz_ = 4.2;
  result.dfAt1GHz_ = 0.012;
  result.roughnessLevel_ = 3.0;  // never used: Dk decks are smooth
  const QString eul = Core::fillEulFextImlcDeckForDk(settings, result, true);
  // The EUL deck holds both traces whatever this flag says, so the text must not change.
  settings.eulIsDifferential_ = false;
  EXPECT_EQ(Core::fillEulFextImlcDeckForDk(settings, result, true), eul);
  // Lengths are converted to mil first. The top is centred on the base, (12 - 10) / 2 = 1 mil in
  // from each side, and the second trace begins at 12 + 15 = 27.
  EXPECT_TRUE(eul.contains("signal pos1 x1=0 z1=4 x2=12 z2=4 x3=11 z3=6 x4=1 z4=6"));
  EXPECT_TRUE(eul.contains("x1=27 z1=4 x2=39 z2=4 x3=38 z3=6 x4=28 z4=6"));
  EXPECT_TRUE(eul.contains("ILA1 z=6 h=6 e=3.7 TanD=0.012\nILDM1 z=4 h=2 e=3.7 TanD=0.012"));
  // Had the stored level 3 been used, this would read 3 * 3.222 + 46.778 = 56.444.
  EXPECT_TRUE(eul.contains("numsph=0.059\n"));
  EXPECT_TRUE(eul.contains("FDFILETLLENGTH 3000\n"));
  const QString thru = Core::fillEulFextImlcDeckForDk(settings, result, false);
  EXPECT_EQ(thru, Core::fillEulFextImlcDeck(settings, result, -14.5));
}

TEST(ImlcDeck, MaterialCharacterizationDeck) {
  Core::MaterialCharacterizationSettings settings;
  settings.traceShortWidth_ = {8.0, LengthMil};
  Core::MaterialCharacterizationResult result;
  // One Dk and Df fill all three layers here, unlike the EUL decks with their separate core and
  // prepreg. Each z is the sum of the heights below it: 0, then 4, then 4 + 2 = 6.
  result.dk_ = 3.9;
  result.df_ = 0.009;
  const QString deck = Core::fillMaterialCharacterizationImlcDeck(settings, result, -14.5);
  EXPECT_EQ(deck.count('\n'), 72);
  // H1 is the height above the trace itself.
  EXPECT_TRUE(
      deck.contains("ILA1 z=6 h=6 e=3.9 TanD=0.009\n"
                    "ILDM1 z=4 h=2 e=3.9 TanD=0.009 sigma=4.7e+7\n"
                    "ILB1 z=0 h=4 e=3.9  TanD=0.009\n"));
  EXPECT_TRUE(deck.contains("Frequency begin=0 end=2e+10 numberofpoints=6401"));
  // A zero truncation frequency is written out as it is; the deck filler neither refuses nor
  // replaces it.
  settings.truncationFreq_ = {0.0, FrequencyGHz};
  settings.aboveHeight_ = {8.0, LengthMil};
  settings.traceIsDifferential_ = false;
  const QString other = Core::fillMaterialCharacterizationImlcDeck(settings, result, 5.0);
  EXPECT_TRUE(other.contains("Frequency begin=0 end=0 numberofpoints"));
  EXPECT_TRUE(other.contains("ILA1 z=6 h=8 e=3.9"));
  EXPECT_TRUE(other.contains("x1=10010 z1=4 x2=10020"));
  // 5 * 3.222 + 46.778 = 62.888, the same line as in the EUL decks.
  EXPECT_TRUE(other.contains("numsph=62.888\n"));
}

}  // namespace
