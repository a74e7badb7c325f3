/*
 * Guards the plugins' shared set-up with a function-local flag, so repeated calls neither add the
 * icon path twice nor register types again.
 */
#include "plugins/common_cat/common_cat.h"

#include "core/cat/cat_meta_types.h"
#include "libraries/support/data_directory.h"

#include <QDir>

bool commonCatInitIcons() {
  static bool done = false;
  if (done)
    return false;
  done = true;
  QDir::addSearchPath(
      QStringLiteral("common_cat_icons"),
      getDataPath(QStringLiteral("plugins/common_cat/icons"), QStringLiteral("common_cat_icons")));
  Core::catRegisterMetaTypes();
  return true;
}
