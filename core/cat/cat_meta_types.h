#pragma once
// Registration of the compliance core's value types with Qt's meta-type system.

#include "core/cat/cat_com_result.h"
#include "core/cat/cat_com_settings.h"
#include "core/cat/cat_ilrl.h"
#include "core/cat/cat_next_fext.h"

#include <QMetaType>

namespace Core {

// Each type under its full name ("Core::CatNextFextResult") and its short name as a typedef,
// with stream operators under the short name; also the shared pointers the tools keep in item
// models. True on the first call of the process, false afterwards.
bool catRegisterMetaTypes();
inline bool registerCatMetaTypes() {
  return catRegisterMetaTypes();
}

}  // namespace Core

Q_DECLARE_METATYPE(Core::CatILRLCriterionSettings)
Q_DECLARE_METATYPE(Core::CatILRLResult)
Q_DECLARE_METATYPE(Core::CatNextFextModeSettings)
Q_DECLARE_METATYPE(Core::CatNextFextResult)
Q_DECLARE_METATYPE(Core::CatComSettings)
Q_DECLARE_METATYPE(Core::CatComResult)
Q_DECLARE_METATYPE(Core::CatComResultPtr)
