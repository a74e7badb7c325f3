#pragma once
// THRU/NEXT/FEXT systems of 4-port networks, their differential copies and aggressor
// aggregations, the grouping of a folder of .s4p files into systems, and the failing
// frequency intervals the envelope checks report.

#include "core/port_network/port_network.h"
#include "core/records/data_stream_encodable.h"

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class SafeDataStream;

namespace Core {

// One failing interval of a checked curve: from the first failing frequency to the next passing
// one (or the last checked one), with the largest exceedance in dB.
class CatCriterionFailRange : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;

  CatCriterionFailRange() = default;
  CatCriterionFailRange(double start, double stop, double margin)
      : start_freq_(start), stop_freq_(stop), margin_db_(margin) {}

  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override { return 28; }

  bool operator==(const CatCriterionFailRange& other) const {
    return start_freq_ == other.start_freq_ && stop_freq_ == other.stop_freq_ &&
           margin_db_ == other.margin_db_;
  }

  double start_freq_ = 0.0;
  double stop_freq_ = 0.0;
  double margin_db_ = 0.0;
};

using CatFailRanges = QVector<CatCriterionFailRange>;

// "%1 - %2 MHz, %3 dB" with six significant digits.
QString catFailRangeToString(const CatCriterionFailRange& range);
// "-" without a value, else "Yes" or "No".
QString catOptionalBoolToString(const std::optional<bool>& flag);

// Fail ranges of a curve walked in increasing frequency: a point passes when value <= limit
// (a NaN fails).
class CatFailRangeCollector {
 public:
  explicit CatFailRangeCollector(CatFailRanges& ranges) : ranges_(ranges) {}
  void addPoint(double frequency, double value, double limit);
  // A range still open ends at the last checked frequency.
  void finish(double last_frequency);

 private:
  CatFailRanges& ranges_;
  bool open_ = false;
};

// Optional pass flags in the binary form: a presence byte, then the value when present.
void catWriteOptionalBool(SafeDataStream& stream, const std::optional<bool>& flag);
void catReadOptionalBool(SafeDataStream& stream, std::optional<bool>& flag);
void catWriteFailRanges(SafeDataStream& stream, const CatFailRanges& ranges);
// The list is emptied first and keeps what was read only when the stream stays Ok.
void catReadFailRanges(SafeDataStream& stream, CatFailRanges& ranges);

class CatPortNetworkSystem;
using CatPortNetworkSystemPtr = QSharedPointer<CatPortNetworkSystem>;

class CatPortNetworkSystem : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;
  static constexpr char kChunkTypeName[] = "class Core::CatPortNetworkSystem";

  // Each returns an empty text on success, else "Error loading ... file ..."; a failure
  // changes nothing.
  QString loadThru(const QString& path);
  QString addNext(const QString& path, PortNetworkPtr& network);
  QString addFext(const QString& path, PortNetworkPtr& network);

  // Differential copies (the stored networks stay as they are).
  PortNetworkPtr getThruDiff(int port_order) const;
  QList<PortNetworkPtr> getNextDiffs(int port_order) const;
  QList<PortNetworkPtr> getFextDiffs(int port_order) const;

  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  PortNetworkPtr thru_pn;
  QList<PortNetworkPtr> next_pns;
  QList<PortNetworkPtr> fext_pns;
};

// The limits, envelopes and test loads of the checks are levels of S-parameters at 50 ohm.
constexpr double kCatReferenceOhms = 50.0;

// `network` as the checks read it: S-parameters at `ohms` (networkAsScatteringAt: a network
// already there is itself, any other an exactly renormalised clone of its S form). A null
// network or one without data stays itself, for the checks to name.
PortNetworkPtr catScatteringAt(const PortNetworkPtr& network, double ohms = kCatReferenceOhms);
// The system with every network so; those already S at `ohms` are shared, not copied.
CatPortNetworkSystem catSystemScatteringAt(const CatPortNetworkSystem& system,
                                           double ohms = kCatReferenceOhms);
// For the output of a run: one line per network with data that is not stored as S at `ohms`,
// "\"a.s4p\" holds Z at 50 ohm; it is checked as S-parameters at 50 ohm (renormalised
// exactly).", THRU first, then FEXT and NEXT in order.
QStringList catStoredFormNotes(const CatPortNetworkSystem& system, double ohms);

// The part of a check's frequency range [low, high] (hertz) that a network's points reach.
// An end counts as reached when a point lies at or beyond it, or when the gap to it is no wider
// than the data's own spacing there: between two points a check reads nothing either.
struct CatRangeCoverage {
  size_t points = 0;   // points inside [low, high]
  double first = 0.0;  // the first and the last of them
  double last = 0.0;
  double data_first = 0.0;  // the network's own first and last points
  double data_last = 0.0;
  bool low_reached = false;
  bool high_reached = false;

  bool complete() const { return points > 0 && low_reached && high_reached; }
};
// Frequencies ascending, as a matrix holds them; a NaN lies outside every range.
CatRangeCoverage catRangeCoverage(const std::vector<double>& frequencies_hz, double low,
                                  double high);

// What a check says of a range its data do not wholly cover: the criteria (NEXT/FEXT criterion
// ids, or 0 for IL and 1 for RL) it concerns, and the words. A note on part of the range keeps
// the span its points reached, so that a pass there can be written as a pass on that span only;
// one on a range without a point leaves its criteria unchecked; others are words only.
struct CatCoverageNote {
  enum Kind { Words, Part, Unchecked };
  QList<qint32> criteria;
  QString text;
  Kind kind = Words;
  double checked_from = 0.0;  // Part: the first and the last point checked, in hertz
  double checked_to = 0.0;
  bool low_reached = false;  // Part: whether the points reach either end of the range
  bool high_reached = false;
};
enum CatILRLQuantity : qint32 { CatILRLInsertionLoss = 0, CatILRLReturnLoss = 1 };

// The note for `what` (a criterion name, or several joined: `plural`) read from the points of
// `source` (a network named in quotes, or several); false when the range is covered.
bool catRangeCoverageNote(const QString& what, bool plural, const QString& source,
                          const CatRangeCoverage& coverage, double low, double high,
                          CatCoverageNote& note);
// "100 MHz to 3 GHz".
QString catSpanText(double from_hz, double to_hz);
// The part a Part note's points reached: "to 3 GHz", "from 500 MHz", "500 MHz to 3 GHz".
QString catCheckedPartText(const CatCoverageNote& note);
// The pass text of `criterion`'s flag as the notes leave it: a pass over part of its range names
// that part ("Yes (to 3 GHz only)", "Yes (from 500 MHz only)", "Yes (500 MHz to 3 GHz
// only)"), a criterion that was never compared says why it has
// no verdict ("- (no point in range)"); otherwise catOptionalBoolToString. A failure stays "No":
// what failed on the points there were failed.
QString catVerdictText(const std::optional<bool>& flag, qint32 criterion,
                       const QList<CatCoverageNote>& notes);
// The note texts, in order.
QStringList catCoverageNoteTexts(const QList<CatCoverageNote>& notes);

// The frequency ranges (hertz, inclusive) whose points a check reads.
using CatReadRanges = std::vector<std::pair<double, double>>;
// What a check says of values that are not finite at points outside every range it reads: such
// points judge nothing, so the check leaves them out and reads the rest (catRequireNetwork
// refuses those inside). False when there are none.
bool catUnreadValuesNote(const PortNetworkPtr& pn, const QString& role, const CatReadRanges& read,
                         CatCoverageNote& note);

// `"a.s4p"` for one network, `the 3 NEXT networks ("a.s4p" and 2 more)` for several.
QString catNetworksText(const QList<PortNetworkPtr>& networks, const QString& role);
// "A", "A and B", "A, B and C".
QString catJoinedNames(const QStringList& names);

// Element-wise dB maximum over differential aggressors; null for an empty list.
PortNetworkPtr getMaxFextOrNext(const QList<PortNetworkPtr>& networks);
// 1-port power sum of SDD21 over differential aggressors; null for an empty list.
PortNetworkPtr getTotalFextOrNext(const QList<PortNetworkPtr>& networks);
// The curve of getTotalFextOrNext over the differential copies (port_order) of stored
// aggressors, each read as S at 50 ohm (catScatteringAt): its frequencies in MHz and its dB
// values, equal to the last bit, read from the stored networks without converting copies
// where they allow it. False for an empty list.
bool catTotalFextOrNextDb(const QList<PortNetworkPtr>& networks, int port_order,
                          std::vector<double>& freqs_mhz, std::vector<double>& total_db);

// The .s4p files of a folder, then those of each subfolder, down to seven levels below.
QStringList catListS4pFiles(const QString& folder, int depth);

using CatProgressCallback = std::function<void(int index, int count)>;
// One system per THRU file of the folder, with the NEXT and FEXT files of its base; load
// failures are appended to `errors`.
QList<CatPortNetworkSystemPtr> catLoadSystemsFromDirectory(const QString& folder,
                                                           QStringList& errors,
                                                           CatProgressCallback progress = {});

}  // namespace Core

Q_DECLARE_METATYPE(Core::CatPortNetworkSystemPtr)
