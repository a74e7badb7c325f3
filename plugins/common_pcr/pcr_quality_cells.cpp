#include "plugins/common_pcr/pcr_quality_cells.h"

#include "core/pcr/pcr.h"
#include "libraries/support/errors.h"

#include <QBrush>
#include <QColor>
#include <QCoreApplication>
#include <QStandardItem>
#include <QStringList>

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("PcrQualityCells", text);
}

}  // namespace

double pcrVoltageInMillivolts(const VoltageValue& estimate) {
  static const double kToMillivolts[] = {0.001, 1.0, 1000.0};
  const double factor =
      estimate.unit >= 0 && estimate.unit <= 2 ? kToMillivolts[estimate.unit] : 0.0;
  return estimate.value * factor;
}

QString pcrVoltageText(const VoltageValue& estimate) {
  return QString::number(pcrVoltageInMillivolts(estimate), 'f', 3) + QStringLiteral(" ") +
         EnumBase<Voltage>::getDisplayableName(1);
}

QString pcrUnratedText(const QString& unrated_reason) {
  return tr("not rated: %1").arg(unrated_reason);
}

QString pcrComponentName(const PortNetworkPtr& pn, int row, int column) {
  if (!pn || row < 0 || column < 0)
    return QString();
  const PelzoParameterMatrix& m = pn->getMatrix();
  return QString::fromStdString(PelzoParameterMatrix::getComponentName(
      m.getParameterType(), m.getPortDefinitionType(), m.getPortDefinitionMappings(),
      m.getNumPorts(), std::uint64_t(row), std::uint64_t(column), true));
}

QString pcrUnratedElementsText(const PortNetworkPtr& pn, const Core::PcrCommonInfo& result) {
  QStringList reasons;
  QVector<QStringList> names;
  int with_reason = 0;
  for (auto it = result.component_infos_.cbegin(); it != result.component_infos_.cend(); ++it) {
    const QString& reason = it.value().unrated_reason_;
    if (reason.isEmpty())
      continue;
    ++with_reason;
    int index = reasons.indexOf(reason);
    if (index < 0) {
      reasons << reason;
      names.append(QStringList());
      index = reasons.size() - 1;
    }
    names[index] << pcrComponentName(pn, it.key().row, it.key().column);
  }
  if (reasons.size() == 1 && with_reason == result.component_infos_.size())
    return reasons.first();
  QStringList parts;
  for (int i = 0; i < reasons.size(); ++i)
    parts << QStringLiteral("%1: %2").arg(names[i].join(QStringLiteral(", ")), reasons[i]);
  return parts.join(QStringLiteral("; "));
}

QString pcrCheckQualityText(int level, const VoltageValue& worst, const QString& unrated) {
  if (!unrated.isEmpty() && level == Core::PcrQualityUndetermined)
    return pcrUnratedText(unrated);
  const QString quality = QStringLiteral("%1 (%2)").arg(
      Core::pcrDisplayName(static_cast<Core::PcrQualityLevel>(level)), pcrVoltageText(worst));
  return unrated.isEmpty() ? quality
                           : QStringLiteral("%1; %2").arg(quality, pcrUnratedText(unrated));
}

void setQualityEstimationCellStyles(QStandardItem* item, int level, const VoltageValue& estimate,
                                    const QString& unrated_reason) {
  if (!PELZO_SOFT_ASSERT(item))
    return;
  const QColor background = Core::pcrQualityLevelColor(level);
  item->setBackground(QBrush(background));
  const double mean = (background.redF() + background.greenF() + background.blueF()) / 3.0;
  item->setForeground(QBrush(mean > 0.5 ? QColor(0, 0, 0, 255) : QColor(255, 255, 255, 255)));
  const QString name = Core::pcrDisplayName(static_cast<Core::PcrQualityLevel>(level));
  item->setText(name);
  if (!unrated_reason.isEmpty())
    item->setToolTip(
        tr("Quality estimation: %1").arg(pcrCheckQualityText(level, estimate, unrated_reason)));
  else if (level == Core::PcrQualityUndetermined)
    item->setToolTip(tr("Quality estimation: Undetermined"));
  else
    item->setToolTip(tr("Quality estimation: %1 (%2)").arg(name, pcrVoltageText(estimate)));
}
