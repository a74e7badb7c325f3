#include "plugins/tool_gating/gating_exports.h"

#include "libraries/support/csv.h"
#include "libraries/support/text_helpers.h"
#include "plugins/tool_gating/gating_plots.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QVariant>

#include <vector>

QString gatingExportBaseName(const QString& network_name) {
  static const QRegularExpression touchstone(QStringLiteral("\\.s[0-9]+p$"),
                                             QRegularExpression::CaseInsensitiveOption);
  if (touchstone.match(network_name).hasMatch())
    return QFileInfo(network_name).completeBaseName();
  return network_name;
}

QString exportTimeParametersToCsv(const QString& file_name, const PortNetworkPtr& network) {
  if (!network)
    return QString();
  const int n = network->getNumPorts();
  std::vector<std::vector<QVariant>> columns;
  columns.reserve(size_t(2 * n * n + 1));
  auto addColumn = [&columns](const QString& header, const std::vector<double>& values) {
    std::vector<QVariant> column;
    column.reserve(values.size() + 1);
    column.emplace_back(header);
    for (double value : values) column.emplace_back(value);
    columns.push_back(std::move(column));
  };
  std::vector<double> time;
  std::vector<double> values;
  if (n > 0) {
    gatingTimeResponse(network, 0, 0, false, time, values);
    addColumn(QCoreApplication::translate("GatingTool", "Time (ns)"), time);
  }
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const QString name = gatingComponentName(network, i, j);
      gatingTimeResponse(network, i, j, false, time, values);
      addColumn(QCoreApplication::translate("GatingTool", "%1 (V)").arg(name), values);
      gatingTimeResponse(network, i, j, true, time, values);
      addColumn(QCoreApplication::translate("GatingTool", "%1 (Ohm)").arg(name), values);
    }
  }
  const QByteArray csv = serializeTableToCsv(columns, QByteArrayLiteral("\n"));
  return saveDataToFile(file_name, csv.constData(), csv.size(), false);
}
