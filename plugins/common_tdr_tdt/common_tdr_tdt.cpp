/*
 * Registers the meta types and the image search path once, with later calls returning false, and
 * keeps one SVG renderer per image path for all callers, handed out as a weak pointer.
 */
#include "plugins/common_tdr_tdt/common_tdr_tdt.h"

#include "core/tdr_tdt/tdr_tdt_meta_types.h"
#include "libraries/support/data_directory.h"

#include <QDir>
#include <QHash>
#include <QSvgRenderer>

bool initCommonTdrTdtResources() {
  static bool done = false;
  if (done)
    return false;
  done = true;
  Core::registerTdrTdtMetaTypes();
  QDir::addSearchPath(QStringLiteral("common_tdr_tdt_images"),
                      getDataPath(QStringLiteral("plugins/common_tdr_tdt/images"),
                                  QStringLiteral("common_tdr_tdt_images")));
  return true;
}

QPointer<QSvgRenderer> getSharedSvgRenderer(const QString& image_path) {
  // Weak entries: a renderer somebody deleted is made again on the next request.
  static QHash<QString, QPointer<QSvgRenderer>> renderers;
  // This reference is the hash entry itself, so assigning to it stores the new renderer.
  QPointer<QSvgRenderer>& renderer = renderers[image_path];
  if (!renderer)
    renderer = new QSvgRenderer(image_path);
  return renderer;
}
