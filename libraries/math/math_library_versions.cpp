#include "libraries/math/math_library_versions.h"

#include <QStringList>

#include <cblas.h>
#include <fftw3.h>

QString mathLibraryVersionsText() {
  // The configuration text starts with the name and version ("OpenBLAS 0.3.21 NO_AFFINITY
  // ..."); the rest describes the build and the core in use.
  const char* config = openblas_get_config();
  const QStringList words = QString::fromLatin1(config != nullptr ? config : "")
                                .split(QLatin1Char(' '), Qt::SkipEmptyParts);
  QStringList parts;
  const QString blas = words.mid(0, 2).join(QLatin1Char(' '));
  if (!blas.isEmpty())
    parts << blas;
  parts << QString::fromLatin1(fftw_version);
  return parts.join(QStringLiteral(", "));
}
