/*
 * Maps the seven IL/RL criterion ids to their names through tables built on first use, and derives
 * the way back from the stored names, so the two directions cannot drift apart.
 */
#include "plugins/tool_cat_ilrl_envelope/cat_ilrl_criterion_names.h"

#include "core/cat/cat_ilrl.h"

#include <QCoreApplication>
#include <QHash>

// An unknown id gives a null string. Settings hold these spellings, so a changed one would no
// longer be found by catILRLCriterionIdsByName().
QString catILRLCriterionNames(int id) {
  static const QHash<int, QString> names = {
      {Core::CatILRLZeroLengthTestLoad, QStringLiteral("ZeroLengthTestLoad")},
      {Core::CatILRLTCTFTestLoadIT30, QStringLiteral("TCTFTestLoadIT30")},
      {Core::CatILRLTCTFTestLoadCT30, QStringLiteral("TCTFTestLoadCT30")},
      {Core::CatILRLTCTFTestLoadIT15, QStringLiteral("TCTFTestLoadIT15")},
      {Core::CatILRLTCTFTestLoadCT15, QStringLiteral("TCTFTestLoadCT15")},
      {Core::CatILRLLowLossTCTFTestLoad, QStringLiteral("LowLossTCTFTestLoad")},
      {Core::CatILRLCustomCSV, QStringLiteral("CustomCSV")}};
  return names.value(id);
}

// The texts are translated once, on the first call, and then kept, so a translator must be
// installed before that.
QString catILRLCriterionDisplayNames(int id) {
  static const QHash<int, QString> names = {
      {Core::CatILRLZeroLengthTestLoad,
       QCoreApplication::translate("QObject", "Zero-length test load")},
      {Core::CatILRLTCTFTestLoadIT30,
       QCoreApplication::translate("QObject", "TCTF test load IT 3.0")},
      {Core::CatILRLTCTFTestLoadCT30,
       QCoreApplication::translate("QObject", "TCTF test load CT 3.0")},
      {Core::CatILRLTCTFTestLoadIT15,
       QCoreApplication::translate("QObject", "TCTF test load IT 1.5")},
      {Core::CatILRLTCTFTestLoadCT15,
       QCoreApplication::translate("QObject", "TCTF test load CT 1.5")},
      {Core::CatILRLLowLossTCTFTestLoad,
       QCoreApplication::translate("QObject", "Low-loss TCTF test load")},
      {Core::CatILRLCustomCSV, QCoreApplication::translate("QObject", "Custom CSV files")}};
  return names.value(id);
}

int catILRLCriterionIdsByName(const QString& name) {
  static const QHash<QString, int> ids = [] {
    QHash<QString, int> table;
    // Relies on the ids being consecutive between these two ends. A gap would insert an empty
    // name, which would then resolve to that id and not to -1.
    for (int id = Core::CatILRLZeroLengthTestLoad; id <= Core::CatILRLCustomCSV; ++id)
      table.insert(catILRLCriterionNames(id), id);
    return table;
  }();
  return ids.value(name, -1);
}
