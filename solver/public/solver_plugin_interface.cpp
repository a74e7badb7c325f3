#include "solver/public/solver_plugin_interface.h"

QString scriptPluginKind() {
  return QStringLiteral("script");
}
