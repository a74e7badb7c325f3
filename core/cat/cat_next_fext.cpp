/*
 * Judges a THRU network and its NEXT and FEXT aggressors against dB limit lines over frequency,
 * and streams and reports the outcome. A mode algorithm, built from a table, fixes the criteria
 * and their default limits. Its check validates the networks, brings them to S-parameters at 50
 * ohm, lets CheckCurves deliver one dB curve per criterion and has checkCurve compare it with the
 * limits in [f_min, f_max]. Verdicts are keyed by mode and criterion; the report joins them with
 * coverage notes computed again from the networks, so it needs the settings that were checked.
 */
#include "core/cat/cat_next_fext.h"

#include "core/cat/cat_common_p.h"
#include "core/port_network/port_order_check.h"
#include "libraries/sparameters/parameter_matrix.h"
#include "libraries/support/csv.h"
#include "libraries/support/errors.h"
#include "libraries/support/safe_data_stream.h"
#include "libraries/support/text_helpers.h"

#include <QVariant>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace Core {

// ---- Names ------------------------------------------------------------------------------

QString catNextFextModeNames(qint32 mode) {
  static const QHash<qint32, QString> names = {
      {CatNextFextPassiveTxRxConnection, QStringLiteral("PassiveTxRxConnection")},
      {CatNextFextActiveCableAssembly, QStringLiteral("ActiveCableAssembly")}};
  return names.value(mode);
}

QString catNextFextModeDisplayNames(qint32 mode) {
  // The texts are translated once, on the first call, and kept for the rest of the process. An id
  // outside the table gives an empty string.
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
  // A straight line over log frequency through magn_db_at_3ghz, clamped to [min_db, max_db]. With
  // min -10, max -7.9, 0 dB at 3 GHz and slope 13.3, 300 MHz gives -13.3 and is raised to -10, 600
  // MHz gives about -9.3 and stays, and 1 GHz gives about -6.3 and is lowered to -7.9.
  double x = magn_db_at_3ghz + slope_db_per_decade * std::log10(frequency / 3.0e9);
  // Written as a negation so that a NaN also ends at max_db. That happens for a flat line at 0 Hz,
  // where slope 0 is multiplied by the minus infinity of the logarithm.
  if (!(max_db > x))
    x = max_db;
  return x > min_db ? x : min_db;
}

SafeDataStream& CatNextFextSingleCriterionSettings::encode(SafeDataStream& stream) const {
  // The order of the fields is the stored format and must match unserialize. A version of 4 bytes
  // and four doubles of 8 make the 36 bytes that the map reader of the mode settings counts on.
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
  // QHash has no defined order, so two equal maps may be written with their entries in a different
  // order; readers must not rely on it.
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
  // Each entry takes at least 4 bytes of id plus the smallest record, so a count the remaining
  // bytes cannot hold is corrupt and is refused before any entry is read. With records of 36
  // bytes, 100 bytes left allow a count of 2 at most.
  if (count < 0 || count > stream.bytesLeft() / (4 + min_record_bytes)) {
    stream.setStatus(QDataStream::ReadCorruptData);
    return;
  }
  QHash<qint32, Record> read;
  for (qint64 i = 0; i < count && stream.ok(); ++i) {
    qint32 id = 0;
    stream >> id;
    // A fresh record per entry, so that no field of the entry before it can carry over.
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
  // Order and mode go through locals and reach the members only when the whole record, criteria
  // included, was read; after a failure they keep their earlier values.
  qint32 read_order = 0;
  qint32 read_mode = 0;
  stream >> read_order >> read_mode >> f_min >> f_max;
  // 36 is the size of one encoded CatNextFextSingleCriterionSettings and must follow any change of
  // its fields; set too high, it would make the map reader refuse good streams.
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
  // Version, the flag of the optional and its value when there is one, the int64 count of the
  // ranges and 28 bytes per range. A verdict with two fail ranges takes 4 + 1 + 1 + 8 + 56 = 70
  // bytes.
  return 4 + 1 + (passed ? 1 : 0) + 8 + 28 * qint64(fail_ranges.size());
}

CatNextFextSingleCriterionResult CatNextFextSingleModeResult::getCriterionResult(
    qint32 criterion) const {
  // A criterion that was not checked comes back as a default record, without a verdict and without
  // ranges, so callers have to tell a missing verdict from a failure.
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
  // The smallest criterion result is 13 bytes: version 4, the flag of an empty optional 1, and an
  // empty list's count 8.
  readMap(stream, criteria, 13);
  catReadOptionalBool(stream, passed);
  return stream;
}

qint64 CatNextFextSingleModeResult::encodedSize() const {
  // The fixed part is the version, the map's count and the optional; each map entry then adds its
  // 4-byte id to the size of its record. This has to stay in step with encode and writeMap.
  qint64 size = 4 + 8 + 1 + (passed ? 1 : 0);
  for (const auto& result : criteria) size += 4 + result.encodedSize();
  return size;
}

CatNextFextSingleCriterionResult CatNextFextResult::getCriterionResult(qint32 mode,
                                                                       qint32 criterion) const {
  // A missing mode yields a default mode result, whose empty map in turn yields a default
  // criterion result, so no combination of ids needs a test beforehand.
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
  // A mode result also takes 13 bytes at least: version 4, the count of an empty map 8 and the
  // flag of an empty optional 1.
  readMap(stream, modes, 13);
  return stream;
}

qint64 CatNextFextResult::encodedSize() const {
  qint64 size = 4 + 8;
  for (const auto& result : modes) size += 4 + result.encodedSize();
  return size;
}

// ---- Check ------------------------------------------------------------------------------

namespace {

using Element = std::pair<size_t, size_t>;

// The mixed-mode elements (row, column) of a criterion's value: the dB value of the first, less
// that of the second when there are two; none for an unknown id.
std::vector<Element> criterionElements(qint32 criterion) {
  // Indices 0 and 1 are the differential ports 1 and 2, indices 2 and 3 the common-mode ones, with
  // the row as output and the column as input. SCD21, common out at port 2 from differential in at
  // port 1, is therefore (3, 0). Max NEXT and Max FEXT are SDD21 too, but of the aggressors
  // instead of the THRU. The switch in catNextFextCriterionValueDb must name the same elements.
  switch (criterion) {
    case CatNextFextScd21Sdd21:
      return {{3, 0}, {1, 0}};
    case CatNextFextMaxNext:
    case CatNextFextMaxFext:
      return {{1, 0}};
    case CatNextFextSdd22:
      return {{1, 1}};
    case CatNextFextScd22:
      return {{3, 1}};
    case CatNextFextScd21:
      return {{3, 0}};
    case CatNextFextScc22:
      return {{3, 3}};
    case CatNextFextSdd11:
      return {{0, 0}};
    case CatNextFextScd11:
      return {{2, 0}};
    default:
      return {};
  }
}

}  // namespace

// The elements of criterionElements, read per point without building a list.
double catNextFextCriterionValueDb(const PelzoParameterMatrix& m, qint32 criterion, size_t point) {
  switch (criterion) {
    case CatNextFextScd21Sdd21:
      // A ratio of the two magnitudes becomes a difference in dB: SCD21 at -25 dB and SDD21 at -5
      // dB give -20 dB.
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
      // NaN marks an unknown id at every point, the same answer CheckCurves::get gives for a
      // criterion without elements.
      return std::numeric_limits<double>::quiet_NaN();
  }
}

bool catNextFextGetCriterionLimits(qint32 criterion, const std::vector<double>& frequencies,
                                   const CatNextFextModeSettings& settings,
                                   std::vector<double>& limit_frequencies,
                                   std::vector<double>& cr_magn_db, size_t& freq_start_index,
                                   size_t& freq_end_index) {
  // A criterion without a line in the settings returns before any output is touched, so the
  // indices mean something only after true.
  const auto found = settings.criteria.constFind(criterion);
  if (found == settings.criteria.constEnd())
    return false;
  freq_start_index = std::numeric_limits<size_t>::max();
  freq_end_index = 0;
  bool any = false;
  // Points are appended to the two vectors, which the caller must pass in empty. The frequencies
  // have to ascend: only then are the points in the range adjacent, and the limit of point i
  // stands at i - freq_start_index. For 50 MHz, 100 MHz, 1 GHz and 7 GHz with a range of 100 MHz
  // to 6 GHz, the indices are 1 and 2 and two limits are written.
  for (size_t i = 0; i < frequencies.size(); ++i) {
    const double f = frequencies[i];
    // Both ends of the range belong to it, and a NaN frequency fails the comparison and is left
    // out.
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

// Fills the curve from a network already in mixed-mode form and hands its matrix out as well,
// since callers take the frequency points from there. There is no false result; a network that
// does not qualify is dealt with by catRequireNetwork.
bool curveFromNetwork(const PortNetworkPtr& pn, qint32 criterion, PelzoParameterMatrix& matrix,
                      std::vector<double>& curve) {
  catRequireNetwork(pn, catTr("NEXT / FEXT"), true);
  matrix = pn->getMatrix();
  curve.resize(matrix.getNumFreqs());
  for (size_t i = 0; i < curve.size(); ++i)
    curve[i] = catNextFextCriterionValueDb(matrix, criterion, i);
  return true;
}

using Curve = CatNextFextCriterionCurve;

// The curves of one check. The check reads a handful of mixed-mode components of the THRU and
// SDD21 of every aggressor, so it takes just those components from the stored networks instead
// of converting clones of whole networks and every element's dB and angle; the values are
// those of the converted networks to the last bit. Networks that only a converted clone gives
// (already mixed-mode ones, for example) go the way of getMatrixCurveForCriterion.
class CheckCurves {
 public:
  // Collects the distinct THRU elements that the criteria need, so that one read serves them all.
  // For the passive mode these are (3, 0), (1, 0), (1, 1) and (3, 1): SCD21 adds nothing, because
  // SCD21-SDD21 already brought (3, 0). Algorithm, system and settings are held by reference and
  // must outlive the object.
  CheckCurves(const CatNextFextModeAlgorithm& algorithm, const CatPortNetworkSystem& pn_system,
              const CatNextFextModeSettings& settings, const std::vector<qint32>& criteria)
      : algorithm_(algorithm), pn_system_(pn_system), settings_(settings) {
    for (qint32 c : criteria)
      if (c != CatNextFextMaxNext && c != CatNextFextMaxFext)
        for (const Element& e : criterionElements(c))
          if (std::find(thru_elements_.begin(), thru_elements_.end(), e) == thru_elements_.end())
            thru_elements_.push_back(e);
  }

  // False for Max NEXT/FEXT without such aggressors.
  bool get(qint32 criterion, Curve& curve) {
    // The maxima do not depend on the THRU read at all; each kind decides for itself between the
    // direct way and the clones.
    if (criterion == CatNextFextMaxNext || criterion == CatNextFextMaxFext)
      return maximum(criterion, curve);
    // When the direct read fails, every THRU criterion goes through the clone, so the THRU curves
    // of one check all come from the same source.
    if (!thruRead())
      return fromClone(criterion, curve);
    curve.frequencies = thru_frequencies_;
    const std::vector<Element> elements = criterionElements(criterion);
    curve.values.assign(thru_frequencies_.size(), std::numeric_limits<double>::quiet_NaN());
    // An unknown id has no elements; its curve stays NaN at every point, and elements[0] below
    // must not be reached.
    if (elements.empty())
      return true;
    const std::vector<double>& a = thruDb(elements[0]);
    if (elements.size() == 1) {
      curve.values = a;
    } else {
      const std::vector<double>& b = thruDb(elements[1]);
      for (size_t i = 0; i < a.size(); ++i) curve.values[i] = a[i] - b[i];
    }
    return true;
  }

 private:
  // The THRU's components, read once; false when only a converted clone has them.
  bool thruRead() {
    // The attempt is marked before it is made, so a network the direct read cannot serve is tried
    // once and not again for each further criterion.
    if (!thru_tried_) {
      thru_tried_ = true;
      thru_ok_ =
          catDifferentialDb(pn_system_.thru_pn, settings_.port_order, thru_elements_, thru_db_);
      if (thru_ok_)
        thru_frequencies_ = pn_system_.thru_pn->getMatrix().getFreqValues(0);
    }
    return thru_ok_;
  }

  // Finds the values by the element's position, as thru_db_ runs parallel to thru_elements_. The
  // element must be among those the constructor collected, so get may be asked only for criteria
  // that were passed there.
  const std::vector<double>& thruDb(const Element& element) const {
    const auto found = std::find(thru_elements_.begin(), thru_elements_.end(), element);
    PELZO_HARD_ASSERT(found != thru_elements_.end());
    return thru_db_[size_t(found - thru_elements_.begin())];
  }

  // SDD21 of the element-wise maximum over the aggressors (getMaxFextOrNext of their
  // differential copies), computed once per kind.
  bool maximum(qint32 criterion, Curve& curve) {
    const bool next = criterion == CatNextFextMaxNext;
    // References to the members of the kind asked for, so the code below serves NEXT and FEXT
    // alike.
    std::optional<Curve>& cached = next ? max_next_ : max_fext_;
    bool& done = next ? next_done_ : fext_done_;
    // The done flag is separate from the cached curve because "no aggressors" is an outcome too:
    // it leaves the cache empty, and later calls return false without looking again.
    if (!done) {
      done = true;
      const QList<PortNetworkPtr>& networks = next ? pn_system_.next_pns : pn_system_.fext_pns;
      if (!networks.isEmpty()) {
        Curve max;
        if (!maximumOfElements(networks, max) && !maximumOfClones(criterion, max))
          return false;
        cached = std::move(max);
      }
    }
    if (!cached)
      return false;
    // Copied, not moved: the caller may move its curve on, as check does, while the cache has to
    // stay whole for a repeated request.
    curve = *cached;
    return true;
  }

  // Reads SDD21 alone from each aggressor. If one of them cannot be read directly, it gives up for
  // the whole list, and the clones then serve all of them, so a maximum is not mixed from both
  // ways. The list must not be empty.
  bool maximumOfElements(const QList<PortNetworkPtr>& networks, Curve& max) const {
    std::vector<std::vector<double>> sdd21s;
    for (const PortNetworkPtr& pn : networks) {
      std::vector<std::vector<double>> db;
      if (!catDifferentialDb(pn, settings_.port_order, {{1, 0}}, db))
        return false;
      sdd21s.push_back(std::move(db[0]));
    }
    // The aggressors are valid (checked first) and mixed mode once converted; their points must
    // be the first one's.
    max.frequencies = networks.first()->getMatrix().getFreqValues(0);
    for (const PortNetworkPtr& pn : networks)
      catCheckSameFrequencyPoints(max.frequencies, pn->getMatrix().getFreqValues(0));
    // The maximum is taken element by element over whole matrices: aggressors of another size
    // are refused as that aggregation refuses them, though SDD21 alone is read here.
    const pelzo_int32 ports = networks.first()->getMatrix().getNumPorts();
    for (const PortNetworkPtr& pn : networks)
      CAT_HARD_ASSERT_TEXT(pn->getMatrix().getNumPorts() == ports,
                           "data_first.size() == other_data_first.size()");
    // Starts from the first aggressor and raises each point to the largest value. Taking the
    // maximum in dB is the same as taking it of the magnitudes, since the logarithm keeps their
    // order: -40 dB and -35 dB give -35 dB. The shared index is why the frequency points had to be
    // compared before.
    max.values = sdd21s.front();
    for (const std::vector<double>& sdd21 : sdd21s)
      for (size_t i = 0; i < max.values.size(); ++i)
        max.values[i] = std::max(max.values[i], sdd21[i]);
    return true;
  }

  // The slower way for aggressors the direct read does not serve: the algorithm converts and
  // aggregates whole networks, and the frequency points come from the matrix it hands back.
  bool maximumOfClones(qint32 criterion, Curve& max) const {
    PelzoParameterMatrix matrix;
    if (!algorithm_.getMatrixCurveForCriterion(criterion, pn_system_, settings_, matrix,
                                               max.values))
      return false;
    max.frequencies = matrix.getFreqValues(0);
    return true;
  }

  bool fromClone(qint32 criterion, Curve& curve) {
    // The converted THRU is kept, so that several criteria falling back to it share one
    // conversion.
    if (!thru_clone_)
      thru_clone_ = pn_system_.getThruDiff(settings_.port_order);
    PelzoParameterMatrix matrix;
    curveFromNetwork(thru_clone_, criterion, matrix, curve.values);
    curve.frequencies = matrix.getFreqValues(0);
    return true;
  }

  const CatNextFextModeAlgorithm& algorithm_;
  const CatPortNetworkSystem& pn_system_;
  const CatNextFextModeSettings& settings_;
  // The constructor fixes this list; thru_db_ has one vector per entry, in the same order.
  std::vector<Element> thru_elements_;
  bool thru_tried_ = false;
  bool thru_ok_ = false;
  std::vector<std::vector<double>> thru_db_;
  std::vector<double> thru_frequencies_;
  PortNetworkPtr thru_clone_;
  bool next_done_ = false;
  bool fext_done_ = false;
  std::optional<Curve> max_next_;
  std::optional<Curve> max_fext_;
};

// The fail ranges of one criterion's curve against its limit line.
bool checkCurve(qint32 criterion, const Curve& curve, const CatNextFextModeSettings& settings,
                CatNextFextSingleCriterionResult& result) {
  const std::vector<double>& frequencies = curve.frequencies;
  std::vector<double> limit_frequencies;
  std::vector<double> cr_magn_db;
  size_t start = 0;
  size_t end = 0;
  // Two cases end here: the settings hold no line for the criterion, or no point lies in the
  // range. The result is left as it was in both, and check tells them apart through
  // settings.criteria.
  if (!catNextFextGetCriterionLimits(criterion, frequencies, settings, limit_frequencies,
                                     cr_magn_db, start, end))
    return false;
  PELZO_HARD_ASSERT(!limit_frequencies.empty());
  PELZO_HARD_ASSERT(limit_frequencies.size() == cr_magn_db.size());
  PELZO_HARD_ASSERT(start != std::numeric_limits<std::size_t>::max());
  CatFailRangeCollector collector(result.fail_ranges);
  // The curve covers all points of the network, the limits just those in the range, hence i for
  // the one and i - start for the other. Both indices are inclusive, and the call above guarantees
  // at least one point.
  for (size_t i = start; i <= end; ++i)
    collector.addPoint(frequencies[i], curve.values.at(i), cr_magn_db.at(i - start));
  // The collector writes into result.fail_ranges, so the verdict is taken only after it has been
  // finished with the last frequency compared.
  collector.finish(frequencies[end]);
  result.passed = result.fail_ranges.isEmpty();
  return true;
}

}  // namespace

// Converts the whole system and every element for a single criterion, which is why check goes
// through CheckCurves and comes here just for the aggressors that need it. False means that there
// is no network to take a maximum from.
bool CatNextFextModeAlgorithm::getMatrixCurveForCriterion(qint32 criterion,
                                                          const CatPortNetworkSystem& stored,
                                                          const CatNextFextModeSettings& settings,
                                                          PelzoParameterMatrix& matrix,
                                                          std::vector<double>& curve) const {
  const CatPortNetworkSystem pn_system = catSystemScatteringAt(stored);
  PortNetworkPtr pn = pn_system.getThruDiff(settings.port_order);
  if (criterion == CatNextFextMaxFext || criterion == CatNextFextMaxNext) {
    pn = getMaxFextOrNext(criterion == CatNextFextMaxFext
                              ? pn_system.getFextDiffs(settings.port_order)
                              : pn_system.getNextDiffs(settings.port_order));
    // A null maximum stands for a system without aggressors of the kind, which is not an error.
    if (!pn)
      return false;
  }
  return curveFromNetwork(pn, criterion, matrix, curve);
}

// Checks one criterion on its own through the converted networks, with nothing cached between
// calls. False leaves the criterion unchecked: no such aggressors, no limit line or no point in
// the range.
bool CatNextFextModeAlgorithm::checkMatrixAgainstCurve(
    qint32 criterion, const CatPortNetworkSystem& pn_system,
    const CatNextFextModeSettings& settings, CatNextFextSingleCriterionResult& result) const {
  PelzoParameterMatrix matrix;
  Curve curve;
  if (!getMatrixCurveForCriterion(criterion, pn_system, settings, matrix, curve.values))
    return false;
  curve.frequencies = matrix.getFreqValues(0);
  return checkCurve(criterion, curve, settings, result);
}

CatNextFextResult CatNextFextModeAlgorithm::check(const CatPortNetworkSystem& stored,
                                                  const CatNextFextModeSettings& settings,
                                                  CatNextFextCriterionCurves* tested) const {
  // Every criterion reads the points in [f_min, f_max]: a value without a number elsewhere
  // judges nothing and is named in the coverage notes instead.
  const CatReadRanges read = {{settings.f_min, settings.f_max}};
  // Validation comes before the conversion and before the THRU is dereferenced below. All
  // aggressors are validated, even in a mode whose criteria do not use them.
  catRequireNetwork(stored.thru_pn, catTr("THRU"), false, read);
  for (const PortNetworkPtr& pn : stored.next_pns)
    catRequireNetwork(pn, catTr("NEXT"), false, read);
  for (const PortNetworkPtr& pn : stored.fext_pns)
    catRequireNetwork(pn, catTr("FEXT"), false, read);
  // The envelopes are levels of S-parameters at 50 ohm: Z, Y, T or ABCD files and other
  // references are judged on that form of the same networks.
  const CatPortNetworkSystem pn_system = catSystemScatteringAt(stored);
  // The crosstalk is judged against the THRU's differential through path: a port order that
  // misses it is named rather than passed off as a weak channel.
  portOrderRequireTransmission(*pn_system.thru_pn, settings.port_order);
  const std::vector<qint32> criteria = getCriteria();
  CheckCurves curves(*this, pn_system, settings, criteria);
  // Curves of an earlier call must not mix with those of this one.
  if (tested)
    tested->clear();
  CatNextFextSingleModeResult mode_result;
  bool unchecked = false;
  for (qint32 c : criteria) {
    Curve curve;
    if (!curves.get(c, curve))
      continue;  // no such aggressors
    CatNextFextSingleCriterionResult criterion_result;
    const bool limited = checkCurve(c, curve, settings, criterion_result);
    // The curve is handed out even when it has no limit line or no point in the range. It is
    // moved, so this has to follow checkCurve, which still reads it.
    if (tested && !tested->contains(c))
      tested->insert(c, std::move(curve));
    if (!limited) {
      // Networks with no point in the range: what they feed was never compared.
      unchecked = unchecked || settings.criteria.contains(c);
      continue;
    }
    if (!mode_result.criteria.contains(c))
      mode_result.criteria.insert(c, criterion_result);
    // The mode passes when every checked criterion passes.
    mode_result.passed =
        mode_result.passed.value_or(true) && criterion_result.passed.value_or(false);
  }
  // A failure stands; a pass claims only what was compared, and with a criterion left out for
  // lack of points it is not given.
  if (unchecked && mode_result.passed.value_or(false))
    mode_result.passed.reset();
  CatNextFextResult result;
  // Stored under the mode of the settings, which is the key the report looks up, so the settings
  // must belong to this algorithm's mode.
  result.modes.insert(settings.mode, mode_result);
  return result;
}

QList<CatCoverageNote> CatNextFextModeAlgorithm::coverageNotes(
    const CatPortNetworkSystem& pn_system, const CatNextFextModeSettings& settings) const {
  // The THRU criteria share one set of frequency points and therefore one note; the two lists grow
  // together, name by id. Max NEXT and Max FEXT depend on other networks and get notes of their
  // own.
  QList<qint32> thru_criteria;
  QStringList thru_names;
  QList<CatCoverageNote> notes;
  // Adds at most one note for a group of criteria. A group without criteria, or without networks
  // to feed it, has nothing to say, which keeps a missing kind of aggressor from being reported as
  // uncovered.
  auto add = [&](const QList<qint32>& criteria, const QStringList& names,
                 const QList<PortNetworkPtr>& networks, const QString& role) {
    if (criteria.isEmpty() || networks.isEmpty() || !networks.first())
      return;
    // Every aggressor of a kind has the first one's points (refused otherwise).
    CatCoverageNote note;
    note.criteria = criteria;
    if (catRangeCoverageNote(catJoinedNames(names), names.size() > 1,
                             catNetworksText(networks, role),
                             catRangeCoverage(networks.first()->getMatrix().getFreqValues(0),
                                              settings.f_min, settings.f_max),
                             settings.f_min, settings.f_max, note))
      notes.append(note);
  };
  QList<qint32> next;
  QList<qint32> fext;
  for (qint32 c : getCriteria()) {
    // Follows check: a criterion without a limit line is not judged, so its coverage is of no
    // interest.
    if (!settings.criteria.contains(c))
      continue;
    if (c == CatNextFextMaxNext) {
      next << c;
    } else if (c == CatNextFextMaxFext) {
      fext << c;
    } else if (!thru_criteria.contains(c)) {
      thru_criteria << c;
      thru_names << catNextFextCriterionDisplayNames(c);
    }
  }
  add(thru_criteria, thru_names, {pn_system.thru_pn}, catTr("THRU"));
  add(next, {catNextFextCriterionDisplayNames(CatNextFextMaxNext)}, pn_system.next_pns,
      catTr("NEXT"));
  add(fext, {catNextFextCriterionDisplayNames(CatNextFextMaxFext)}, pn_system.fext_pns,
      catTr("FEXT"));
  const CatReadRanges read = {{settings.f_min, settings.f_max}};
  auto unread = [&](const PortNetworkPtr& pn, const QString& role) {
    CatCoverageNote note;
    if (catUnreadValuesNote(pn, role, read, note))
      notes.append(note);
  };
  // These notes are per network and not per group, as each file can hold values without a number
  // at points of its own. They come after the range notes, and the report prints them in that
  // order.
  unread(pn_system.thru_pn, catTr("THRU"));
  for (const PortNetworkPtr& pn : pn_system.next_pns) unread(pn, catTr("NEXT"));
  for (const PortNetworkPtr& pn : pn_system.fext_pns) unread(pn, catTr("FEXT"));
  return notes;
}

QString catNextFextModeVerdictText(const CatNextFextSingleModeResult& result,
                                   const QList<CatCoverageNote>& notes) {
  // A missing verdict is explained by the criteria left unchecked, such as "- (Max NEXT not
  // checked)", and a pass is qualified when a note covers its range in part. A failure keeps its
  // plain text, since points that were not compared cannot undo it.
  QStringList unchecked;
  bool part = false;
  for (const CatCoverageNote& note : notes) {
    part = part || note.kind == CatCoverageNote::Part;
    if (note.kind == CatCoverageNote::Unchecked)
      for (qint32 c : note.criteria) unchecked << catNextFextCriterionDisplayNames(c);
  }
  if (!result.passed.has_value() && !unchecked.isEmpty())
    return catTr("- (%1 not checked)").arg(catJoinedNames(unchecked));
  if (result.passed.value_or(false) && part)
    return catTr("Yes (checked in part)");
  return catOptionalBoolToString(result.passed);
}

namespace {

// One row of a mode's table: a criterion and its default limit line.
struct CriterionLine {
  qint32 id;
  CatNextFextSingleCriterionSettings line;
};

CatNextFextModeSettings modeDefaults(qint32 mode, const std::vector<CriterionLine>& lines) {
  CatNextFextModeSettings s;
  s.port_order = 0;
  s.mode = mode;
  // The default range is 100 MHz to 6 GHz, both ends included, in Hz like the frequencies of the
  // networks.
  s.f_min = 1.0e8;
  s.f_max = 6.0e9;
  for (const CriterionLine& c : lines) s.criteria.insert(c.id, c.line);
  return s;
}

// The order of the rows is the order in which check works and the report lays out its columns.
// Rows with equal levels and slope 0 are flat: Max NEXT has the limit -26 dB at every frequency.
// The table is static because TableMode keeps a reference to it.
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

// There is no crosstalk criterion here, so aggressors of the system are validated but do not enter
// the verdict.
const std::vector<CriterionLine>& activeLines() {
  static const std::vector<CriterionLine> lines = {{CatNextFextScc22, {-6.0, -5.0, 0.0, 13.3}},
                                                   {CatNextFextSdd11, {-10.0, -7.9, 0.0, 13.3}},
                                                   {CatNextFextSdd22, {-10.0, -7.9, 0.0, 13.3}},
                                                   {CatNextFextScd11, {-20.0, -12.7, -10.0, 13.3}},
                                                   {CatNextFextScd22, {-20.0, -12.7, -10.0, 13.3}}};
  return lines;
}

// A mode that is nothing but its table: the same rows give the criteria and the default lines, so
// each criterion has a limit in the default settings. The check itself is inherited.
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
  // A reference, not a copy, so the table must live as long as the algorithm; the function-local
  // statics above do.
  const std::vector<CriterionLine>& lines_;
};

}  // namespace

// Any other id gives a null pointer, which callers have to test, as settings can come from a
// stream with any mode in them.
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
  // Systems and results are matched by index, so lists of different length cannot be reported. The
  // file is written at the very end, and leaving early with an error text does not touch it.
  if (!PELZO_SOFT_ASSERT(pn_systems.size() == results.size()))
    return catTr("Internal error");
  const CatNextFextModeAlgorithmPtr algorithm = catCreateNextFextModeAlgorithm(settings.mode);
  if (!algorithm)
    return catTr("Internal error");
  const std::vector<qint32> criteria = algorithm->getCriteria();
  // What the check could not read of a system stands beside its verdicts, as on the screen: in
  // a last column "Notes", written only when a system has a note, so that a report of wholly
  // covered systems keeps its layout.
  QList<QList<CatCoverageNote>> notes;
  bool any_note = false;
  // A pass of its own over the systems, because the number of columns has to be known before the
  // first block is laid out. A list is appended for every system, an empty one for those not
  // checked, so that notes[i] belongs to pn_systems[i].
  for (int i = 0; i < pn_systems.size(); ++i) {
    const bool checked = pn_systems[i] && results[i] && results[i]->modes.contains(settings.mode);
    notes.append(checked ? algorithm->coverageNotes(*pn_systems[i], settings)
                         : QList<CatCoverageNote>());
    any_note = any_note || !notes.last().isEmpty();
  }
  // File name and mode verdict come first, then one column per criterion: the six passive criteria
  // make 8 columns, or 9 with notes.
  const size_t notes_column = 2 + criteria.size();
  const size_t width = notes_column + (any_note ? 1 : 0);
  // The table is kept column by column, the first cell of each being its heading.
  std::vector<std::vector<QVariant>> columns(width);
  columns[0].push_back(QStringLiteral("Filename"));
  columns[1].push_back(catNextFextModeDisplayNames(settings.mode));
  for (size_t k = 0; k < criteria.size(); ++k)
    columns[2 + k].push_back(catNextFextCriterionDisplayNames(criteria[k]));
  if (any_note)
    columns[notes_column].push_back(QStringLiteral("Notes"));

  for (int i = 0; i < pn_systems.size(); ++i) {
    const CatPortNetworkSystemPtr& pn_system = pn_systems[i];
    if (!pn_system)
      continue;
    if (!PELZO_SOFT_ASSERT(pn_system->thru_pn))
      return catTr("Internal error");
    // Each system is built as a block of its own, as its columns fill to different lengths: one
    // row per file name, per fail range and per note.
    std::vector<std::vector<QVariant>> block(width);
    block[0].push_back(pn_system->thru_pn->getName());
    for (const PortNetworkPtr& pn : pn_system->next_pns) block[0].push_back(pn->getName());
    for (const PortNetworkPtr& pn : pn_system->fext_pns) block[0].push_back(pn->getName());
    // A missing result, or one without this mode, is a system that was not checked.
    const CatNextFextResultPtr& result = results[i];
    // The default iterator is only a filler for a missing result; checked tests the result first,
    // so the iterator is neither compared nor dereferenced then.
    const auto mode_entry = result ? result->modes.constFind(settings.mode)
                                   : QHash<qint32, CatNextFextSingleModeResult>::const_iterator();
    const bool checked = result && mode_entry != result->modes.constEnd();
    // The verdict of the mode stands on the first row of the block, beside the name of the THRU.
    block[1].push_back(checked ? catNextFextModeVerdictText(*mode_entry, notes[i])
                               : catOptionalBoolToString(std::nullopt));
    if (checked) {
      for (size_t k = 0; k < criteria.size(); ++k) {
        const auto found = mode_entry->criteria.constFind(criteria[k]);
        if (found == mode_entry->criteria.constEnd()) {
          // Left out for want of points in its range: said, where a criterion without
          // aggressors stays empty.
          const QString unchecked = catVerdictText(std::nullopt, criteria[k], notes[i]);
          // Any text other than the plain one for "no verdict" means that the notes name this
          // criterion as unchecked.
          if (unchecked != catOptionalBoolToString(std::nullopt))
            block[2 + k].push_back(unchecked);
          continue;
        }
        // The verdict takes the first row of the cell column, and the fail ranges follow below it,
        // one per row.
        block[2 + k].push_back(catVerdictText(found->passed, criteria[k], notes[i]));
        for (const CatCriterionFailRange& range : found->fail_ranges)
          block[2 + k].push_back(catFailRangeToString(range));
      }
    }
    // One sentence per line of the block, from its first line on.
    if (any_note)
      for (const CatCoverageNote& note : notes[i]) block[notes_column].push_back(note.text);
    // All columns are padded with empty cells to the longest one, so the next system starts on the
    // same row everywhere. Five file names beside a criterion with a verdict and six fail ranges
    // give a block of 7 rows.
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
