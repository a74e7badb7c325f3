#pragma once
// The IL/RL PDF report: a title, then for every checked network its insertion-loss and
// return-loss plots as far as the check covered them, drawn with the criterion the results
// came from. It is written in parts of a few networks, so its size in memory does not grow
// with the number of networks.

#include "core/cat/cat_ilrl.h"
#include "core/port_network/port_network.h"

#include <QList>
#include <QSharedPointer>
#include <QString>

class QPagedPaintDevice;
class QTextDocument;

// "" on success, else the reason ("Internal error" for lists of different lengths, the
// file's error, or why a network's plots could not be drawn).
QString exportILRLResultsToPdf(const QString& file_name, const QString& settings_prefix,
                               const QList<PortNetworkPtr>& networks,
                               const Core::CatILRLCriterionSettings& settings,
                               const QList<Core::CatILRLResultPtr>& results);

// One part laid out for the device: the title when asked, then the plots of the networks
// [first, last) that have a result. Throws when a network's plots cannot be drawn.
QSharedPointer<QTextDocument> buildPdfReport(QPagedPaintDevice* device,
                                             const QString& settings_prefix,
                                             const QList<PortNetworkPtr>& networks,
                                             const Core::CatILRLCriterionSettings& settings,
                                             const QList<Core::CatILRLResultPtr>& results,
                                             int first, int last, bool with_title);
