/*
 * Provides the common groundwork for checks on a THRU channel and its NEXT and FEXT aggressors.
 * Systems are gathered from Touchstone files by name or read from a stream, brought to
 * S-parameters at one reference, converted to mixed mode on copies, and combined per aggressor
 * kind into a maximum or a power sum. Data that a check cannot use raises an error, while data
 * outside the frequencies it reads becomes a note that later shapes the verdict text. File loading
 * reports problems as returned text, and stream reading reports them through the state of the
 * stream.
 */
#include "core/cat/cat_common.h"

#include "core/cat/cat_common_p.h"
#include "core/port_network/scattering_reference.h"
#include "libraries/sparameters/complex_representation.h"
#include "libraries/sparameters/parameter_matrix.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/safe_data_stream.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support/units.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Core {

// ---- Fail ranges ------------------------------------------------------------------------

SafeDataStream& CatCriterionFailRange::encode(SafeDataStream& stream) const {
  // The order is the stored layout, and unserialize must read it the same way.
  stream << kVersion << start_freq_ << stop_freq_ << margin_db_;
  return stream;
}

SafeDataStream& CatCriterionFailRange::unserialize(SafeDataStream& stream) {
  static const char kFunction[] = "Core::CatCriterionFailRange::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  // The one version serves as both lowest and highest accepted number, so a changed layout needs a
  // new number and a wider range here.
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  stream >> start_freq_ >> stop_freq_ >> margin_db_;
  return stream;
}

// Frequencies are kept in Hz and shown in MHz with six significant digits: 2.1e9 reads as 2100.
QString catFailRangeToString(const CatCriterionFailRange& range) {
  return QStringLiteral("%1 - %2 MHz, %3 dB")
      .arg(QString::number(range.start_freq_ * 1e-6, 'g', 6),
           QString::number(range.stop_freq_ * 1e-6, 'g', 6),
           QString::number(range.margin_db_, 'g', 6));
}

// Three outcomes: an empty flag means that no verdict was reached, which is kept apart from a
// failure.
QString catOptionalBoolToString(const std::optional<bool>& flag) {
  if (!flag.has_value())
    return catTr("-");
  return *flag ? catTr("Yes") : catTr("No");
}

// Points must arrive in ascending frequency. A value equal to the limit passes. With limit -30 and
// the values -35, -28, -25, -31 at 1, 2, 3 and 4 GHz, a range opens at 2 GHz, its margin grows
// from 2 to 5 dB, and it closes at 4 GHz, the first point that passes again.
void CatFailRangeCollector::addPoint(double frequency, double value, double limit) {
  const bool passes = value <= limit;
  if (!passes && !open_) {
    ranges_.append(CatCriterionFailRange(frequency, 0.0, 0.0));
    open_ = true;
  } else if (passes && open_) {
    // An open range is by construction the last list entry; open_ and ranges_ must change
    // together.
    PELZO_HARD_ASSERT(!ranges_.isEmpty());
    ranges_.last().stop_freq_ = frequency;
    open_ = false;
  }
  // Runs also for the point that has just opened the range, so a failure at a single point has its
  // margin too.
  if (open_) {
    CatCriterionFailRange& range = ranges_.last();
    range.margin_db_ = std::max(range.margin_db_, std::abs(value - limit));
  }
}

// Must follow the last point of a curve: a range that still fails there has a stop frequency of 0
// until this sets it. Clearing the flag lets the next curve start a range of its own, while the
// ranges found so far stay.
void CatFailRangeCollector::finish(double last_frequency) {
  if (open_)
    ranges_.last().stop_freq_ = last_frequency;
  open_ = false;
}

// The value follows only when the presence flag is true, so the reader has to test that flag
// before it reads on.
void catWriteOptionalBool(SafeDataStream& stream, const std::optional<bool>& flag) {
  stream << flag.has_value();
  if (flag.has_value())
    stream << *flag;
}

// The target changes only after a successful read; on a stream error it keeps its earlier value.
void catReadOptionalBool(SafeDataStream& stream, std::optional<bool>& flag) {
  bool present = false;
  stream >> present;
  if (!stream.ok())
    return;
  if (!present) {
    flag.reset();
    return;
  }
  bool value = false;
  stream >> value;
  if (stream.ok())
    flag = value;
}

void catWriteFailRanges(SafeDataStream& stream, const CatFailRanges& ranges) {
  stream.writeCount(ranges.size());
  for (const CatCriterionFailRange& range : ranges) range.encode(stream);
}

// The target is emptied first and filled only when the whole list has been read, so a failure
// midway leaves an empty list and not a partial one.
void catReadFailRanges(SafeDataStream& stream, CatFailRanges& ranges) {
  ranges.clear();
  if (!checkStreamStatusForRead(stream, "operator >>"))
    return;
  quint64 count = 0;
  // One encoded range is a version and three numbers, 4 + 3 x 8 = 28 bytes. The figure has to
  // follow any change to the encoding of a range.
  if (!stream.readCount(count, 28, sizeof(CatCriterionFailRange)))
    return;
  CatFailRanges read;
  read.reserve(int(count));
  for (quint64 i = 0; i < count && stream.ok(); ++i) {
    CatCriterionFailRange range;
    range.unserialize(stream);
    read.append(range);
  }
  if (stream.ok())
    ranges = std::move(read);
}

// ---- Systems ----------------------------------------------------------------------------

namespace {

// The output pointer is assigned only on success, so a failed load leaves the caller's network as
// it was. The message needs two places, the path and then the reason.
QString loadNetwork(const QString& path, const char* kind_message, PortNetworkPtr& network) {
  PortNetworkPtr loaded(new PortNetwork());
  const QString error = loaded->loadMatrixFromTouchstone(path);
  if (!error.isEmpty())
    return catTr(kind_message).arg(QDir::toNativeSeparators(path), error);
  network = loaded;
  return QString();
}

// Works on a clone because the stored network must stay as loaded: it may be shared between
// systems and converted again with another port order. The order is set before the conversion,
// which depends on it.
PortNetworkPtr differential(const PortNetworkPtr& network, int port_order) {
  PortNetworkPtr copy = network->clone();
  copy->setPortOrder(port_order);
  copy->convertMatrixToDifferentialWithDefaultMapping(true);
  return copy;
}

// Null entries are dropped, so the result can be shorter than the input and positions need not
// correspond.
QList<PortNetworkPtr> differentials(const QList<PortNetworkPtr>& networks, int port_order) {
  QList<PortNetworkPtr> result;
  for (const PortNetworkPtr& network : networks)
    if (network)
      result.append(differential(network, port_order));
  return result;
}

void writeList(SafeDataStream& stream, const QList<PortNetworkPtr>& networks) {
  stream.writeCount(networks.size());
  for (const PortNetworkPtr& network : networks) writeEncodablePortNetwork(stream, network);
}

// Follows the pattern of catReadFailRanges: the target is either the complete list or empty.
void readList(SafeDataStream& stream, QList<PortNetworkPtr>& networks) {
  networks.clear();
  if (!checkStreamStatusForRead(stream, "operator >>"))
    return;
  quint64 count = 0;
  if (!stream.readCount(count, 1, 0))
    return;
  QList<PortNetworkPtr> read;
  for (quint64 i = 0; i < count && stream.ok(); ++i) {
    PortNetworkPtr network;
    readEncodablePortNetwork(stream, network);
    read.append(network);
  }
  if (stream.ok())
    networks = std::move(read);
}

// Every aggressor must be a valid mixed-mode network on the first one's frequency points.
void checkAggressors(const QList<PortNetworkPtr>& networks) {
  for (const PortNetworkPtr& pn : networks) catRequireNetwork(pn, catTr("aggressor"), true);
  // Needs a non-empty list; both aggregation functions return before this call when there is none.
  const std::vector<double> first_freqs = networks.first()->getMatrix().getFreqValues(0);
  for (const PortNetworkPtr& pn : networks) {
    catCheckSameFrequencyPoints(first_freqs, pn->getMatrix().getFreqValues(0));
  }
}

}  // namespace

namespace {

// A null pointer means that the check reads all frequencies. Both ends of a range belong to it,
// and a frequency that is NaN lies in no range.
bool isRead(const CatReadRanges* read, double hz) {
  if (!read)
    return true;
  for (const auto& [low, high] : *read)
    if (low <= hz && hz <= high)
      return true;
  return false;
}

// The value at flat index i as the messages name it: "a value that is not a number in S22 at
// 2.1 GHz (point 21 of 200)". Values lie point by point, row by row.
QString nonFiniteValueText(const PelzoParameterMatrix& m, const std::vector<double>& hz, size_t i) {
  // Each value consists of two numbers; this picks the one that is not finite, preferring the
  // first, so that the text can tell NaN from infinity.
  const double value =
      std::isfinite(m.getFirstValues()[i]) ? m.getSecondValues()[i] : m.getFirstValues()[i];
  const size_t n = size_t(std::max(m.getNumPorts(), 0));
  // For a 4-port, index 325 gives point 325 / 16 = 20, row (325 / 4) % 4 = 1 and column 325 % 4 =
  // 1, which is S22 at the 21st point. Zero ports would divide by zero, hence the guards.
  const size_t p = n == 0 ? 0 : i / (n * n);
  const size_t row = n == 0 ? 0 : (i / n) % n;
  const size_t col = n == 0 ? 0 : i % n;
  const QString element = QString::fromStdString(PelzoParameterMatrix::getComponentName(
      m.getParameterType(), m.getPortDefinitionType(), m.getPortDefinitionMappings(),
      m.getNumPorts(), row, col, true));
  return catTr("%1 in %2 at %3")
      .arg(std::isnan(value) ? catTr("a value that is not a number") : catTr("an infinite value"),
           element,
           catTr("%1 (point %2 of %3)")
               .arg(p < hz.size() ? frequencyText(hz[p], 6) : QString())
               .arg(p + 1)
               .arg(hz.size()));
}

// The flat index of every value that is not finite, in order.
std::vector<size_t> nonFiniteValues(const PelzoParameterMatrix& m) {
  const std::vector<double>& first = m.getFirstValues();
  const std::vector<double>& second = m.getSecondValues();
  // The shorter of the two arrays bounds the scan, so unequal lengths cannot lead to a read past
  // the end.
  const size_t count = std::min(first.size(), second.size());
  std::vector<size_t> found;
  for (size_t i = 0; i < count; ++i)
    if (!std::isfinite(first[i]) || !std::isfinite(second[i]))
      found.push_back(i);
  return found;
}

size_t pointOfValue(const PelzoParameterMatrix& m, size_t i) {
  const size_t n = size_t(std::max(m.getNumPorts(), 0));
  return n == 0 ? 0 : i / (n * n);
}

// The order matters: the null and validity tests come first because the later ones dereference the
// network and read its matrix. Numeric defects are reported before a wrong port mode.
void requireNetwork(const PortNetworkPtr& pn, const QString& role, bool mixed_mode,
                    const CatReadRanges* read) {
  if (!pn || !pn->getMatrix().isValid())
    PELZO_THROW_RUNTIME_ERROR(pn ? catTr("The %1 network \"%2\" holds no parameter data.")
                                       .arg(role, pn->getName(PortNetwork::NameAsStored))
                                 : catTr("The %1 network is missing.").arg(role));
  catRequireFiniteValues(pn, role, read);
  if (mixed_mode && pn->getMatrix().getPortDefinitionType() != PortDefinitionHybrid)
    PELZO_THROW_RUNTIME_ERROR(
        catTr("The %1 network \"%2\" must be mixed mode (differential); it is single-ended "
              "with %3 ports.")
            .arg(role, pn->getName(PortNetwork::NameAsStored))
            .arg(pn->getMatrix().getNumPorts()));
}

}  // namespace

void catRequireNetwork(const PortNetworkPtr& pn, const QString& role, bool mixed_mode) {
  requireNetwork(pn, role, mixed_mode, nullptr);
}

void catRequireNetwork(const PortNetworkPtr& pn, const QString& role, bool mixed_mode,
                       const CatReadRanges& read) {
  requireNetwork(pn, role, mixed_mode, &read);
}

// Expects a non-null network; requireNetwork makes sure of that before calling. The first defect
// found ends the scan with an error.
void catRequireFiniteValues(const PortNetworkPtr& pn, const QString& role,
                            const CatReadRanges* read) {
  const PelzoParameterMatrix& m = pn->getMatrix();
  const std::vector<double> hz = m.getFreqValues(0);
  const QString name = pn->getName(PortNetwork::NameAsStored);
  // Frequencies are tested over the whole sweep whatever the read ranges are, because a point
  // without a finite frequency cannot be said to lie outside them.
  for (size_t p = 0; p < hz.size(); ++p)
    if (!std::isfinite(hz[p]))
      PELZO_THROW_RUNTIME_ERROR(
          catTr("The %1 network \"%2\" holds a frequency that is not finite at point %3 of %4: "
                "no check can place that point. Repair the file or leave the point out.")
              .arg(role, name)
              .arg(p + 1)
              .arg(hz.size()));
  for (size_t i : nonFiniteValues(m)) {
    const size_t p = pointOfValue(m, i);
    // Values outside the read ranges are passed over here; catUnreadValuesNote tells the user
    // about them.
    if (p < hz.size() && !isRead(read, hz[p]))
      continue;
    PELZO_THROW_RUNTIME_ERROR(
        catTr("The %1 network \"%2\" holds %3, which no check can judge. Repair the file or "
              "leave the point out.")
            .arg(role, name, nonFiniteValueText(m, hz, i)));
  }
}

// The counterpart of catRequireFiniteValues for the same ranges: it covers just the values which
// that check passes over. On false the note is unchanged.
bool catUnreadValuesNote(const PortNetworkPtr& pn, const QString& role, const CatReadRanges& read,
                         CatCoverageNote& note) {
  if (!pn || !pn->getMatrix().isValid())
    return false;
  const PelzoParameterMatrix& m = pn->getMatrix();
  const std::vector<double> hz = m.getFreqValues(0);
  size_t first = 0;
  std::vector<size_t> points;
  for (size_t i : nonFiniteValues(m)) {
    const size_t p = pointOfValue(m, i);
    if (p >= hz.size() || !std::isfinite(hz[p]) || isRead(&read, hz[p]))
      continue;  // refused by the check
    // Remembers the first affected value, the only one the message describes in full.
    if (points.empty())
      first = i;
    // Indexes ascend, so comparing with the last entry is enough to count a point once, however
    // many of its elements are affected.
    if (points.empty() || points.back() != p)
      points.push_back(p);
  }
  if (points.empty())
    return false;
  // The ranges as one text: "100 MHz to 6 GHz", "50 MHz to 5 GHz and 1 GHz to 8 GHz".
  CatReadRanges merged = read;
  // Sorting by lower end puts overlapping ranges next to each other, which lets one pass join
  // them: 100 MHz to 6 GHz and 50 MHz to 5 GHz become 50 MHz to 6 GHz.
  std::sort(merged.begin(), merged.end());
  CatReadRanges joined;
  for (const auto& range : merged) {
    // The larger upper end is kept because a range may lie wholly inside the one before it: 1 to 8
    // GHz followed by 2 to 3 GHz stays 1 to 8 GHz.
    if (!joined.empty() && range.first <= joined.back().second)
      joined.back().second = std::max(joined.back().second, range.second);
    else
      joined.push_back(range);
  }
  QStringList spans;
  for (const auto& [low, high] : joined) spans << catSpanText(low, high);
  const QString where = (joined.size() == 1 ? catTr("outside the range %1 that the check reads")
                                            : catTr("outside the ranges %1 that the check reads"))
                            .arg(catJoinedNames(spans));
  const QString value = nonFiniteValueText(m, hz, first);
  const QString name = pn->getName(PortNetwork::NameAsStored);
  // The note is tied to no criterion, so catVerdictText passes over it and no verdict cell
  // changes.
  note.criteria.clear();
  note.kind = CatCoverageNote::Words;
  note.text = points.size() == 1
                  ? catTr(
                        "The %1 network \"%2\" holds %3, %4: that point is left out, and the rest "
                        "is checked.")
                        .arg(role, name, value, where)
                  : catTr(
                        "The %1 network \"%2\" holds %3 and values that are not finite at %4 more "
                        "points, all %5: those points are left out, and the rest is checked.")
                        .arg(role, name, value)
                        .arg(points.size() - 1)
                        .arg(where);
  return true;
}

// Expects ascending frequencies, since the first and last entries are taken as the extent of the
// data. When no point lies in the range, only that extent is filled in.
CatRangeCoverage catRangeCoverage(const std::vector<double>& hz, double low, double high) {
  CatRangeCoverage c;
  if (hz.empty())
    return c;
  c.data_first = hz.front();
  c.data_last = hz.back();
  size_t first = 0;
  size_t last = 0;
  for (size_t i = 0; i < hz.size(); ++i) {
    // The negated form also skips a frequency that is NaN.
    if (!(low <= hz[i] && hz[i] <= high))
      continue;
    if (c.points == 0)
      first = i;
    last = i;
    ++c.points;
  }
  if (c.points == 0)
    return c;
  c.first = hz[first];
  c.last = hz[last];
  // The spacing of the data at each end: a gap to the range's end no wider than it is read no
  // less than the gaps between the points; the tolerance takes a file's rounding.
  auto step = [&hz](size_t i, bool below) {
    // A single point has no spacing, so an end then counts as reached only within the rounding
    // tolerance.
    if (hz.size() < 2)
      return 0.0;
    if (below)
      return i > 0 ? hz[i] - hz[i - 1] : hz[1] - hz[0];
    // Looks at the gap above the point, or at the gap below it when the point is the last one.
    return i + 1 < hz.size() ? hz[i + 1] - hz[i] : hz[i] - hz[i - 1];
  };
  const double rounding = 1e-9 * std::max(std::abs(low), std::abs(high));
  // With points every 10 MHz from 10 MHz and a range starting at 1 MHz, the gap of 9 MHz is within
  // one step and the end counts as reached. If the points began at 50 MHz, the gap of 49 MHz would
  // not.
  c.low_reached = c.first - low <= step(first, true) + rounding;
  c.high_reached = high - c.last <= step(last, false) + rounding;
  return c;
}

// Gives false and leaves the note alone when the coverage is complete. The criteria of the note
// are not set here, and catVerdictText looks for them, so they are up to the caller.
bool catRangeCoverageNote(const QString& what, bool plural, const QString& source,
                          const CatRangeCoverage& c, double low, double high,
                          CatCoverageNote& note) {
  if (c.complete())
    return false;
  const auto span = catSpanText;
  const QString range = span(low, high);
  const QString points = span(c.data_first, c.data_last);
  if (c.points == 0) {
    note.kind = CatCoverageNote::Unchecked;
    note.text = (plural ? catTr("%1 are not checked: no frequency point of %2 lies in their "
                                "range %3 (the points run from %4).")
                        : catTr("%1 is not checked: no frequency point of %2 lies in its range "
                                "%3 (the points run from %4)."))
                    .arg(what, source, range, points);
    return true;
  }
  const QString part = span(c.first, c.last);
  // The limits and both flags are stored besides the text because catCheckedPartText builds its
  // short form from them.
  note.kind = CatCoverageNote::Part;
  note.checked_from = c.first;
  note.checked_to = c.last;
  note.low_reached = c.low_reached;
  note.high_reached = c.high_reached;
  note.text = (plural ? catTr("%1 are checked from %2 only, not over their whole range %3: the "
                              "points of %4 run from %5.")
                      : catTr("%1 is checked from %2 only, not over its whole range %3: the "
                              "points of %4 run from %5."))
                  .arg(what, part, range, source, points);
  return true;
}

QString catSpanText(double from_hz, double to_hz) {
  return catTr("%1 to %2").arg(frequencyText(from_hz, 6), frequencyText(to_hz, 6));
}

QString catCheckedPartText(const CatCoverageNote& note) {
  // The end the points reach goes without saying: the cells stay narrow.
  if (note.low_reached)
    return catTr("to %1").arg(frequencyText(note.checked_to, 6));
  // Reached only when the low end is missing. Points from 50 MHz for a range that starts at 1 MHz
  // and is reached at the top read as "from 50 MHz".
  if (note.high_reached)
    return catTr("from %1").arg(frequencyText(note.checked_from, 6));
  return catSpanText(note.checked_from, note.checked_to);
}

// The first note that names the criterion and fits the verdict decides; without one the plain text
// is used.
QString catVerdictText(const std::optional<bool>& flag, qint32 criterion,
                       const QList<CatCoverageNote>& notes) {
  for (const CatCoverageNote& note : notes) {
    if (!note.criteria.contains(criterion))
      continue;
    // Only a pass is qualified, since it holds just for the part that was read. A failure in that
    // part is a failure of the whole range and stays a plain "No".
    if (note.kind == CatCoverageNote::Part && flag.value_or(false))
      return catTr("Yes (%1 only)").arg(catCheckedPartText(note));
    if (note.kind == CatCoverageNote::Unchecked && !flag.has_value())
      return catTr("- (no point in range)");
  }
  return catOptionalBoolToString(flag);
}

QStringList catCoverageNoteTexts(const QList<CatCoverageNote>& notes) {
  QStringList texts;
  for (const CatCoverageNote& note : notes) texts << note.text;
  return texts;
}

// Names a single network directly and sums up several: three NEXT networks read as the 3 NEXT
// networks ("a" and 2 more). A null network appears as empty quotes.
QString catNetworksText(const QList<PortNetworkPtr>& networks, const QString& role) {
  const auto quoted = [](const PortNetworkPtr& pn) {
    return QStringLiteral("\"%1\"").arg(pn ? pn->getName() : QString());
  };
  if (networks.size() == 1)
    return quoted(networks.first());
  if (networks.isEmpty())
    return QString();
  return catTr("the %1 %2 networks (%3 and %4 more)")
      .arg(networks.size())
      .arg(role, quoted(networks.first()))
      .arg(networks.size() - 1);
}

// Three names A, B, C read as "A, B and C"; a single name is returned as it is, and an empty list
// gives an empty text.
QString catJoinedNames(const QStringList& names) {
  if (names.size() < 2)
    return names.join(QString());
  return catTr("%1 and %2")
      .arg(names.mid(0, names.size() - 1).join(QStringLiteral(", ")), names.last());
}

void catCheckSameFrequencyPoints(const std::vector<double>& first,
                                 const std::vector<double>& freqs) {
  // The last frequency is taken as the top, which presumes ascending points. At 20 GHz the
  // tolerance is 20 Hz.
  const double top = first.empty() ? 0.0 : std::abs(first.back());
  // Values too, not only their count: points further apart than 1e-9 of the top frequency
  // would be combined as if they were one.
  bool same = freqs.size() == first.size();
  // The loop starts only when the counts agree, which keeps the index valid in both vectors. A NaN
  // in either makes the comparison false and so counts as a mismatch.
  for (size_t i = 0; i < freqs.size() && same; ++i)
    same = std::abs(freqs[i] - first[i]) <= 1e-9 * top;
  if (!same)
    PELZO_THROW_LOGIC_ERROR(catTr("FEXT or NEXT matrices must have the same frequency points."));
}

// On an error the THRU network held before stays in place.
QString CatPortNetworkSystem::loadThru(const QString& path) {
  return loadNetwork(path, "Error loading THRU file \"%1\": %2", thru_pn);
}

// On success the list and the output refer to the same network, which lets the folder loader hand
// it to further systems. On an error neither changes.
QString CatPortNetworkSystem::addNext(const QString& path, PortNetworkPtr& network) {
  PortNetworkPtr loaded;
  const QString error = loadNetwork(path, "Error loading NEXT file \"%1\": %2", loaded);
  if (error.isEmpty()) {
    next_pns.append(loaded);
    network = loaded;
  }
  return error;
}

QString CatPortNetworkSystem::addFext(const QString& path, PortNetworkPtr& network) {
  PortNetworkPtr loaded;
  const QString error = loadNetwork(path, "Error loading FEXT file \"%1\": %2", loaded);
  if (error.isEmpty()) {
    fext_pns.append(loaded);
    network = loaded;
  }
  return error;
}

// A missing THRU is a soft assertion and gives a null pointer, so callers have to test the result.
PortNetworkPtr CatPortNetworkSystem::getThruDiff(int port_order) const {
  if (!PELZO_SOFT_ASSERT(thru_pn))
    return PortNetworkPtr();
  return differential(thru_pn, port_order);
}

QList<PortNetworkPtr> CatPortNetworkSystem::getNextDiffs(int port_order) const {
  return differentials(next_pns, port_order);
}

QList<PortNetworkPtr> CatPortNetworkSystem::getFextDiffs(int port_order) const {
  return differentials(fext_pns, port_order);
}

// THRU, NEXT, FEXT is the stored order; unserialize and encodedSize have to follow it.
SafeDataStream& CatPortNetworkSystem::encode(SafeDataStream& stream) const {
  stream << kVersion;
  writeEncodablePortNetwork(stream, thru_pn);
  writeList(stream, next_pns);
  writeList(stream, fext_pns);
  return stream;
}

// A version mismatch returns before a member is touched. After that the members are replaced one
// by one, and a stream that fails on the way leaves the list being read, and those after it,
// empty.
SafeDataStream& CatPortNetworkSystem::unserialize(SafeDataStream& stream) {
  static const char kFunction[] = "Core::CatPortNetworkSystem::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  PortNetworkPtr thru;
  readEncodablePortNetwork(stream, thru);
  thru_pn = thru;
  readList(stream, next_pns);
  readList(stream, fext_pns);
  return stream;
}

qint64 CatPortNetworkSystem::encodedSize() const {
  // 4 bytes for the version and 8 for each of the two list counts; the networks are added on top.
  // The sum must match what encode writes.
  qint64 size = 4 + encodedSizeOfEncodablePointer(thru_pn) + 8 + 8;
  for (const PortNetworkPtr& network : next_pns) size += encodedSizeOfEncodablePointer(network);
  for (const PortNetworkPtr& network : fext_pns) size += encodedSizeOfEncodablePointer(network);
  return size;
}

// Takes the largest dB value for each matrix element and frequency point separately, so the result
// can mix several aggressors: -40 and -35 dB at one point give -35. An empty list gives a null
// pointer.
PortNetworkPtr getMaxFextOrNext(const QList<PortNetworkPtr>& networks) {
  if (networks.isEmpty())
    return PortNetworkPtr();
  checkAggressors(networks);
  PortNetworkPtr result = networks.first()->clone();
  PelzoParameterMatrix running = networks.first()->getMatrix();
  // After this conversion the first value array holds dB, the scale in which the aggressors are
  // compared.
  running.convertDataFormat(FormatDbAngle);
  std::vector<double> maximum = running.getFirstValues();
  for (const PortNetworkPtr& pn : networks) {
    // The dB values are read one by one: no converted copy of every aggressor, and no angles
    // but the first one's.
    const PelzoParameterMatrix& other = pn->getMatrix();
    // Equal frequency points do not imply equal port counts, and the loop below indexes both
    // arrays with one counter.
    CAT_HARD_ASSERT_TEXT(maximum.size() == other.getFirstValues().size(),
                         "data_first.size() == other_data_first.size()");
    for (size_t i = 0; i < maximum.size(); ++i) maximum[i] = std::max(maximum[i], other.getDb(i));
  }
  // The angles remain those of the first network even where another one supplied the magnitude, so
  // only the magnitudes of the result carry meaning.
  std::vector<double> angles = running.getSecondValues();
  running.setDataVectors(std::move(maximum), std::move(angles));
  result->setMatrix(std::move(running), true);
  return result;
}

namespace {

// The power sum of SDD21 curves in dB, point by point over the first `points`; -200 dB where
// the sum vanishes.
std::vector<double> powerSumDb(const std::vector<std::vector<double>>& sdd21s, size_t points) {
  // Each curve must have at least the given number of points. Powers are added, not amplitudes:
  // two curves at -30 dB give 0.001 + 0.001 = 0.002, about -27 dB.
  std::vector<double> sums(points, 0.0);
  for (const std::vector<double>& sdd21 : sdd21s)
    for (size_t i = 0; i < points; ++i) sums[i] += std::pow(10.0, sdd21[i] / 10.0);
  std::vector<double> totals(points);
  // A sum of zero, or within a few of the smallest representable steps of it, would give minus
  // infinity or a meaningless huge loss, hence the fixed floor.
  const double zero_band = 4.0 * std::numeric_limits<double>::denorm_min();
  for (size_t i = 0; i < points; ++i)
    totals[i] = std::abs(sums[i]) <= zero_band ? -200.0 : 10.0 * std::log10(sums[i]);
  return totals;
}

}  // namespace

// Works on mixed-mode networks, where element (1, 0) is SDD21, and returns a one-port network that
// holds only the summed curve, with all angles 0.
PortNetworkPtr getTotalFextOrNext(const QList<PortNetworkPtr>& networks) {
  if (networks.isEmpty())
    return PortNetworkPtr();
  checkAggressors(networks);
  PortNetworkPtr result = networks.first()->clone();
  PelzoParameterMatrix total = networks.first()->getMatrix();
  total.convertDataFormat(FormatDbAngle);
  const size_t points = total.getNumFreqs();
  std::vector<std::vector<double>> sdd21s;
  for (const PortNetworkPtr& pn : networks) sdd21s.push_back(pn->getMatrix().getDb(1, 0));
  std::vector<double> totals = powerSumDb(sdd21s, points);
  // The port count is reduced before the data is set, because the new arrays hold a single value
  // per frequency point.
  total.setNumPorts(1);
  total.setDataVectors(std::move(totals), std::vector<double>(points, 0.0));
  result->setMatrix(std::move(total), true);
  return result;
}

// A null or empty network passes through unchanged, which leaves it to the later checks to report
// it with its role.
PortNetworkPtr catScatteringAt(const PortNetworkPtr& network, double ohms) {
  if (!network || !network->getMatrix().isValid())
    return network;
  return networkAsScatteringAt(network, ohms);
}

// Builds a new system and leaves the given one as it is. Null entries are kept, so each list has
// the same length and order as before.
CatPortNetworkSystem catSystemScatteringAt(const CatPortNetworkSystem& system, double ohms) {
  CatPortNetworkSystem read;
  read.thru_pn = catScatteringAt(system.thru_pn, ohms);
  for (const PortNetworkPtr& pn : system.next_pns) read.next_pns.append(catScatteringAt(pn, ohms));
  for (const PortNetworkPtr& pn : system.fext_pns) read.fext_pns.append(catScatteringAt(pn, ohms));
  return read;
}

QStringList catStoredFormNotes(const CatPortNetworkSystem& system, double ohms) {
  QStringList notes;
  QList<PortNetworkPtr> networks = {system.thru_pn};
  networks += system.fext_pns;
  networks += system.next_pns;
  for (const PortNetworkPtr& pn : networks) {
    // Only networks whose form differs from what is checked get a note; missing or empty ones are
    // skipped here without a message.
    if (!pn || !pn->getMatrix().isValid() || isScatteringAtReference(pn->getMatrix(), ohms))
      continue;
    notes << catTr(
                 "\"%1\" holds %2; it is checked as S-parameters at %3 ohm (renormalised "
                 "exactly).")
                 .arg(pn->getName(), storedFormText(pn->getMatrix()),
                      numberToRoundTripString(ohms));
  }
  return notes;
}

// Tries to take SDD21 straight from the stored networks and falls back to converted copies when
// that fails for one of them. The outputs are written only when the result is true, and frequency
// points that differ raise a logic error on both routes.
bool catTotalFextOrNextDb(const QList<PortNetworkPtr>& stored, int port_order,
                          std::vector<double>& freqs_mhz, std::vector<double>& total_db) {
  if (stored.isEmpty())
    return false;
  QList<PortNetworkPtr> networks;
  for (const PortNetworkPtr& pn : stored) networks.append(catScatteringAt(pn));
  // SDD21 of each stored aggressor, where every one gives it without a converted copy; the
  // checks are those of the aggregation of the copies, on the same frequency points.
  std::vector<std::vector<double>> sdd21s;
  bool direct = true;
  for (const PortNetworkPtr& pn : networks) {
    std::vector<std::vector<double>> db;
    direct = pn && pn->getMatrix().isValid() && catDifferentialDb(pn, port_order, {{1, 0}}, db);
    // One failure gives up the direct route for all aggressors, because a sum over part of them
    // would be too low; the curves collected so far are then not used.
    if (!direct)
      break;
    sdd21s.push_back(std::move(db[0]));
  }
  if (!direct) {
    // Null networks are dropped by the conversion, so a list of nothing but nulls ends without a
    // total and returns false.
    const PortNetworkPtr total = getTotalFextOrNext(differentials(networks, port_order));
    if (!total)
      return false;
    freqs_mhz = total->getMatrix().getFreqValues(FrequencyMHz);
    total_db = total->getMatrix().getDb(0, 0);
    return true;
  }
  // This has to come before the summation, which reads every curve over the point count of the
  // first network.
  const std::vector<double> first_freqs = networks.first()->getMatrix().getFreqValues(0);
  for (const PortNetworkPtr& pn : networks)
    catCheckSameFrequencyPoints(first_freqs, pn->getMatrix().getFreqValues(0));
  freqs_mhz = networks.first()->getMatrix().getFreqValues(FrequencyMHz);
  total_db = powerSumDb(sdd21s, first_freqs.size());
  return true;
}

// Elements are zero-based row and column pairs, so (1, 0) asks for SDD21. The result has one curve
// per requested element, in the same order; on false it is not touched. The network must not be
// null.
bool catDifferentialDb(const PortNetworkPtr& network, int port_order,
                       const std::vector<std::pair<size_t, size_t>>& elements,
                       std::vector<std::vector<double>>& db) {
  std::vector<std::vector<std::complex<double>>> values;
  if (!network->getDefaultDifferentialElements(port_order, elements, values))
    return false;
  db.assign(elements.size(), std::vector<double>());
  for (size_t e = 0; e < elements.size(); ++e) {
    db[e].resize(values[e].size());
    // The dB value getDb gives of a converted matrix's real/imaginary element.
    for (size_t i = 0; i < values[e].size(); ++i)
      db[e][i] = convertComplexMagnitude(ComplexReIm, values[e][i].real(), values[e][i].imag(),
                                         ComplexDbDegrees);
  }
  return true;
}

// ---- Folder grouping --------------------------------------------------------------------

QStringList catListS4pFiles(const QString& folder, int depth) {
  QStringList result;
  // Limits the search to the start folder and seven levels below it, which also ends a recursion
  // through links that lead back to a parent folder.
  if (depth >= 8)
    return result;
  const QDir dir(folder);
  // Sorting without regard to case gives a repeatable order, with the files of a folder ahead of
  // those in its subfolders. The order of the loaded systems and their aggressors follows from it.
  const QFileInfoList files =
      dir.entryInfoList({QStringLiteral("*.s4p"), QStringLiteral("*.S4P")},
                        QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& file : files) result.append(file.absoluteFilePath());
  const QFileInfoList folders =
      dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& sub : folders) result += catListS4pFiles(sub.absoluteFilePath(), depth + 1);
  return result;
}

// Every file that is not an aggressor by name starts a system, and the whole file list is then
// searched for its aggressors. Load errors are collected and do not stop the search.
QList<CatPortNetworkSystemPtr> catLoadSystemsFromDirectory(const QString& folder,
                                                           QStringList& errors,
                                                           CatProgressCallback progress) {
  const QByteArray prefix = PELZO_FUNCTION_PREFIX;
  auto dump = [&prefix](const QString& text) { logDump(QString::fromUtf8(prefix) + text); };
  // Inverted greediness makes the base as short as possible, so the optional number and THRU
  // ending are split off: "cable_1_THRU.s4p" gives the base "cable". A greedy base would take in
  // "_1_THRU" and then find no aggressors.
  const QRegularExpression::PatternOptions options =
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::InvertedGreedinessOption;
  // Keyed by file path. "cable_1_THRU" and "cable_2_THRU" share the base "cable" and therefore the
  // same aggressors, which are loaded once and then shared, so changing such a network in place
  // would affect each system that holds it.
  QHash<QString, PortNetworkPtr> next_cache;
  QHash<QString, PortNetworkPtr> fext_cache;
  const QStringList files = catListS4pFiles(folder, 0);
  const int n = files.size();
  const QRegularExpression thru_pattern(
      QStringLiteral("^(?<base>.+)(?<order>[_-][0-9]+)?(?:[_-]THRU)?\\.s4p$"), options);
  static const QRegularExpression aggressor_tag(QStringLiteral("NEXT|FEXT"),
                                                QRegularExpression::CaseInsensitiveOption);
  QList<CatPortNetworkSystemPtr> systems;
  for (int i = 0; i < n; ++i) {
    // Progress counts files, skipped ones included, and is reported before a file is handled, so
    // the last call gives n - 1.
    if (progress)
      progress(i, n);
    const QString& path = files[i];
    const QString name = QFileInfo(path).fileName();
    // Without this test "cable_NEXT.s4p" would match the THRU pattern with "cable_NEXT" as its
    // base and become a system of its own.
    if (aggressor_tag.match(name).hasMatch())
      continue;
    const QRegularExpressionMatch match = thru_pattern.match(name);
    if (!match.hasMatch()) {
      dump(QStringLiteral("Skipping file \"%1\", not matching pattern.")
               .arg(QDir::toNativeSeparators(path)));
      continue;
    }
    const QString base = match.captured(QStringLiteral("base"));
    CatPortNetworkSystemPtr system(new CatPortNetworkSystem());
    const QString thru_error = system->loadThru(path);
    if (!thru_error.isEmpty()) {
      // Without its THRU there is nothing to check, so the system is dropped and the search goes
      // on with the next file.
      errors.append(thru_error);
      continue;
    }
    dump(QStringLiteral("Looking for FEXT/NEXT files with base \"%1\".")
             .arg(QDir::toNativeSeparators(base)));
    // File names may contain dots, brackets or plus signs, which would otherwise act as pattern
    // syntax.
    const QString escaped = QRegularExpression::escape(base);
    // A separator must follow the base: for "cable", both "cable_NEXT.s4p" and "cable_A_NEXT.s4p"
    // belong to it, but "cable2_NEXT.s4p" does not.
    const QString next_text =
        QStringLiteral("^(?<base>%1)(?<suffix>[_-].+)?[_-]NEXT\\.s4p$").arg(escaped);
    const QString fext_text =
        QStringLiteral("^(?<base>%1)(?<suffix>[_-].+)?[_-]FEXT\\.s4p$").arg(escaped);
    const QRegularExpression next_pattern(next_text, options);
    const QRegularExpression fext_pattern(fext_text, options);
    for (const QString& other : files) {
      const QString other_name = QFileInfo(other).fileName();
      dump(QStringLiteral("Analyzing NEXT/FEXT \"%1\" file for patterns \"%2\" and \"%3\"")
               .arg(QDir::toNativeSeparators(other_name), next_text, fext_text));
      // Only file names are compared, so an aggressor in another subfolder of the search is found
      // too.
      const bool is_next = next_pattern.match(other_name).hasMatch();
      const bool is_fext = !is_next && fext_pattern.match(other_name).hasMatch();
      if (!is_next && !is_fext) {
        dump(QStringLiteral("Not a NEXT/FEXT file."));
        continue;
      }
      dump(is_next ? QStringLiteral("Detected NEXT file.") : QStringLiteral("Detected FEXT file."));
      QHash<QString, PortNetworkPtr>& cache = is_next ? next_cache : fext_cache;
      QList<PortNetworkPtr>& list = is_next ? system->next_pns : system->fext_pns;
      const auto cached = cache.constFind(other);
      if (cached != cache.constEnd()) {
        // Appended directly, because addNext and addFext would read the file again.
        list.append(cached.value());
        continue;
      }
      PortNetworkPtr loaded;
      const QString error =
          is_next ? system->addNext(other, loaded) : system->addFext(other, loaded);
      // A failed aggressor is reported but not cached, so a later system with the same base tries
      // it again and reports it again. The current system is kept without it.
      if (!error.isEmpty())
        errors.append(error);
      else
        cache.insert(other, loaded);
    }
    // A system is returned even when no aggressor was found for it; its lists are then empty.
    systems.append(system);
  }
  return systems;
}

}  // namespace Core
