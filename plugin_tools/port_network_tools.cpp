#include "plugin_tools/port_network_tools.h"

#include "libraries/support/safe_data_stream.h"

#include <QByteArray>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>

#include <limits>

const char kPortNetworkBlocksMimeType[] = "application/x-pelzo-blocks";

QMimeData* encodePortNetworkBlocksMimeData(const QList<PortNetworkPtr>& pns) {
  qint64 size = 8;
  for (const PortNetworkPtr& pn : pns) size += Core::encodedSizeOfEncodablePointer(pn);
  QByteArray bytes;
  bytes.reserve(static_cast<int>(qMin<qint64>(size, std::numeric_limits<int>::max())));
  {
    SafeDataStream stream(&bytes);
    stream.writeCount(pns.size());
    for (const PortNetworkPtr& pn : pns) Core::writeEncodablePortNetwork(stream, pn);
  }
  QMimeData* data = new QMimeData();
  data->setData(QString::fromLatin1(kPortNetworkBlocksMimeType), bytes);
  return data;
}

QList<PortNetworkPtr> decodePortNetworkBlocksMimeData(const QMimeData* data) {
  QList<PortNetworkPtr> result;
  if (data == nullptr)
    return result;
  const QByteArray bytes = data->data(QString::fromLatin1(kPortNetworkBlocksMimeType));
  SafeDataStream stream(bytes);
  if (!stream.checkReadable())
    return result;
  // Every entry takes at least its present byte, so the count is bounded by the bytes left
  // before anything is reserved.
  quint64 count = 0;
  if (!stream.readCount(count, 1, 0))
    return result;
  for (quint64 i = 0; i < count && stream.ok(); ++i) {
    PortNetworkPtr pn;
    Core::readEncodablePortNetwork(stream, pn);
    // An entry cut off by the end of the data is a default network, not the one sent.
    if (!pn.isNull() && stream.ok())
      result.append(pn);
  }
  // Every network read is a new object that nothing else refers to, so it is already the
  // receiver's own copy.
  return result;
}

bool hasTouchstoneExtension(const QString& file_name) {
  static const QRegularExpression pattern(QStringLiteral("\\.s%1p$").arg(QStringLiteral("[0-9]+")),
                                          QRegularExpression::CaseInsensitiveOption);
  return pattern.match(file_name).hasMatch();
}

QStringList touchstoneFilesOfUrls(const QMimeData* data) {
  QStringList paths;
  if (data == nullptr)
    return paths;
  for (const QUrl& url : data->urls()) {
    const QString path = url.toLocalFile();
    if (!path.isEmpty() && hasTouchstoneExtension(path))
      paths.append(path);
  }
  return paths;
}
