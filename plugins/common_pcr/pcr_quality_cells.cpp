/*
 * Turns check results into the words and colours that are shown. The reasons of unrated elements
 * are grouped first, then joined with the check's level and worst estimate into one sentence,
 * which becomes the tool tip of the check's cell. Both public cell functions end in setCellLook,
 * so colours, label and tool tip are always set together. Nothing is remembered between calls, and
 * ratings depend on the ranges the caller passes in.
 */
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
  return Core::pcrMillivolts(estimate).value_or(0.0);
}

QString pcrVoltageText(const VoltageValue& estimate) {
  // Unit index 1 has to stand for the millivolts computed here. Three fixed decimals mean that
  // 0.0004 reads "0.000 mV".
  return QString::number(pcrVoltageInMillivolts(estimate), 'f', 3) + QStringLiteral(" ") +
         EnumBase<Voltage>::getDisplayableName(1);
}

QString pcrUnratedText(const QString& unrated_reason) {
  return tr("not rated: %1").arg(unrated_reason);
}

QString pcrComponentName(const PortNetworkPtr& pn, int row, int column) {
  // Negative indices have to stop here, as the unsigned casts below would turn -1 into a huge
  // index.
  if (!pn || row < 0 || column < 0)
    return QString();
  const PelzoParameterMatrix& m = pn->getMatrix();
  return QString::fromStdString(PelzoParameterMatrix::getComponentName(
      m.getParameterType(), m.getPortDefinitionType(), m.getPortDefinitionMappings(),
      m.getNumPorts(), std::uint64_t(row), std::uint64_t(column), true));
}

// Groups the elements by reason in two parallel lists: elements[i] holds the names that belong to
// reasons[i], in the order of first appearance. If S11, S12 and S22 are visited with reasons a, b
// and a, the lists become (a, b) and ((S11, S22), (S12)), which reads "not rated S11, S22: a; S12:
// b".
QString pcrUnratedElementsText(const PortNetworkPtr& names, const Core::PcrCommonInfo& result,
                               const Core::PcrQualityRanges& ranges) {
  QStringList reasons;
  QVector<QStringList> elements;
  int unrated = 0;
  for (auto it = result.component_infos_.cbegin(); it != result.component_infos_.cend(); ++it) {
    if (it.value().isRated(ranges))
      continue;
    ++unrated;
    const QString why = it.value().unratedReason(ranges);
    // The substitute is chosen before the lookup, so elements without a reason of their own form
    // one group.
    const QString reason = why.isEmpty() ? tr("no pulse responses") : why;
    int index = reasons.indexOf(reason);
    if (index < 0) {
      reasons << reason;
      elements.append(QStringList());
      index = reasons.size() - 1;
    }
    elements[index] << pcrComponentName(names, it.key().row, it.key().column);
  }
  if (reasons.isEmpty())
    return QString();
  // One shared reason isn't enough to drop the names: if three of four elements are unrated for
  // it, the reader still has to learn which three.
  if (reasons.size() == 1 && unrated == result.component_infos_.size())
    return pcrUnratedText(reasons.first());
  QStringList parts;
  // arg() with both texts at once fills the places in one pass, so a "%2" inside a name or reason
  // isn't taken for a place marker.
  for (int i = 0; i < reasons.size(); ++i)
    parts << QStringLiteral("%1: %2").arg(elements[i].join(QStringLiteral(", ")), reasons[i]);
  return tr("not rated %1").arg(parts.join(QStringLiteral("; ")));
}

QString pcrCheckQualityText(const PortNetworkPtr& names, const Core::PcrCommonInfo& result,
                            const Core::PcrQualityRanges& ranges) {
  const Core::PcrQualityLevel level = result.getQualityLevel(ranges);
  // Kept apart from the level, because a worst estimate can exist even when unrated elements make
  // the level undetermined.
  const std::optional<VoltageValue> worst = result.getWorstQualityEstimation(ranges);
  const QString unrated = pcrUnratedElementsText(names, result, ranges);
  const auto quality = [](Core::PcrQualityLevel of, const VoltageValue& estimate) {
    return QStringLiteral("%1 (%2)").arg(Core::pcrDisplayName(of), pcrVoltageText(estimate));
  };
  const QString undetermined = Core::pcrDisplayName(Core::PcrQualityUndetermined);
  // A level other than undetermined always has its estimate; a Poor check names what it could
  // not judge beside it.
  if (level != Core::PcrQualityUndetermined && worst) {
    const QString rated = quality(level, *worst);
    return unrated.isEmpty() ? rated : QStringLiteral("%1; %2").arg(rated, unrated);
  }
  if (unrated.isEmpty())
    return undetermined;
  // What is known stays said: the level the rated elements would give, after what it lacks.
  const QString without = QStringLiteral("%1: %2").arg(undetermined, unrated);
  if (!worst)
    return without;
  // Only the wording depends on this count: four elements with three unrated leave 1 and give the
  // singular sentence.
  const int rated_count = result.component_infos_.size() - result.unratedComponents(ranges).size();
  // The worst estimate is classified on its own here, since the check's level is undetermined at
  // this point and says nothing about the rated elements.
  const QString known = quality(Core::pcrClassifyEstimate(*worst, ranges), *worst);
  return QStringLiteral("%1; %2").arg(without, rated_count == 1
                                                   ? tr("the rated element is %1").arg(known)
                                                   : tr("the rated elements are %1").arg(known));
}

namespace {

// Picks the text colour by the plain mean of the background's red, green and blue, each from 0 to
// 1. Pure yellow has a mean of 0.67 and gets black text, pure red has 0.33 and gets white; exactly
// 0.5 gets white too.
void setCellLook(QStandardItem* item, int level, const QString& tool_tip) {
  const QColor background = Core::pcrQualityLevelColor(level);
  item->setBackground(QBrush(background));
  const double mean = (background.redF() + background.greenF() + background.blueF()) / 3.0;
  item->setForeground(QBrush(mean > 0.5 ? QColor(0, 0, 0, 255) : QColor(255, 255, 255, 255)));
  item->setText(Core::pcrDisplayName(static_cast<Core::PcrQualityLevel>(level)));
  item->setToolTip(tool_tip);
}

}  // namespace

void setQualityEstimationCellStyles(QStandardItem* item, int level, const VoltageValue& estimate) {
  if (!PELZO_SOFT_ASSERT(item))
    return;
  const QString name = Core::pcrDisplayName(static_cast<Core::PcrQualityLevel>(level));
  setCellLook(item, level,
              level == Core::PcrQualityUndetermined
                  ? tr("Quality estimation: Undetermined")
                  : tr("Quality estimation: %1 (%2)").arg(name, pcrVoltageText(estimate)));
}

void setCheckQualityCellStyles(QStandardItem* item, const PortNetworkPtr& names,
                               const Core::PcrCommonInfo* result,
                               const Core::PcrQualityRanges& ranges, const QString& failure) {
  if (!PELZO_SOFT_ASSERT(item))
    return;
  // `failure` counts only in this branch; with a result present it is ignored.
  if (!result) {
    setCellLook(item, Core::PcrQualityUndetermined,
                failure.isEmpty() ? tr("Quality estimation: Undetermined")
                                  : tr("Quality estimation: Undetermined. %1").arg(failure));
    return;
  }
  setCellLook(item, result->getQualityLevel(ranges),
              tr("Quality estimation: %1").arg(pcrCheckQualityText(names, *result, ranges)));
}

// Ends without a full stop because pcrCheckFailedText adds it when it wraps the clause.
QString pcrDamagedResultReason(const QString& network_name) {
  return tr("the check result of \"%1\" came back damaged and could not be read").arg(network_name);
}

QString pcrCheckFailedText(const QString& reason) {
  return tr("PCR check failed: %1.").arg(reason);
}
