/*
 * Produces the text of a solver deck by replacing the placeholders of a template with numbers. The
 * template is read from the program's resources on first use and then kept, so later decks cost
 * only the replacement. Both templates share the geometry and loss values and differ in how Dk is
 * given.
 */
#include "core/material_characterization/imlc_deck_p.h"

#include "core/material_characterization/eul_fext.h"

#include <QFile>
#include <QMutex>

#include <utility>
#include <vector>

// Outside every namespace, as Qt's resource initialiser must be.
static void initMaterialCharacterizationDecks() {
  Q_INIT_RESOURCE(material_characterization_decks);
}

namespace Core {

namespace {

// The mutex covers both loading and the shared texts, so decks may be filled from several threads.
// An empty entry means not loaded yet, so a failed open is tried again at the next call.
QString templateText(ImlcDeckTemplate deck) {
  static QMutex mutex;
  static QString texts[2];
  QMutexLocker lock(&mutex);
  const int index = deck == ImlcDeckTemplate::EulFext ? 0 : 1;
  if (texts[index].isEmpty()) {
    initMaterialCharacterizationDecks();
    QFile file(index == 0 ? QStringLiteral(":/material_characterization/decks/eul_fext.imp")
                          : QStringLiteral(
                                ":/material_characterization/decks/material_characterization.imp"));
    if (file.open(QIODevice::ReadOnly))
      texts[index] = QString::fromUtf8(file.readAll());
  }
  return texts[index];
}

}  // namespace

QString fillImlcDeck(ImlcDeckTemplate deck, const ImlcDeckValues& v) {
  const bool eul = deck == ImlcDeckTemplate::EulFext;
  // In the order the placeholders are replaced; none occurs inside another.
  std::vector<std::pair<const char*, double>> replacements = {
      {"%SIGMA%", v.sigma}, {"%T%", v.t}, {"%T_PLUS_H2%", v.h2 + v.t}, {"%H1%", v.h1}};
  if (eul) {
    replacements.insert(
        replacements.end(),
        {{"%DK_CORE%", v.dk_core}, {"%DK_PRE%", v.dk_prepreg}, {"%DK_POCKET%", v.dk_prepreg}});
  } else {
    // This template knows one Dk, taken from dk_core; dk_prepreg is ignored.
    replacements.emplace_back("%DK%", v.dk_core);
  }
  // The sums are horizontal positions from the first trace's left edge. With wl 5, s 6 and e 0.5,
  // its top runs from 0.5 to 4.5; the second trace runs from 11 to 16, its top from 11.5 to 15.5.
  replacements.insert(replacements.end(), {{"%DF%", v.df},
                                           {"%H2%", v.h2},
                                           {"%WL%", v.wl},
                                           {"%WL_MINUS_E%", v.wl - v.e},
                                           {"%E%", v.e},
                                           {"%WL_PLUS_S%", v.wl + v.s},
                                           {"%2WL_PLUS_S%", 2.0 * v.wl + v.s},
                                           {"%2WL_PLUS_S_MINUS_E%", 2.0 * v.wl + v.s - v.e},
                                           {"%WL_PLUS_S_PLUS_E%", v.wl + v.s + v.e},
                                           {"%NUMSPH%", v.sphere_count},
                                           {"%TRUNC_FREQ%", v.truncation_hz},
                                           {"%DUT_LENGTH%", v.length}});
  // A copy of its own: QString detaches on the first replacement, so the kept template retains its
  // placeholders.
  QString text = templateText(deck);
  for (const auto& [placeholder, value] : replacements)
    text.replace(QLatin1String(placeholder), formatImlcDeckNumber(value));
  return text;
}

}  // namespace Core
