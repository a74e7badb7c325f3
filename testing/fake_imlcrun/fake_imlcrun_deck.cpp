/*
 * Writes a sample IMAP3D deck and reads such decks back into a Deck. The parser goes line by line,
 * sorts each by its kind, and hands its key=value words to a small reader that converts them to
 * numbers. Errors do not stop the loop: the first one is kept in a string shared with the reader
 * and returned at the end. Only when the numbers are good are absent lines and an unusable sweep
 * reported.
 */
#include "testing/fake_imlcrun/fake_imlcrun_deck.h"

#include <QList>
#include <QMap>
#include <QSet>

namespace fake_imlcrun {

namespace {

// The key=value words of one line.
QMap<QByteArray, QByteArray> keyValues(const QList<QByteArray>& words) {
  QMap<QByteArray, QByteArray> values;
  for (const QByteArray& word : words) {
    const int equals = word.indexOf('=');
    // Words without '=' or with nothing before it are dropped; a key given twice keeps its last
    // value.
    if (equals > 0)
      values.insert(word.left(equals), word.mid(equals + 1));
  }
  return values;
}

// Holds a reference to the caller's error string, which must outlive it, and writes there only
// while it is empty, so the first problem is the one reported.
class Reader {
 public:
  explicit Reader(QString& error) : error_(error) {}

  double number(const QMap<QByteArray, QByteArray>& values, const char* key, const char* where) {
    bool ok = false;
    // A missing key gives an empty value, which fails to convert just as malformed text does, so
    // both end in the same message.
    const double value = values.value(key).toDouble(&ok);
    if (!ok && error_.isEmpty())
      error_ = QStringLiteral("%1: no number for %2").arg(where, key);
    return value;
  }

  void layer(const QMap<QByteArray, QByteArray>& values, const char* where, Layer& layer) {
    layer.height = number(values, "h", where);
    layer.dk = number(values, "e", where);
    layer.df = number(values, "TanD", where);
  }

  void trace(const QMap<QByteArray, QByteArray>& values, const char* where, Trace& trace) {
    static const char* const xs[4] = {"x1", "x2", "x3", "x4"};
    static const char* const zs[4] = {"z1", "z2", "z3", "z4"};
    for (int i = 0; i < 4; ++i) {
      trace.x[i] = number(values, xs[i], where);
      trace.z[i] = number(values, zs[i], where);
    }
  }

 private:
  QString& error_;
};

}  // namespace

// wl is the bottom width and e the inset of the top edge on each side, which leaves 8 mil at the
// top. With the default gap the second trace runs from x = 20 to 30 at the bottom and from 21 to
// 29 at the top. The 8 mil of prepreg are split into 2 around the traces and 6 above them.
QByteArray sampleDeck(int points, double gap_mil, double numsph) {
  const double wl = 10.0;
  const double e = 1.0;
  const QByteArray s = QByteArray::number(wl + gap_mil);
  return "IMAP3D 1.0.0\n"
         "LINEARUNITS mil\n"
         "STACK\n"
         "TopPlane h=2 sigma=4.7e+7\n"
         "ILA1 z=6 h=6 e=4.2 TanD=0.01\n"
         "ILDM1 z=4 h=2 e=4.2 TanD=0.01 sigma=4.7e+7\n"
         "ILB1 z=0 h=4 e=3.8  TanD=0.01\n"
         "GroundPlane h=2  sigma=4.7e+7\n"
         "CONDUCTORS\n"
         "signal pos1 x1=0 z1=4 x2=10 z2=4 x3=9 z3=6 x4=1 z4=6 sigma=4.7e+7 layer=ILDM1 "
         "group=pos1\n"
         "signal neg1 x1=" +
         s + " z1=4 x2=" + QByteArray::number(2 * wl + gap_mil) +
         " z2=4 x3=" + QByteArray::number(2 * wl + gap_mil - e) +
         " z3=6 x4=" + QByteArray::number(wl + gap_mil + e) +
         " z4=6 sigma=4.7e+7 layer=ILDM1 group=neg1\n"
         "GCMODEL\n"
         "numsph=" +
         QByteArray::number(numsph) +
         "\n"
         "ANALYSIS\n"
         "Frequency begin=0 end=2e+10 numberofpoints=" +
         QByteArray::number(points) +
         " freqScale=lin\n"
         "FDFILETLLENGTH 10000\n"
         "FDFILEREFIMP 50\n";
}

// On failure the deck may be partly filled, so use it only when the returned string is empty.
QString parseDeck(const QByteArray& text, Deck& deck) {
  QString error;
  Reader reader(error);
  QSet<QByteArray> seen;
  if (!text.startsWith("IMAP3D "))
    return QStringLiteral("not an IMAP3D deck");
  for (const QByteArray& raw : text.split('\n')) {
    // simplified() collapses runs of spaces, which would otherwise yield empty words. A blank line
    // still gives one empty word, so first() is valid.
    const QList<QByteArray> words = raw.simplified().split(' ');
    const QMap<QByteArray, QByteArray> values = keyValues(words);
    // The line's kind: its first word, the trace's name after "signal", "numsph" for the
    // sphere count of the roughness model.
    QByteArray kind = words.first();
    if (kind == "signal" && words.size() > 1)
      kind += " " + words[1];
    else if (kind.startsWith("numsph="))
      kind = "numsph";

    if (kind == "ILA1") {
      reader.layer(values, "ILA1", deck.above);
    } else if (kind == "ILDM1") {
      reader.layer(values, "ILDM1", deck.pocket);
    } else if (kind == "ILB1") {
      reader.layer(values, "ILB1", deck.core);
    } else if (kind == "TopPlane") {
      // The conductivity comes from this line alone; sigma on the ground plane and on the traces
      // is not read.
      deck.sigma = reader.number(values, "sigma", "TopPlane");
    } else if (kind == "signal pos1") {
      reader.trace(values, "pos1", deck.pos);
    } else if (kind == "signal neg1") {
      reader.trace(values, "neg1", deck.neg);
    } else if (kind == "numsph") {
      deck.numsph = reader.number(values, "numsph", "GCMODEL");
    } else if (kind == "Frequency") {
      deck.end_hz = reader.number(values, "end", "Frequency");
      deck.points = int(reader.number(values, "numberofpoints", "Frequency"));
    } else if (kind == "FDFILETLLENGTH" && words.size() > 1) {
      // The length is a bare second word, not key=value, so it bypasses the reader. Without that
      // word the line is skipped and later reported as missing.
      bool ok = false;
      deck.length_mil = words[1].toDouble(&ok);
      if (!ok && error.isEmpty())
        error = QStringLiteral("FDFILETLLENGTH: no number");
    } else {
      // Lines of other kinds, such as STACK or GroundPlane, are ignored and not recorded as seen.
      continue;
    }
    seen.insert(kind);
  }
  if (!error.isEmpty())
    return error;
  for (const char* needed : {"ILA1", "ILDM1", "ILB1", "TopPlane", "signal pos1", "signal neg1",
                             "numsph", "Frequency", "FDFILETLLENGTH"}) {
    if (!seen.contains(needed))
      return QStringLiteral("missing %1").arg(needed);
  }
  if (deck.points < 2 || deck.end_hz <= 0.0)
    return QStringLiteral("a sweep needs two points and an end above 0");
  return {};
}

}  // namespace fake_imlcrun
