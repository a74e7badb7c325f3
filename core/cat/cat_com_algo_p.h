#pragma once
// Helpers shared by the COM step files.

#include <QCoreApplication>
#include <QString>

namespace Core {
namespace CatComAlgo {

inline QString tr(const char* text) {
  return QCoreApplication::translate("Core::CatComAlgo", text);
}

}  // namespace CatComAlgo
}  // namespace Core
