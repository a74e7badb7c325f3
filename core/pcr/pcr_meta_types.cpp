/*
 * Makes PcrCheckInfoPtr known to Qt by name.
 */
#include "core/pcr/pcr_meta_types.h"

#include "core/pcr/pcr.h"

#include <QMetaType>

namespace Core {

void registerPcrMetaTypes() {
  // Concurrent first calls still run this initializer only once.
  static const bool registered = [] {
    qRegisterMetaType<PcrCheckInfoPtr>("PcrCheckInfoPtr");
    return true;
  }();
  Q_UNUSED(registered);
}

}  // namespace Core
