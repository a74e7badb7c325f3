#include "core/cat/cat_next_fext.h"

#include "core/cat/cat_common_p.h"
#include "libraries/sparameters/parameter_matrix.h"
#include "libraries/support/csv.h"
#include "libraries/support/errors.h"
#include "libraries/support/safe_data_stream.h"
#include "libraries/support/text_helpers.h"

#include <QVariant>

#include <algorithm>
#include <cmath>

namespace Core {

// ---- Names ------------------------------------------------------------------------------

QString catNextFextModeNames(qint32 mode) {
  static const QHash<qint32, QString> names = {
      {CatNextFextPassiveTxRxConnection, QStringLiteral("PassiveTxRxConnection")},
      {CatNextFextActiveCableAssembly, QStringLiteral("ActiveCableAssembly")}};
  return names.value(mode);
}

QString catNextFextModeDisplayNames(qint32 mode) {
  static const QHash<qint32, QString> names = {
      {CatNextFextPassiveTxRxConnection, catTr("Passive TxRx Connection")},
      {CatNextFextActiveCableAssembly, catTr("Active Cable Assembly")}};
  return names.value(mode);
}

QString catNextFextCriterionNames(qint32 criterion) {
  static const QHash<qint32, QString> names = {
      {CatNextFextScd21Sdd21, QStringLiteral("SCD21_SDD21")},
      {CatNextFextMaxNext, QStringLiteral("MaxNext")},
      {CatNextFextMaxFext, QStringLiteral("MaxFext")},
      {CatNextFextSdd22, QStringLiteral("SDD22")},
      {CatNextFextScd22, QStringLiteral("SCD22")},
      {CatNextFextScd21, QStringLiteral("SCD21")},
      {CatNextFextScc22, QStringLiteral("SCC22")},
      {CatNextFextSdd11, QStringLiteral("SDD11")},
      {CatNextFextScd11, QStringLiteral("SCD11")}};
  return names.value(criterion);
}

QString catNextFextCriterionDisplayNames(qint32 criterion) {
  static const QHash<qint32, QString> names = {{CatNextFextScd21Sdd21, catTr("SCD21-SDD21")},
                                               {CatNextFextMaxNext, catTr("Max NEXT")},
                                               {CatNextFextMaxFext, catTr("Max FEXT")},
                                               {CatNextFextSdd22, catTr("SDD22")},
                                               {CatNextFextScd22, catTr("SCD22")},
                                               {CatNextFextScd21, catTr("SCD21")},
                                               {CatNextFextScc22, catTr("SCC22")},
                                               {CatNextFextSdd11, catTr("SDD11")},
                                               {CatNextFextScd11, catTr("SCD11")}};
  return names.value(criterion);
}

// ---- Records ----------------------------------------------------------------------------

double CatNextFextSingleCriterionSettings::limitAt(double frequency) const {
  double x = magn_db_at_3ghz + slope_db_per_decade * std::log10(frequency / 3.0e9);
  if (!(max_db > x))
    x = max_db;
  return x > min_db ? x : min_db;
}

SafeDataStream& CatNextFextSingleCriterionSettings::encode(SafeDataStream& stream) const {
  stream << kVersion << min_db << max_db << magn_db_at_3ghz << slope_db_per_decade;
  return stream;
}

SafeDataStream& CatNextFextSingleCriterionSettings::unserialize(SafeDataStream& stream) {
  static const char kFunction[] = "Core::CatNextFextSingleCriterionSettings::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  stream >> min_db >> max_db >> magn_db_at_3ghz >> slope_db_per_decade;
  return stream;
}

namespace {

// Hash maps of records: an int64 count, then id and record per entry. Emptied first; the
// first of two equal ids wins; kept only when the stream stays Ok.
template <class Record>
void writeMap(SafeDataStream& stream, const QHash<qint32, Record>& map) {
  stream << qint64(map.size());
  for (auto it = map.cbegin(); it != map.cend(); ++it) {
    stream << it.key();
    it.value().encode(stream);
  }
}

template <class Record>
void readMap(SafeDataStream& stream, QHash<qint32, Record>& map, qint64 min_record_bytes) {
  map.clear();
  if (!checkStreamStatusForRead(stream, "operator >>"))
    return;
  qint64 count = 0;
  stream >> count;
  if (!stream.ok())
    return;
  if (count < 0 || count > stream.bytesLeft() / (4 + min_record_bytes)) {
    stream.setStatus(QDataStream::ReadCorruptData);
    return;
  }
  QHash<qint32, Record> read;
  for (qint64 i = 0; i < count && stream.ok(); ++i) {
    qint32 id = 0;
    stream >> id;
    Record record;
    record.unserialize(stream);
    if (stream.ok() && !read.contains(id))
      read.insert(id, record);
  }
  if (stream.ok())
    map = std::move(read);
}

}  // namespace

SafeDataStream& CatNextFextModeSettings::encode(SafeDataStream& stream) const {
  stream << kVersion << port_order << mode << f_min << f_max;
  writeMap(stream, criteria);
  return stream;
}

SafeDataStream& CatNextFextModeSettings::unserialize(SafeDataStream& stream) {
  static const char kFunction[] = "Core::CatNextFextModeSettings::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  qint32 read_order = 0;
  qint32 read_mode = 0;
  stream >> read_order >> read_mode >> f_min >> f_max;
  readMap(stream, criteria, 36);
  if (stream.ok()) {
    port_order = read_order;
    mode = read_mode;
  }
  return stream;
}

SafeDataStream& CatNextFextSingleCriterionResult::encode(SafeDataStream& stream) const {
  stream << kVersion;
  catWriteOptionalBool(stream, passed);
  catWriteFailRanges(stream, fail_ranges);
  return stream;
}

SafeDataStream& CatNextFextSingleCriterionResult::unserialize(SafeDataStream& stream) {
  static const char kFunction[] = "Core::CatNextFextSingleCriterionResult::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  catReadOptionalBool(stream, passed);
  catReadFailRanges(stream, fail_ranges);
  return stream;
}

qint64 CatNextFextSingleCriterionResult::encodedSize() const {
  return 4 + 1 + (passed ? 1 : 0) + 8 + 28 * qint64(fail_ranges.size());
}

CatNextFextSingleCriterionResult CatNextFextSingleModeResult::getCriterionResult(
    qint32 criterion) const {
  return criteria.value(criterion);
}

SafeDataStream& CatNextFextSingleModeResult::encode(SafeDataStream& stream) const {
  stream << kVersion;
  writeMap(stream, criteria);
  catWriteOptionalBool(stream, passed);
  return stream;
}

SafeDataStream& CatNextFextSingleModeResult::unserialize(SafeDataStream& stream) {
  static const char kFunction[] = "Core::CatNextFextSingleModeResult::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  readMap(stream, criteria, 13);
  catReadOptionalBool(stream, passed);
  return stream;
}

qint64 CatNextFextSingleModeResult::encodedSize() const {
  qint64 size = 4 + 8 + 1 + (passed ? 1 : 0);
  for (const auto& result : criteria) size += 4 + result.encodedSize();
  return size;
}

CatNextFextSingleCriterionResult CatNextFextResult::getCriterionResult(qint32 mode,
                                                                       qint32 criterion) const {
  return modes.value(mode).getCriterionResult(criterion);
}

SafeDataStream& CatNextFextResult::encode(SafeDataStream& stream) const {
  stream << kVersion;
  writeMap(stream, modes);
  return stream;
}

SafeDataStream& CatNextFextResult::unserialize(SafeDataStream& stream) {
  static const char kFunction[] = "Core::CatNextFextResult::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  readMap(stream, modes, 13);
  return stream;
}

qint64 CatNextFextResult::encodedSize() const {
  qint64 size = 4 + 8;
  for (const auto& result : modes) size += 4 + result.encodedSize();
  return size;
}

// ---- Check ------------------------------------------------------------------------------

double catNextFextCriterionValueDb(const PelzoParameterMatrix& m, qint32 criterion, size_t point) {
  switch (criterion) {
    case CatNextFextScd21Sdd21:
      return m.getDb(3, 0, point) - m.getDb(1, 0, point);
    case CatNextFextMaxNext:
    case CatNextFextMaxFext:
      return m.getDb(1, 0, point);
    case CatNextFextSdd22:
      return m.getDb(1, 1, point);
    case CatNextFextScd22:
      return m.getDb(3, 1, point);
    case CatNextFextScd21:
      return m.getDb(3, 0, point);
    case CatNextFextScc22:
      return m.getDb(3, 3, point);
    case CatNextFextSdd11:
      return m.getDb(0, 0, point);
    case CatNextFextScd11:
      return m.getDb(2, 0, point);
    default:
      return std::numeric_limits<double>::quiet_NaN();
  }
}

bool catNextFextGetCriterionLimits(qint32 criterion, const std::vector<double>& frequencies,
                                   const CatNextFextModeSettings& settings,
                                   std::vector<double>& limit_frequencies,
                                   std::vector<double>& cr_magn_db, size_t& freq_start_index,
                                   size_t& freq_end_index) {
  const auto found = settings.criteria.constFind(criterion);
  if (found == settings.criteria.constEnd())
    return false;
  freq_start_index = std::numeric_limits<size_t>::max();
  freq_end_index = 0;
  bool any = false;
  for (size_t i = 0; i < frequencies.size(); ++i) {
    const double f = frequencies[i];
    if (!(settings.f_min <= f && f <= settings.f_max))
      continue;
    if (freq_start_index == std::numeric_limits<size_t>::max())
      freq_start_index = i;
    freq_end_index = i;
    limit_frequencies.push_back(f);
    cr_magn_db.push_back(found->limitAt(f));
    any = true;
  }
  return any;
}

CatNextFextModeAlgorithm::~CatNextFextModeAlgorithm() = default;

namespace {

// The mixed-mode matrices a check reads, converted once per check instead of once per
// criterion (the conversions give the same matrices every time).
struct CheckMatrices {
  PortNetworkPtr thru;
  PortNetworkPtr max_next;
  PortNetworkPtr max_fext;
  bool next_done = false;
  bool fext_done = false;
};

bool curveFromNetwork(const PortNetworkPtr& pn, qint32 criterion, PelzoParameterMatrix& matrix,
                      std::vector<double>& curve) {
  PELZO_HARD_ASSERT(pn && pn->getMatrix().isValid());
  CAT_HARD_ASSERT_TEXT(pn->getMatrix().getPortDefinitionType() == PortDefinitionHybrid,
                       CAT_HYBRID_CONDITION);
  matrix = pn->getMatrix();
  curve.resize(matrix.getNumFreqs());
  for (size_t i = 0; i < curve.size(); ++i)
    curve[i] = catNextFextCriterionValueDb(matrix, criterion, i);
  return true;
}

// The fail ranges of one criterion's curve against its limit line.
bool checkCurve(qint32 criterion, const PelzoParameterMatrix& matrix,
                const std::vector<double>& curve, const CatNextFextModeSettings& settings,
                CatNextFextSingleCriterionResult& result) {
  const std::vector<double> frequencies = matrix.getFreqValues(0);
  std::vector<double> limit_frequencies;
  std::vector<double> cr_magn_db;
  size_t start = 0;
  size_t end = 0;
  if (!catNextFextGetCriterionLimits(criterion, frequencies, settings, limit_frequencies,
                                     cr_magn_db, start, end))
    return false;
  PELZO_HARD_ASSERT(!limit_frequencies.empty());
  PELZO_HARD_ASSERT(limit_frequencies.size() == cr_magn_db.size());
  PELZO_HARD_ASSERT(start != std::numeric_limits<std::size_t>::max());
  CatFailRangeCollector collector(result.fail_ranges);
  for (size_t i = start; i <= end; ++i)
    collector.addPoint(frequencies[i], curve[i], cr_magn_db.at(i - start));
  collector.finish(frequencies[end]);
  result.passed = result.fail_ranges.isEmpty();
  return true;
}

}  // namespace

bool CatNextFextModeAlgorithm::getMatrixCurveForCriterion(qint32 criterion,
                                                          const CatPortNetworkSystem& pn_system,
                                                          const CatNextFextModeSettings& settings,
                                                          PelzoParameterMatrix& matrix,
                                                          std::vector<double>& curve) const {
  PortNetworkPtr pn = pn_system.getThruDiff(settings.port_order);
  if (criterion == CatNextFextMaxFext || criterion == CatNextFextMaxNext) {
    pn = getMaxFextOrNext(criterion == CatNextFextMaxFext
                              ? pn_system.getFextDiffs(settings.port_order)
                              : pn_system.getNextDiffs(settings.port_order));
    if (!pn)
      return false;
  }
  return curveFromNetwork(pn, criterion, matrix, curve);
}

bool CatNextFextModeAlgorithm::checkMatrixAgainstCurve(
    qint32 criterion, const CatPortNetworkSystem& pn_system,
    const CatNextFextModeSettings& settings, CatNextFextSingleCriterionResult& result) const {
  PelzoParameterMatrix matrix;
  std::vector<double> curve;
  if (!getMatrixCurveForCriterion(criterion, pn_system, settings, matrix, curve))
    return false;
  return checkCurve(criterion, matrix, curve, settings, result);
}

CatNextFextResult CatNextFextModeAlgorithm::check(const CatPortNetworkSystem& pn_system,
                                                  const CatNextFextModeSettings& settings) const {
  PELZO_HARD_ASSERT(pn_system.thru_pn && pn_system.thru_pn->getMatrix().isValid());
  for (const QList<PortNetworkPtr>* list : {&pn_system.next_pns, &pn_system.fext_pns})
    for (const PortNetworkPtr& pn : *list) PELZO_HARD_ASSERT(pn && pn->getMatrix().isValid());
  CheckMatrices matrices;
  CatNextFextSingleModeResult mode_result;
  for (qint32 c : getCriteria()) {
    PortNetworkPtr pn;
    if (c == CatNextFextMaxNext || c == CatNextFextMaxFext) {
      const bool next = c == CatNextFextMaxNext;
      bool& done = next ? matrices.next_done : matrices.fext_done;
      PortNetworkPtr& max = next ? matrices.max_next : matrices.max_fext;
      if (!done) {
        max = getMaxFextOrNext(next ? pn_system.getNextDiffs(settings.port_order)
                                    : pn_system.getFextDiffs(settings.port_order));
        done = true;
      }
      pn = max;
      if (!pn)
        continue;  // no such aggressors
    } else {
      if (!matrices.thru)
        matrices.thru = pn_system.getThruDiff(settings.port_order);
      pn = matrices.thru;
    }
    PelzoParameterMatrix matrix;
    std::vector<double> curve;
    curveFromNetwork(pn, c, matrix, curve);
    CatNextFextSingleCriterionResult criterion_result;
    if (!checkCurve(c, matrix, curve, settings, criterion_result))
      continue;
    if (!mode_result.criteria.contains(c))
      mode_result.criteria.insert(c, criterion_result);
    // The mode passes when every checked criterion passes.
    mode_result.passed =
        mode_result.passed.value_or(true) && criterion_result.passed.value_or(false);
  }
  CatNextFextResult result;
  result.modes.insert(settings.mode, mode_result);
  return result;
}

namespace {

struct CriterionLine {
  qint32 id;
  CatNextFextSingleCriterionSettings line;
};

CatNextFextModeSettings modeDefaults(qint32 mode, const std::vector<CriterionLine>& lines) {
  CatNextFextModeSettings s;
  s.port_order = 0;
  s.mode = mode;
  s.f_min = 1.0e8;
  s.f_max = 6.0e9;
  for (const CriterionLine& c : lines) s.criteria.insert(c.id, c.line);
  return s;
}

const std::vector<CriterionLine>& passiveLines() {
  static const std::vector<CriterionLine> lines = {
      {CatNextFextScd21Sdd21, {-10.0, -10.0, -10.0, 0.0}},
      {CatNextFextMaxNext, {-26.0, -26.0, -26.0, 0.0}},
      {CatNextFextMaxFext, {-26.0, -26.0, -26.0, 0.0}},
      {CatNextFextSdd22, {-10.0, -7.9, 0.0, 13.3}},
      {CatNextFextScd22, {-26.0, -12.7, -10.0, 13.3}},
      {CatNextFextScd21, {-18.0, -18.0, -18.0, 0.0}}};
  return lines;
}

const std::vector<CriterionLine>& activeLines() {
  static const std::vector<CriterionLine> lines = {{CatNextFextScc22, {-6.0, -5.0, 0.0, 13.3}},
                                                   {CatNextFextSdd11, {-10.0, -7.9, 0.0, 13.3}},
                                                   {CatNextFextSdd22, {-10.0, -7.9, 0.0, 13.3}},
                                                   {CatNextFextScd11, {-20.0, -12.7, -10.0, 13.3}},
                                                   {CatNextFextScd22, {-20.0, -12.7, -10.0, 13.3}}};
  return lines;
}

class TableMode : public CatNextFextModeAlgorithm {
 public:
  TableMode(qint32 mode, const std::vector<CriterionLine>& lines) : mode_(mode), lines_(lines) {}
  CatNextFextModeSettings getDefaultSettings() const override {
    return modeDefaults(mode_, lines_);
  }
  std::vector<qint32> getCriteria() const override {
    std::vector<qint32> ids;
    for (const CriterionLine& c : lines_) ids.push_back(c.id);
    return ids;
  }

 private:
  qint32 mode_;
  const std::vector<CriterionLine>& lines_;
};

}  // namespace

CatNextFextModeAlgorithmPtr catCreateNextFextModeAlgorithm(qint32 mode) {
  if (mode == CatNextFextPassiveTxRxConnection)
    return CatNextFextModeAlgorithmPtr(new TableMode(mode, passiveLines()));
  if (mode == CatNextFextActiveCableAssembly)
    return CatNextFextModeAlgorithmPtr(new TableMode(mode, activeLines()));
  return CatNextFextModeAlgorithmPtr();
}

// ---- Report -----------------------------------------------------------------------------

QString catNextFextExportResultsToCsv(const QString& file_path,
                                      const QList<CatPortNetworkSystemPtr>& pn_systems,
                                      const CatNextFextModeSettings& settings,
                                      const QList<CatNextFextResultPtr>& results) {
  if (!PELZO_SOFT_ASSERT(pn_systems.size() == results.size()))
    return catTr("Internal error");
  const CatNextFextModeAlgorithmPtr algorithm = catCreateNextFextModeAlgorithm(settings.mode);
  if (!algorithm)
    return catTr("Internal error");
  const std::vector<qint32> criteria = algorithm->getCriteria();
  const size_t width = 2 + criteria.size();
  std::vector<std::vector<QVariant>> columns(width);
  columns[0].push_back(QStringLiteral("Filename"));
  columns[1].push_back(catNextFextModeDisplayNames(settings.mode));
  for (size_t k = 0; k < criteria.size(); ++k)
    columns[2 + k].push_back(catNextFextCriterionDisplayNames(criteria[k]));

  for (int i = 0; i < pn_systems.size(); ++i) {
    const CatPortNetworkSystemPtr& pn_system = pn_systems[i];
    if (!pn_system)
      continue;
    if (!PELZO_SOFT_ASSERT(pn_system->thru_pn))
      return catTr("Internal error");
    std::vector<std::vector<QVariant>> block(width);
    block[0].push_back(pn_system->thru_pn->getName());
    for (const PortNetworkPtr& pn : pn_system->next_pns) block[0].push_back(pn->getName());
    for (const PortNetworkPtr& pn : pn_system->fext_pns) block[0].push_back(pn->getName());
    // A missing result, or one without this mode, is a system that was not checked.
    const CatNextFextResultPtr& result = results[i];
    const auto mode_entry = result ? result->modes.constFind(settings.mode)
                                   : QHash<qint32, CatNextFextSingleModeResult>::const_iterator();
    const bool checked = result && mode_entry != result->modes.constEnd();
    block[1].push_back(catOptionalBoolToString(checked ? mode_entry->passed : std::nullopt));
    if (checked) {
      for (size_t k = 0; k < criteria.size(); ++k) {
        const auto found = mode_entry->criteria.constFind(criteria[k]);
        if (found == mode_entry->criteria.constEnd())
          continue;
        block[2 + k].push_back(catOptionalBoolToString(found->passed));
        for (const CatCriterionFailRange& range : found->fail_ranges)
          block[2 + k].push_back(catFailRangeToString(range));
      }
    }
    size_t height = 0;
    for (const auto& column : block) height = std::max(height, column.size());
    for (size_t c = 0; c < width; ++c) {
      block[c].resize(height);
      columns[c].insert(columns[c].end(), block[c].begin(), block[c].end());
    }
  }
  const QByteArray bytes = serializeTableToCsv(columns, QByteArray("\n"));
  return saveDataToFile(file_path, bytes.constData(), bytes.size());
}

}  // namespace Core
