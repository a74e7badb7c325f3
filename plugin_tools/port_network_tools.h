#pragma once
// Port networks between tools: the drag payload that carries whole networks (results that
// exist only in memory included) under "application/x-pelzo-blocks", and the file-name test
// that tools apply to dropped files.
//
// Payload (Qt data stream version 12, big-endian, doubles): a signed 64-bit count, then per
// entry the encodable pointer form of the network (a present byte; for a present network its
// type name as a 64-bit length plus UTF-8 bytes, then the network's own encoding).

#include "core/port_network/port_network.h"

#include <QList>
#include <QString>
#include <QStringList>

class QMimeData;

extern const char kPortNetworkBlocksMimeType[];  // "application/x-pelzo-blocks"

// A new QMimeData owned by the caller, holding only the payload of the networks.
QMimeData* encodePortNetworkBlocksMimeData(const QList<PortNetworkPtr>& pns);
// Deep copies of the networks in the payload; empty without data or payload. The data may
// come from any application: a count that the bytes cannot hold gives an empty list, and a
// payload cut short keeps the networks read before its end.
QList<PortNetworkPtr> decodePortNetworkBlocksMimeData(const QMimeData* data);

// Whether the name ends in ".s<digits>p", in any letter case.
bool hasTouchstoneExtension(const QString& file_name);
// The local files among the data's URLs whose names have a Touchstone extension, in URL
// order; the other URLs are left out.
QStringList touchstoneFilesOfUrls(const QMimeData* data);
