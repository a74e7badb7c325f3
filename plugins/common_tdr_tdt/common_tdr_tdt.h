#pragma once
// Set-up and resources shared by the tools that show TDR/TDT responses.

#include <QPointer>
#include <QString>

class QSvgRenderer;

// Once per process: registers the TDR/TDT records with the meta-type system and adds the
// "common_tdr_tdt_images" search prefix for the diagram's images (found in the source tree
// from a build tree, else in the installed data folder). True on the first call, false after.
bool initCommonTdrTdtResources();

// One renderer per image path for the rest of the process, so that every port ending of
// every diagram draws its symbol without parsing the file again. Never null.
QPointer<QSvgRenderer> getSharedSvgRenderer(const QString& image_path);
