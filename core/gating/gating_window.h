#pragma once
// The seven window functions of time-domain gating with their storable (XML)
// and display names.
//
// A generator overwrites the first n elements of a vector that already holds
// at least n values with the window w[0 .. n-1]; it never resizes it. The
// gates always ask for n >= 2 samples.

#include <QMap>
#include <QString>
#include <QVector>

#include <vector>

// Stored as an int32 in binary records and by its storable name in XML.
enum GatingWindowFunction : qint32 {
  GatingWindowHanning = 0,
  GatingWindowHamming = 1,
  GatingWindowBlackman = 2,
  GatingWindowFlatTop = 3,
  GatingWindowRectangular = 4,
  GatingWindowTriangular = 5,
  GatingWindowBartlettHann = 6,
};

using GatingWindowGenerator = void (*)(std::vector<double>& window, int n);

// The generator of a window id; null for an id outside the enumeration.
GatingWindowGenerator gatingGetWindowFunction(int id);

// id -> storable name ("hanning", ..., "bartletthann"); value() of an unknown
// id is an empty text.
const QMap<int, QString>& getGatingWindowFunctionStorableNames();
// The id of a storable name (exact text); `default_id` for any other text.
int gatingWindowFunctionFromStorableName(const QString& name, int default_id);
// id -> translated display name ("Hanning", ..., "BartlettHann").
const QMap<int, QString>& getGatingWindowFunctionDisplayNames();
// Every id in ascending order, for choice lists.
const QVector<int>& getGatingWindowFunctions();
