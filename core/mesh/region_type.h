#pragma once
// The role of a region of a cross-section (air, conductor, dielectric, prepreg, ground) with its
// storable names and its binary reader.

#include <QString>
#include <QtGlobal>

class SafeDataStream;

namespace Core {
namespace Mesh {

class RegionType {
 public:
  enum Type : qint32 { None = 0, Air = 1, Conductor = 2, Dielectric = 3, Prepreg = 4, Ground = 5 };
  static constexpr int numTypes = 6;

  // "none", "air", "conductor", "dielectric", "prepreg", "ground"; a code outside 0 .. 5 fails a
  // soft assertion and gives an empty text.
  static QString getStorableName(int type);
  // The code of an exactly matching storable name, else -1.
  static int fromStorableName(const QString& text);
};

// Refuses a bad stream (warning, target unchanged); otherwise reads an int32 and stores it only
// when the read succeeded. The code is not range-checked.
SafeDataStream& readRegionType(SafeDataStream& stream, RegionType::Type& type);

}  // namespace Mesh
}  // namespace Core
