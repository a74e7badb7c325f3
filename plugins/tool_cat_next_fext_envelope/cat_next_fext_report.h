#pragma once
// The NEXT/FEXT PDF report: a heading, then for every checked system its totals plot and one
// plot per criterion of the mode, each titled with the THRU's name. Systems without a result
// are left out. The report is written in parts of a few systems, so its size in memory does
// not grow with the number of systems.

#include "core/cat/cat_common.h"
#include "core/cat/cat_next_fext.h"

#include <QList>
#include <QSharedPointer>
#include <QString>

class QPagedPaintDevice;
class QTextDocument;

// "" on success, else the reason ("Internal error" for lists of different lengths, the
// file's error, or why a system's plots could not be drawn).
QString exportNextFextResultsToPdf(const QString& file_name, const QString& settings_prefix,
                                   const QList<Core::CatPortNetworkSystemPtr>& systems,
                                   const Core::CatNextFextModeSettings& settings,
                                   const QList<Core::CatNextFextResultPtr>& results);

// One part of the report laid out for the device: the heading when asked, then the plots of
// systems [first, last) that have a result. Throws when a system's plots cannot be drawn.
QSharedPointer<QTextDocument> buildNextFextReportDocument(
    QPagedPaintDevice* device, const QString& settings_prefix,
    const QList<Core::CatPortNetworkSystemPtr>& systems,
    const Core::CatNextFextModeSettings& settings, const QList<Core::CatNextFextResultPtr>& results,
    int first, int last, bool with_heading);
