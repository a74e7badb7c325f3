#include "plugins/common_pcr/pcr_quality_cells.h"

#include "core/pcr/pcr.h"
#include "libraries/support/errors.h"

#include <QBrush>
#include <QColor>
#include <QCoreApplication>
#include <QStandardItem>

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
    item->setToolTip(tr("Quality estimation: %1").arg(pcrUnratedText(unrated_reason)));
  else if (level == Core::PcrQualityUndetermined)
    item->setToolTip(tr("Quality estimation: Undetermined"));
  else
    item->setToolTip(tr("Quality estimation: %1 (%2)").arg(name, pcrVoltageText(estimate)));
}
