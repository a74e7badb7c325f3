/*
 * Computes the gating windows sample by sample and ties each window id to its generator, its
 * storable name and its display name. The tables are built on first use and then kept. The lookup
 * from name to id and the id list are both derived from the storable name table, so a new window
 * needs an entry there as well as in the generator and display tables.
 */
#include "core/gating/gating_window.h"

#include "libraries/support/errors.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// The angular constants the windows are defined with.
constexpr double kTwoPi = 6.283185307179586;
constexpr double kFourPi = 12.566370614359172;
constexpr double kSixPi = 18.84955592153876;
constexpr double kEightPi = 25.132741228718345;

// A longer vector passes; its elements from n on keep their old values.
void checkSize(const std::vector<double>& window, int n) {
  PELZO_HARD_ASSERT(n >= 0 && window.size() >= static_cast<size_t>(n));
}

// Phase from k + 1 over n + 1: neither end is zero.
void hanning(std::vector<double>& w, int n) {
  checkSize(w, n);
  // For n = 3 the phases are 1/4, 2/4 and 3/4 of a turn, which gives 0.5, 1, 0.5.
  for (int k = 0; k < n; ++k) w[k] = 0.5 * (1.0 - std::cos(kTwoPi * (k + 1) / (n + 1)));
}

// The phase runs over n - 1, so the ends sit at zero and a full turn and both get 0.08. This needs
// n >= 2: a single sample would divide 0 by 0 and become NaN.
void hamming(std::vector<double>& w, int n) {
  checkSize(w, n);
  for (int k = 0; k < n; ++k) w[k] = 0.54 - 0.46 * std::cos(kTwoPi * k / (n - 1));
}

void blackman(std::vector<double>& w, int n) {
  checkSize(w, n);
  for (int k = 0; k < n; ++k)
    w[k] = 0.42 - 0.5 * std::cos(kTwoPi * k / (n - 1)) + 0.08 * std::cos(kFourPi * k / (n - 1));
}

// The terms nearly cancel at the ends, leaving about -0.0004, so this window dips just below zero.
// The middle sample of an odd n comes to about 1.
void flatTop(std::vector<double>& w, int n) {
  checkSize(w, n);
  for (int k = 0; k < n; ++k)
    w[k] = 0.21557895 - 0.41663158 * std::cos(kTwoPi * k / (n - 1)) +
           0.277263158 * std::cos(kFourPi * k / (n - 1)) -
           0.083578947 * std::cos(kSixPi * k / (n - 1)) +
           0.006947368 * std::cos(kEightPi * k / (n - 1));
}

void rectangular(std::vector<double>& w, int n) {
  checkSize(w, n);
  for (int k = 0; k < n; ++k) w[k] = 1.0;
}

// Filled from both ends towards the middle; an odd n meets at the peak 1.
void triangular(std::vector<double>& w, int n) {
  checkSize(w, n);
  const int half = (n + 1) / 2;
  for (int k = 1; k <= half; ++k) {
    // n = 3 gives 0.5, 1, 0.5; n = 4 gives 0.25, 0.75, 0.75, 0.25, with no sample on the peak.
    const double value = n % 2 == 1 ? 2.0 * k / (n + 1) : (2.0 * k - 1.0) / n;
    w[k - 1] = value;
    w[n - k] = value;
  }
}

void bartlettHann(std::vector<double>& w, int n) {
  checkSize(w, n);
  for (int k = 0; k < n; ++k) {
    // x runs from -0.5 to 0.5. At both ends the terms cancel to 0, at the centre they add up to 1.
    const double x = static_cast<double>(k) / (n - 1) - 0.5;
    w[k] = 0.62 - 0.48 * std::abs(x) + 0.38 * std::cos(kTwoPi * x);
  }
}

}  // namespace

GatingWindowGenerator gatingGetWindowFunction(int id) {
  static const QMap<int, GatingWindowGenerator> generators = {
      {GatingWindowHanning, &hanning},           {GatingWindowHamming, &hamming},
      {GatingWindowBlackman, &blackman},         {GatingWindowFlatTop, &flatTop},
      {GatingWindowRectangular, &rectangular},   {GatingWindowTriangular, &triangular},
      {GatingWindowBartlettHann, &bartlettHann},
  };
  return generators.value(id, nullptr);
}

const QMap<int, QString>& getGatingWindowFunctionStorableNames() {
  static const QMap<int, QString> names = {
      {GatingWindowHanning, QStringLiteral("hanning")},
      {GatingWindowHamming, QStringLiteral("hamming")},
      {GatingWindowBlackman, QStringLiteral("blackman")},
      {GatingWindowFlatTop, QStringLiteral("flattop")},
      {GatingWindowRectangular, QStringLiteral("rectangular")},
      {GatingWindowTriangular, QStringLiteral("triangular")},
      {GatingWindowBartlettHann, QStringLiteral("bartletthann")},
  };
  return names;
}

int gatingWindowFunctionFromStorableName(const QString& name, int default_id) {
  static const QMap<QString, int> ids = [] {
    QMap<QString, int> result;
    const QMap<int, QString>& names = getGatingWindowFunctionStorableNames();
    // The inversion needs distinct names: of two ids sharing one, only the higher would be found.
    for (auto it = names.cbegin(); it != names.cend(); ++it) result.insert(it.value(), it.key());
    return result;
  }();
  return ids.value(name, default_id);
}

const QMap<int, QString>& getGatingWindowFunctionDisplayNames() {
  // Translated once, on the first call; a translator installed later does not change these texts.
  static const QMap<int, QString> names = [] {
    auto tr = [](const char* text) { return QCoreApplication::translate("Gating", text); };
    return QMap<int, QString>{
        {GatingWindowHanning, tr("Hanning")},           {GatingWindowHamming, tr("Hamming")},
        {GatingWindowBlackman, tr("Blackman")},         {GatingWindowFlatTop, tr("FlatTop")},
        {GatingWindowRectangular, tr("Rectangular")},   {GatingWindowTriangular, tr("Triangular")},
        {GatingWindowBartlettHann, tr("BartlettHann")},
    };
  }();
  return names;
}

const QVector<int>& getGatingWindowFunctions() {
  static const QVector<int> ids = getGatingWindowFunctionStorableNames().keys().toVector();
  return ids;
}
