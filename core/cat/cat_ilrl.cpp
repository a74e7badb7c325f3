/*
 * Judges the differential insertion loss (SDD21) and return loss (SDD11) of a mixed-mode network
 * against limit lines over frequency, and writes the verdicts to a CSV report. A factory turns the
 * type in the settings into a criterion, whose check first refuses networks it cannot read, then
 * builds each limit line at the network's own frequencies and collects the ranges that break it.
 * The same curve functions also supply the ranges to read and the coverage notes, so a change to
 * one limit line reaches all three. A verdict left without a value means that nothing was judged,
 * which differs from a failure. Settings and results also have a versioned stream form.
 */
#include "core/cat/cat_ilrl.h"

#include "core/cat/cat_common_p.h"
#include "core/cat/cat_csv_table.h"
#include "core/matrix_operations/matrix_components.h"
#include "libraries/support/csv.h"
#include "libraries/support/errors.h"
#include "libraries/support/safe_data_stream.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support/units.h"

#include <QDir>
#include <QFileInfo>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Core {

// ---- Records ----------------------------------------------------------------------------

SafeDataStream& CatILRLCriterionSettings::encode(SafeDataStream& stream) const {
  // The order here is the stream format: unserialize reads the fields in the same sequence, and
  // encodedSize has to count the same ones. A new field needs a change in all three.
  stream << kVersion << type << a1 << a2 << a3 << a1_enabled << a2_enabled << a3_enabled << f_min
         << f_max << il_csv_file << rl_csv_file;
  return stream;
}

SafeDataStream& CatILRLCriterionSettings::unserialize(SafeDataStream& stream) {
  static const char kFunction[] = "Core::CatILRLCriterionSettings::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  // Read into a local first, so that a stream that fails at this point leaves the present type as
  // it was.
  qint32 read_type = 0;
  stream >> read_type;
  if (stream.ok())
    type = read_type;
  stream >> a1 >> a2 >> a3 >> a1_enabled >> a2_enabled >> a3_enabled >> f_min >> f_max >>
      il_csv_file >> rl_csv_file;
  return stream;
}

qint64 CatILRLCriterionSettings::encodedSize() const {
  // The paths are counted in UTF-8 bytes, not in QString characters: a path with one "é" takes one
  // byte more than its length. The constant covers the fixed part and has to follow any change to
  // the fields in encode.
  return 67 + il_csv_file.toUtf8().size() + rl_csv_file.toUtf8().size();
}

SafeDataStream& CatILRLResult::encode(SafeDataStream& stream) const {
  stream << kVersion;
  catWriteOptionalBool(stream, il_passed);
  catWriteOptionalBool(stream, rl_passed);
  catWriteFailRanges(stream, il_fail_ranges);
  catWriteFailRanges(stream, rl_fail_ranges);
  return stream;
}

SafeDataStream& CatILRLResult::unserialize(SafeDataStream& stream) {
  static const char kFunction[] = "Core::CatILRLResult::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  // Verdicts first, then fail ranges, IL before RL in both pairs, as encode writes them. Swapping
  // two calls would exchange IL and RL without any read error.
  catReadOptionalBool(stream, il_passed);
  catReadOptionalBool(stream, rl_passed);
  catReadFailRanges(stream, il_fail_ranges);
  catReadFailRanges(stream, rl_fail_ranges);
  return stream;
}

qint64 CatILRLResult::encodedSize() const {
  // Four bytes of version, a presence byte per verdict plus one more if it has a value, then for
  // each list 8 bytes and 28 per range. With an IL verdict, no RL verdict and two IL ranges that
  // is 4 + 2 + 1 + 8 + 56 + 8 = 79.
  return 4 + 1 + (il_passed ? 1 : 0) + 1 + (rl_passed ? 1 : 0) + 8 +
         28 * qint64(il_fail_ranges.size()) + 8 + 28 * qint64(rl_fail_ranges.size());
}

// ---- Criteria ---------------------------------------------------------------------------

CatILRLCriterionAlgorithm::~CatILRLCriterionAlgorithm() = default;

namespace {

// A network the check can read: its points in the ranges the check reads hold finite values.
void requireMixedMode(const PortNetworkPtr& pn, const CatILRLCriterionAlgorithm& algorithm,
                      const CatILRLCriterionSettings& settings) {
  // Without a valid matrix there are no frequencies to work out read ranges from, so the form of
  // the test that takes no ranges has to do the refusing.
  if (!pn || !pn->getMatrix().isValid()) {
    catRequireNetwork(pn, catTr("IL/RL"), true);
    return;
  }
  // Only values in the ranges this criterion reads can refuse the network. For the CSV criterion
  // readRanges opens the limit files, so an unreadable file already throws here, before any point
  // is judged.
  catRequireNetwork(pn, catTr("IL/RL"), true,
                    algorithm.readRanges(pn->getMatrix().getFreqValues(0), settings));
}

// The points an interpolation at x reads (getInterpolatedYValue): the last one below x and the
// first at or above it; x alone outside the points.
std::pair<double, double> interpolationSpan(const std::vector<double>& f, double x) {
  // Covers x outside the data as well as a single point or none, where no pair of neighbours
  // exists.
  if (f.size() < 2 || x < f.front() || x > f.back())
    return {x, x};
  // The search starts at the second point, so that i - 1 is a valid index even when x equals the
  // first frequency. For points 1, 2, 3 an x of 1 or 2 gives {1, 2}, and 2.5 gives {2, 3}.
  const size_t i =
      std::max<size_t>(1, size_t(std::lower_bound(f.begin() + 1, f.end(), x) - f.begin()));
  return {f[std::min(i, f.size() - 1) - 1], f[std::min(i, f.size() - 1)]};
}

// 20 log10(e): dB per neper.
double dbPerNeper() {
  return 20.0 * std::log10(2.718281828459045);
}

// A loss-difference rule after the envelope: the drop of SDD21 between two frequencies must
// exceed the threshold.
void checkLossDelta(const PortNetworkPtr& pn, double lower_mhz, double upper_mhz,
                    double threshold_db, CatILRLResult& result) {
  // The assignment at the end replaces the verdict, so a failed envelope has to leave here, or a
  // sufficient loss difference would turn it into a pass.
  if (result.il_passed.has_value() && !*result.il_passed)
    return;
  const PelzoParameterMatrix& matrix = pn->getMatrix();
  const std::vector<double> f = matrix.getFreqValues(0);
  const std::vector<double> db = matrix.getDb(1, 0);
  const QVector<double> x(f.begin(), f.end());
  const QVector<double> y(db.begin(), db.end());
  const double lower = getInterpolatedYValue(x, y, lower_mhz * 1e6);
  const double upper = getInterpolatedYValue(x, y, upper_mhz * 1e6);
  // The values are in dB and fall as loss grows, so the lower frequency comes first in the
  // subtraction. With a threshold of 3.9, -1.0 dB and -5.2 dB give 4.2 and pass; a drop equal to
  // the threshold fails. A NaN at either frequency also fails.
  result.il_passed = !std::isnan(lower) && !std::isnan(upper) && lower - upper > threshold_db;
}

// One row per built-in type. The defaults are only a starting point, since the curves take
// coefficients and frequency range from the settings passed in; the other fields are fixed by the
// type and cannot be changed through the settings.
struct BuiltInType {
  CatILRLCriterionSettings defaults;
  bool with_a3;        // whether the formula has the f^2 term
  double offset_db;    // added to the formula
  double breakpoint;   // 0: none
  double above_db;     // limit above the breakpoint
  double delta_lower;  // loss-difference rule in MHz and dB (0: none)
  double delta_upper;
  double delta_db;
};

CatILRLCriterionSettings defaults(qint32 type, double a1, double a2, double a3, bool e3,
                                  double f_max) {
  CatILRLCriterionSettings s;
  s.type = type;
  s.a1 = a1;
  s.a2 = a2;
  s.a3 = a3;
  s.a1_enabled = s.a2_enabled = true;
  s.a3_enabled = e3;
  s.f_min = 50e6;
  s.f_max = f_max;
  return s;
}

const BuiltInType& builtInType(qint32 type) {
  // The type is the index into this table, so the rows have to stay in the order of the type
  // values. There is no range test here: catCreateILRLCriterionAlgorithm admits only types that
  // have a row. Being static, the table outlives the references handed out.
  static const BuiltInType types[] = {
      {defaults(0, 1e-6, 2.8e-11, 5.3e-21, true, 6e9), true, -0.2, 0, 0, 0, 0, 0},
      {defaults(1, 6.5e-6, 2e-10, 3.3e-20, true, 5e9), true, 0, 3e9, -10.9, 300, 1500, 3.9},
      {defaults(2, 1.7e-5, 1e-10, 0, false, 5e9), false, 0, 3e9, -10.7, 300, 1500, 3.9},
      {defaults(3, 6.5e-6, 2e-10, 3.3e-20, true, 5e9), true, 0, 1.5e9, -5.4, 150, 750, 2.0},
      {defaults(4, 1.7e-5, 1e-10, 0, false, 5e9), false, 0, 1.5e9, -7.0, 150, 750, 2.0},
      {defaults(5, 2.2e-6, 6.9e-11, 1.1e-20, true, 5e9), true, 0, 3e9, -3.7, 300, 1500, 1.3},
  };
  return types[type];
}

// The zero-length type has a return loss limit and no loss-difference rule; the other built-in
// types have the rule and no return loss limit. The methods below branch on that one distinction.
class BuiltInCriterion : public CatILRLCriterionAlgorithm {
 public:
  explicit BuiltInCriterion(qint32 type) : type_(type) {}

  bool hasRLCurve() const override { return type_ == CatILRLZeroLengthTestLoad; }
  CatILRLCriterionSettings getDefaultSettings() const override {
    return builtInType(type_).defaults;
  }

  bool getILCurve(const std::vector<double>& frequencies, const CatILRLCriterionSettings& s,
                  CatILRLCurve& curve) const override {
    const BuiltInType& t = builtInType(type_);
    return fill(frequencies, s, curve, [&](double f) {
      // The breakpoint itself still belongs to the formula. For type 1 with its default
      // coefficients the formula gives about -10.88 dB at 3 GHz, and any frequency above that gets
      // the flat -10.9 dB.
      if (t.breakpoint > 0.0 && f > t.breakpoint)
        return t.above_db;
      const double loss = s.a1 * std::sqrt(f) + s.a2 * f + (t.with_a3 ? s.a3 * f * f : 0.0);
      // The polynomial gives a positive loss in nepers, while getDb gives negative values for
      // loss, hence the conversion and the sign. Type 0 at 1 GHz with its defaults: 0.0316 +
      // 0.0280 + 0.0053 = 0.0649 Np, so -0.564 - 0.2 = -0.764 dB.
      return -dbPerNeper() * loss + t.offset_db;
    });
  }

  bool getRLCurve(const std::vector<double>& frequencies, const CatILRLCriterionSettings& s,
                  CatILRLCurve& curve) const override {
    if (!hasRLCurve())
      return false;
    // The limit is the same at all frequencies; the settings matter here only through f_min and
    // f_max.
    return fill(frequencies, s, curve, [](double) { return -15.0; });
  }

  CatILRLResult check(const PortNetworkPtr& stored,
                      const CatILRLCriterionSettings& settings) const override {
    // The stored network is tested before it is converted to scattering parameters, so a missing
    // or unreadable one is refused before anything uses its matrix.
    requireMixedMode(stored, *this, settings);
    const PortNetworkPtr network = catScatteringAt(stored);
    CatILRLResult result;
    checkMatrixAgainstCurve(true, network, settings, result);
    const BuiltInType& t = builtInType(type_);
    if (type_ == CatILRLZeroLengthTestLoad) {
      checkMatrixAgainstCurve(false, network, settings, result);
    } else if (result.il_passed.has_value()) {
      // The envelope has to be judged first, because the loss-difference rule refines its verdict.
      // If no point lies between f_min and f_max the verdict has no value, and the rule does not
      // run, so IL stays unjudged rather than failed.
      checkLossDelta(network, t.delta_lower, t.delta_upper, t.delta_db, result);
    }
    return result;
  }

  CatReadRanges readRanges(const std::vector<double>& frequencies,
                           const CatILRLCriterionSettings& settings) const override {
    // Starts from the limit line's range and adds what the loss-difference rule touches, which may
    // lie outside f_min to f_max.
    CatReadRanges read = CatILRLCriterionAlgorithm::readRanges(frequencies, settings);
    const BuiltInType& t = builtInType(type_);
    if (type_ != CatILRLZeroLengthTestLoad) {
      const auto lower = interpolationSpan(frequencies, t.delta_lower * 1e6);
      const auto upper = interpolationSpan(frequencies, t.delta_upper * 1e6);
      // Reaches from the point below the lower frequency to the point at or above the upper one.
      // With points every 200 MHz from 0 and a rule from 300 to 1500 MHz, that is 200 to 1600 MHz.
      // Points between the two interpolations count as read too.
      read.push_back({lower.first, upper.second});
    }
    return read;
  }

  QList<CatCoverageNote> coverageNotes(const PortNetworkPtr& network,
                                       const CatILRLCriterionSettings& settings) const override {
    QList<CatCoverageNote> notes = CatILRLCriterionAlgorithm::coverageNotes(network, settings);
    const BuiltInType& t = builtInType(type_);
    if (type_ == CatILRLZeroLengthTestLoad || !network || !network->getMatrix().isValid())
      return notes;
    const std::vector<double> f = network->getMatrix().getFreqValues(0);
    CatILRLCurve curve;
    // The loss difference follows an envelope that read points; outside the data it has no
    // value, and IL is given as failed.
    const double lower = t.delta_lower * 1e6;
    const double upper = t.delta_upper * 1e6;
    // The order of the tests matters: getILCurve returns true only if some frequency lies in the
    // range, so front() and back() are reached only with a non-empty list. Where it returns false,
    // the rule does not run in check either, and there is nothing to note.
    if (!getILCurve(f, settings, curve) || (f.front() <= lower && upper <= f.back()))
      return notes;
    CatCoverageNote note;
    note.criteria = {CatILRLInsertionLoss};
    note.text = catTr(
                    "IL (SDD21) is not passed: its loss difference between %1 and %2 cannot "
                    "be read, since the points of \"%3\" run from %4 to %5.")
                    .arg(frequencyText(lower, 6), frequencyText(upper, 6), network->getName(),
                         frequencyText(f.front(), 6), frequencyText(f.back(), 6));
    notes.append(note);
    return notes;
  }

 private:
  // Samples a limit at the network frequencies from f_min to f_max, both ends included, and
  // returns whether there were any. It appends to the curve, so callers pass a fresh one.
  template <class Limit>
  static bool fill(const std::vector<double>& frequencies, const CatILRLCriterionSettings& s,
                   CatILRLCurve& curve, Limit limit) {
    // Set before the loop, so that the range is known even when no frequency falls in it:
    // coverageNotes and readRanges ignore the return value and rely on these two fields.
    curve.range_low = s.f_min;
    curve.range_high = s.f_max;
    bool any = false;
    for (size_t i = 0; i < frequencies.size(); ++i) {
      const double f = frequencies[i];
      // Written as a negated inclusion so that a NaN frequency, for which both comparisons are
      // false, is skipped too.
      if (!(s.f_min <= f && f <= s.f_max))
        continue;
      if (!any)
        curve.first_index = i;
      // Indices refer to the network's frequencies, not to the curve. For 10, 50, 100 and 7000 MHz
      // with a range of 50 MHz to 6 GHz, first_index is 1 and last_index 2.
      // checkMatrixAgainstCurve takes the points between them as contiguous, which holds for
      // ascending frequencies.
      curve.last_index = i;
      any = true;
      curve.frequencies.push_back(f);
      curve.limits.push_back(limit(f));
    }
    return any;
  }

  qint32 type_;
};

// Takes both limit lines from CSV files of frequency and limit. Nothing is cached: each request
// for a curve reads its file again, and one check makes several, so the file has to stay in place
// and unchanged until the check ends.
class CustomCsvCriterion : public CatILRLCriterionAlgorithm {
 public:
  bool hasRLCurve() const override { return true; }
  CatILRLCriterionSettings getDefaultSettings() const override {
    CatILRLCriterionSettings s;
    s.type = CatILRLCustomCSV;
    return s;
  }
  bool getILCurve(const std::vector<double>& frequencies, const CatILRLCriterionSettings& s,
                  CatILRLCurve& curve) const override {
    return getCurveCsv(s.il_csv_file, frequencies, curve);
  }
  bool getRLCurve(const std::vector<double>& frequencies, const CatILRLCriterionSettings& s,
                  CatILRLCurve& curve) const override {
    return getCurveCsv(s.rl_csv_file, frequencies, curve);
  }
  CatILRLResult check(const PortNetworkPtr& stored,
                      const CatILRLCriterionSettings& settings) const override {
    requireMixedMode(stored, *this, settings);
    const PortNetworkPtr network = catScatteringAt(stored);
    CatILRLResult result;
    checkMatrixAgainstCurve(true, network, settings, result);
    checkMatrixAgainstCurve(false, network, settings, result);
    return result;
  }

 private:
  static bool getCurveCsv(const QString& file, const std::vector<double>& frequencies,
                          CatILRLCurve& curve) {
    // An empty path means that this quantity has no limit. The curve stays untouched, and its NaN
    // range_low tells coverageNotes and readRanges to leave the quantity out.
    if (file.isEmpty())
      return false;
    if (!QFileInfo(file).isFile())
      PELZO_THROW_RUNTIME_ERROR(catTr("The custom criterion file \"%1\" does not exist.")
                                    .arg(QDir::toNativeSeparators(file)));
    QByteArray contents;
    QString error = readFileContents(file, contents);
    CatCsvTable table;
    // Two columns are asked for, so further cells in a line are ignored: "1e9,-3,x" loads. A
    // heading line such as "Freq,IL" does not, since its cells are not numbers, and it ends in the
    // exception below.
    if (error.isEmpty())
      error = catCsvLoadTable(contents, 2, table, QByteArray(","));
    if (!error.isEmpty())
      PELZO_THROW_LOGIC_ERROR(error);
    const QVector<double>& csv_x_data = table[0];
    const QVector<double>& csv_y_data = table[1];
    if (csv_x_data.size() != csv_y_data.size() || csv_x_data.size() < 2)
      PELZO_THROW_RUNTIME_ERROR(
          catTr("The custom criterion file \"%1\" needs at least two rows of frequency and "
                "limit.")
              .arg(QDir::toNativeSeparators(file)));
    // The range comes from the first and last rows, not from a minimum and maximum, so the rows
    // have to ascend in frequency. Their values are compared directly with the network's
    // frequencies and therefore need the same unit.
    curve.range_low = csv_x_data.first();
    curve.range_high = csv_x_data.last();
    bool any = false;
    for (size_t i = 0; i < frequencies.size(); ++i) {
      const double f = frequencies[i];
      if (!(csv_x_data.first() <= f && f <= csv_x_data.last()))
        continue;
      if (!any)
        curve.first_index = i;
      curve.last_index = i;
      any = true;
      curve.frequencies.push_back(f);
      curve.limits.push_back(getInterpolatedYValue(csv_x_data, csv_y_data, f));
    }
    return any;
  }
};

}  // namespace

// Judges one quantity and stores its fail ranges and verdict in the result. It returns false and
// leaves the verdict without a value when the criterion has no such limit or no network frequency
// lies in its range.
bool CatILRLCriterionAlgorithm::checkMatrixAgainstCurve(bool is_il, const PortNetworkPtr& pn,
                                                        const CatILRLCriterionSettings& settings,
                                                        CatILRLResult& result) const {
  // Does its own test and conversion, so it does not depend on the caller having done either.
  requireMixedMode(pn, *this, settings);
  const PelzoParameterMatrix matrix = catScatteringAt(pn)->getMatrix();
  const std::vector<double> frequencies = matrix.getFreqValues(0);
  CatILRLCurve curve;
  const bool found =
      is_il ? getILCurve(frequencies, settings, curve) : getRLCurve(frequencies, settings, curve);
  if (!found)
    return false;
  PELZO_HARD_ASSERT(!curve.frequencies.empty());
  PELZO_HARD_ASSERT(curve.frequencies.size() == curve.limits.size());
  PELZO_HARD_ASSERT(curve.first_index != std::numeric_limits<size_t>::max());
  CatFailRanges& ranges = is_il ? result.il_fail_ranges : result.rl_fail_ranges;
  CatFailRangeCollector collector(ranges);
  // Column 0 is the driven differential port: row 1 gives SDD21 for insertion loss, row 0 SDD11
  // for return loss.
  const size_t row = is_il ? 1 : 0;
  // The limits start at zero while i counts network points, hence the offset: for first_index 5
  // and last_index 9 the limits used are 0 to 4.
  for (size_t i = curve.first_index; i <= curve.last_index; ++i)
    collector.addPoint(frequencies[i], matrix.getDb(row, 0, i),
                       curve.limits.at(i - curve.first_index));
  // The collector needs the last judged frequency before the ranges are tested for emptiness, so
  // this call has to stay ahead of the verdict.
  collector.finish(frequencies[curve.last_index]);
  (is_il ? result.il_passed : result.rl_passed) = ranges.isEmpty();
  return true;
}

QList<CatCoverageNote> CatILRLCriterionAlgorithm::coverageNotes(
    const PortNetworkPtr& network, const CatILRLCriterionSettings& settings) const {
  QList<CatCoverageNote> notes;
  if (!network || !network->getMatrix().isValid())
    return notes;
  const std::vector<double> frequencies = network->getMatrix().getFreqValues(0);
  // The quantities of one range share a note.
  struct Group {
    double low;
    double high;
    CatCoverageNote note;  // its criteria
    QStringList names;
  };
  std::vector<Group> groups;
  auto add = [&groups](qint32 id, const QString& name, const CatILRLCurve& curve) {
    if (std::isnan(curve.range_low))
      return;  // no limit line
    // Comparing with the last group is enough, as at most two quantities are added. The
    // zero-length type has one range for IL and RL and gets one group; CSV files that run from 1
    // to 5 GHz and from 1 to 6 GHz make two.
    if (groups.empty() || !(groups.back().low == curve.range_low) ||
        !(groups.back().high == curve.range_high))
      groups.push_back({curve.range_low, curve.range_high, {}, {}});
    groups.back().note.criteria << id;
    groups.back().names << name;
  };
  CatILRLCurve il;
  if (hasILCurve()) {
    // The return value is ignored on purpose: a range without a single network point is one that
    // needs a note, and the curve carries its range even then.
    getILCurve(frequencies, settings, il);
    add(CatILRLInsertionLoss, catTr("IL (SDD21)"), il);
  }
  CatILRLCurve rl;
  if (hasRLCurve()) {
    getRLCurve(frequencies, settings, rl);
    add(CatILRLReturnLoss, catTr("RL (SDD11)"), rl);
  }
  for (Group& group : groups)
    if (catRangeCoverageNote(catJoinedNames(group.names), group.names.size() > 1,
                             QStringLiteral("\"%1\"").arg(network->getName()),
                             catRangeCoverage(frequencies, group.low, group.high), group.low,
                             group.high, group.note))
      notes.append(group.note);
  // Names values that are not finite outside the ranges read, which requireMixedMode lets through.
  // The call to readRanges is virtual, so the points of a built-in loss-difference rule count as
  // read here too.
  CatCoverageNote unread;
  if (catUnreadValuesNote(network, catTr("IL/RL"), readRanges(frequencies, settings), unread))
    notes.append(unread);
  return notes;
}

CatReadRanges CatILRLCriterionAlgorithm::readRanges(
    const std::vector<double>& frequencies, const CatILRLCriterionSettings& settings) const {
  // The ranges are neither sorted nor merged: the zero-length type yields the same one twice, and
  // an added range may overlap another. The list is empty when no quantity has a limit.
  CatReadRanges read;
  for (bool il : {true, false}) {
    if (!(il ? hasILCurve() : hasRLCurve()))
      continue;
    CatILRLCurve curve;
    if (il)
      getILCurve(frequencies, settings, curve);
    else
      getRLCurve(frequencies, settings, curve);
    if (!std::isnan(curve.range_low))
      read.push_back({curve.range_low, curve.range_high});
  }
  return read;
}

CatILRLCriterionAlgorithmPtr catCreateILRLCriterionAlgorithm(qint32 type) {
  // Relies on the built-in type values being consecutive, and guards the unchecked table index in
  // builtInType. An unknown type, for instance from a stored record, gives a null pointer that
  // callers have to test.
  if (type >= CatILRLZeroLengthTestLoad && type <= CatILRLLowLossTCTFTestLoad)
    return CatILRLCriterionAlgorithmPtr(new BuiltInCriterion(type));
  if (type == CatILRLCustomCSV)
    return CatILRLCriterionAlgorithmPtr(new CustomCsvCriterion());
  return CatILRLCriterionAlgorithmPtr();
}

QString catILRLQualityNames(qint32 level) {
  switch (level) {
    case PcrQualityGood:
      return catTr("Good");
    case PcrQualityAcceptable:
      return catTr("Acceptable");
    case PcrQualityInconclusive:
      return catTr("Inconclusive");
    case PcrQualityPoor:
      return catTr("Poor");
    case PcrQualityUndetermined:
      return catTr("Undetermined");
    default:
      return QString();
  }
}

namespace {

// The level name and the millivolt text of one check. An undetermined check has no estimate
// (the worst of its rated elements is not the check's); a level without a finite estimate in a
// known unit, which only a damaged record can carry, leaves the cell empty rather than write a
// number that stands for nothing.
std::pair<QString, QVariant> qualityCells(const PcrCommonInfo& info,
                                          const PcrQualityRanges& ranges) {
  const PcrQualityLevel level = info.getQualityLevel(ranges);
  if (level == PcrQualityUndetermined)
    return {catILRLQualityNames(level), catTr("Undetermined")};
  const std::optional<VoltageValue> estimate = info.getWorstQualityEstimation(ranges);
  const std::optional<double> millivolts = estimate ? pcrMillivolts(*estimate) : std::nullopt;
  if (!millivolts || !std::isfinite(*millivolts))
    return {catILRLQualityNames(level), QVariant()};
  // Three decimals, with a point whatever the locale, since QString::number does not use it:
  // 1.23456 becomes "1.235 mV".
  return {catILRLQualityNames(level),
          QString::number(*millivolts, 'f', 3) + QLatin1Char(' ') + QStringLiteral("mV")};
}

}  // namespace

// Builds the whole table in memory, column by column, and writes it in the last step, so an
// internal error on the way leaves the target file untouched. `results` runs parallel to `pns` and
// may hold null entries; `pcr_infos` may be shorter.
QString catILRLExportResultsToCsv(const QString& file_path, const QList<PortNetworkPtr>& pns,
                                  const QList<CatILRLResultPtr>& results, bool with_pcr,
                                  const QList<PcrCheckInfoPtr>& pcr_infos,
                                  const std::optional<CatILRLCriterionSettings>& settings) {
  if (!PELZO_SOFT_ASSERT(pns.size() == results.size()))
    return catTr("Internal error");
  // What the check could not read of a network stands beside its verdicts, as on the screen:
  // in a last column "Notes", written only when a network has a note, so that a report of
  // wholly covered networks keeps its layout; the notes share one cell, so that the rows below
  // a network stay its fail ranges.
  const CatILRLCriterionAlgorithmPtr algorithm =
      settings ? catCreateILRLCriterionAlgorithm(settings->type) : CatILRLCriterionAlgorithmPtr();
  QList<QList<CatCoverageNote>> notes;
  bool any_note = false;
  for (int i = 0; i < pns.size(); ++i) {
    QList<CatCoverageNote> network_notes;
    if (algorithm && pns[i] && results[i]) {
      try {
        network_notes = algorithm->coverageNotes(pns[i], *settings);
      } catch (const std::exception&) {
        // A custom limit file that no longer reads: the check said so when it ran.
      }
    }
    any_note = any_note || !network_notes.isEmpty();
    // Appended for each network, even when empty, so that notes[i] belongs to pns[i] in the loop
    // further down.
    notes.append(network_notes);
  }
  // The file name and two verdicts make 3 columns; the three quality checks with two cells each
  // bring it to 9. The notes column, if there is one, comes right after.
  const size_t notes_column = with_pcr ? 9 : 3;
  const size_t width = notes_column + (any_note ? 1 : 0);
  std::vector<std::vector<QVariant>> columns(width);
  auto add_row = [&columns, width](std::vector<QVariant> cells) {
    // Pads short rows with empty cells and cuts long ones, so that all columns keep the same
    // length and the cells of a row stay aligned.
    cells.resize(width);
    for (size_t c = 0; c < width; ++c) columns[c].push_back(cells[c]);
  };
  std::vector<QVariant> header = {QStringLiteral("Filename"),      QStringLiteral("IL Passed"),
                                  QStringLiteral("RL Passed"),     QStringLiteral("Passivity"),
                                  QStringLiteral("Passivity mV"),  QStringLiteral("Causality"),
                                  QStringLiteral("Causality mV"),  QStringLiteral("Reciprocity"),
                                  QStringLiteral("Reciprocity mV")};
  // Without the quality checks this cuts the heading to its first three names. "Notes" is then
  // added in any case, and add_row cuts it off again when the table has no such column.
  header.resize(notes_column);
  header.push_back(QStringLiteral("Notes"));
  add_row(header);
  for (int i = 0; i < pns.size(); ++i) {
    const PortNetworkPtr& pn = pns[i];
    if (!PELZO_SOFT_ASSERT(pn))
      return catTr("Internal error");
    const CatILRLResultPtr& result = results[i];
    std::vector<QVariant> row = {pn->getName(), QVariant(), QVariant()};
    if (result) {
      row[1] = catVerdictText(result->il_passed, CatILRLInsertionLoss, notes[i]);
      row[2] = catVerdictText(result->rl_passed, CatILRLReturnLoss, notes[i]);
    }
    if (with_pcr) {
      // A list shorter than the networks, or a null entry in it, is not an error: the six quality
      // cells then read "Undetermined".
      const PcrCheckInfoPtr info = i < pcr_infos.size() ? pcr_infos[i] : PcrCheckInfoPtr();
      if (info) {
        const PcrQualityRanges ranges = pcrLoadQualityRanges();
        for (const PcrCommonInfo* check :
             {static_cast<const PcrCommonInfo*>(&info->passivity_info_),
              static_cast<const PcrCommonInfo*>(&info->causality_info_),
              static_cast<const PcrCommonInfo*>(&info->reciprocity_info_)}) {
          const auto cells = qualityCells(*check, ranges);
          row.push_back(cells.first);
          row.push_back(cells.second);
        }
      } else {
        for (int k = 0; k < 6; ++k) row.push_back(catTr("Undetermined"));
      }
    }
    if (!notes[i].isEmpty()) {
      row.resize(notes_column);
      row.push_back(catCoverageNoteTexts(notes[i]).join(QLatin1Char(' ')));
    }
    add_row(row);
    if (!result)
      continue;
    // The fail ranges follow their network in rows with an empty first cell. IL and RL ranges are
    // paired by position only, so two in one row need not be related: three IL ranges and one RL
    // range give three rows, the last two without an RL cell.
    const int rows = std::max(result->il_fail_ranges.size(), result->rl_fail_ranges.size());
    for (int j = 0; j < rows; ++j) {
      const QVariant il = j < result->il_fail_ranges.size()
                              ? QVariant(catFailRangeToString(result->il_fail_ranges[j]))
                              : QVariant();
      const QVariant rl = j < result->rl_fail_ranges.size()
                              ? QVariant(catFailRangeToString(result->rl_fail_ranges[j]))
                              : QVariant();
      add_row({QVariant(), il, rl});
    }
  }
  const QByteArray bytes = serializeTableToCsv(columns, QByteArray("\n"));
  return saveDataToFile(file_path, bytes.constData(), bytes.size());
}

}  // namespace Core
