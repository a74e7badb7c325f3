#pragma once
// NEXT/FEXT envelopes of a THRU/NEXT/FEXT system: two modes with their criteria and limit
// lines, the settings and result records, the check and the CSV report.

#include "core/cat/cat_common.h"
#include "core/records/data_stream_encodable.h"

#include <QHash>
#include <QList>
#include <QSharedPointer>
#include <QString>

#include <limits>
#include <optional>
#include <vector>

class PelzoParameterMatrix;
class SafeDataStream;

namespace Core {

enum CatNextFextMode : qint32 {
  CatNextFextPassiveTxRxConnection = 0,
  CatNextFextActiveCableAssembly = 1
};

enum CatNextFextCriterion : qint32 {
  CatNextFextScd21Sdd21 = 0,
  CatNextFextMaxNext = 1,
  CatNextFextMaxFext = 2,
  CatNextFextSdd22 = 3,
  CatNextFextScd22 = 4,
  CatNextFextScd21 = 5,
  CatNextFextScc22 = 6,
  CatNextFextSdd11 = 7,
  CatNextFextScd11 = 8
};

// Stored names (settings keys) and translated display names; empty for unknown values.
QString catNextFextModeNames(qint32 mode);
QString catNextFextModeDisplayNames(qint32 mode);
QString catNextFextCriterionNames(qint32 criterion);
QString catNextFextCriterionDisplayNames(qint32 criterion);

// A limit line: min_db up to where the sloped segment through magn_db_at_3ghz reaches it, then
// the slope, then max_db.
class CatNextFextSingleCriterionSettings : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;

  CatNextFextSingleCriterionSettings() = default;
  CatNextFextSingleCriterionSettings(double min, double at_3ghz, double max, double slope)
      : min_db(min), magn_db_at_3ghz(at_3ghz), max_db(max), slope_db_per_decade(slope) {}

  double limitAt(double frequency) const;

  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override { return 36; }

  double min_db = 0.0;
  double magn_db_at_3ghz = 0.0;
  double max_db = 0.0;
  double slope_db_per_decade = 0.0;
};

class CatNextFextModeSettings : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;
  static constexpr char kChunkTypeName[] = "class Core::CatNextFextModeSettings";

  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override { return 36 + 40 * qint64(criteria.size()); }

  qint32 port_order = 0;
  qint32 mode = 0;
  double f_min = 0.0;
  double f_max = 0.0;
  QHash<qint32, CatNextFextSingleCriterionSettings> criteria;
};

class CatNextFextSingleCriterionResult : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;

  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  std::optional<bool> passed;
  CatFailRanges fail_ranges;
};

class CatNextFextSingleModeResult : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;

  // The stored result, or an empty one.
  CatNextFextSingleCriterionResult getCriterionResult(qint32 criterion) const;

  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  QHash<qint32, CatNextFextSingleCriterionResult> criteria;
  std::optional<bool> passed;
};

class CatNextFextResult : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;
  static constexpr char kChunkTypeName[] = "class Core::CatNextFextResult";

  CatNextFextSingleCriterionResult getCriterionResult(qint32 mode, qint32 criterion) const;

  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  QHash<qint32, CatNextFextSingleModeResult> modes;
};

using CatNextFextResultPtr = QSharedPointer<CatNextFextResult>;

// The criterion's component in dB at one point of a mixed-mode matrix; NaN for another id.
double catNextFextCriterionValueDb(const PelzoParameterMatrix& matrix, qint32 criterion,
                                   size_t point);

// Limits at the frequencies inside [f_min, f_max]; false when the criterion is not in the
// settings (nothing touched) or no frequency lies in the range.
bool catNextFextGetCriterionLimits(qint32 criterion, const std::vector<double>& frequencies,
                                   const CatNextFextModeSettings& settings,
                                   std::vector<double>& limit_frequencies,
                                   std::vector<double>& cr_magn_db, size_t& freq_start_index,
                                   size_t& freq_end_index);

// A criterion's measured dB curve over its frequencies in hertz.
struct CatNextFextCriterionCurve {
  std::vector<double> frequencies;
  std::vector<double> values;
};

using CatNextFextCriterionCurves = QHash<qint32, CatNextFextCriterionCurve>;

class CatNextFextModeAlgorithm {
 public:
  virtual ~CatNextFextModeAlgorithm();
  virtual CatNextFextModeSettings getDefaultSettings() const = 0;
  // Criterion ids in check order.
  virtual std::vector<qint32> getCriteria() const = 0;

  // Every network is read as S-parameters at 50 ohm (catSystemScatteringAt), whatever type
  // and reference it is stored in; one holding a value that is not finite is refused in words.
  // `curves`, when given, is emptied and receives the curve of every criterion the check could
  // test (the values getMatrixCurveForCriterion gives), so that plots need not convert the
  // networks again. A criterion whose networks have no point in [f_min, f_max] is not checked,
  // and the mode is then not given as passed (it fails when a checked criterion fails).
  CatNextFextResult check(const CatPortNetworkSystem& pn_system,
                          const CatNextFextModeSettings& settings,
                          CatNextFextCriterionCurves* curves = nullptr) const;
  // The words of a check whose networks leave its range [f_min, f_max], or part of it,
  // unchecked: one note per network (the THRU, the NEXT or the FEXT aggressors) naming the
  // criteria it feeds; and one per network holding values that are not finite outside the
  // range, which the check leaves out. Empty when the points cover the range.
  QList<CatCoverageNote> coverageNotes(const CatPortNetworkSystem& pn_system,
                                       const CatNextFextModeSettings& settings) const;
  bool checkMatrixAgainstCurve(qint32 criterion, const CatPortNetworkSystem& pn_system,
                               const CatNextFextModeSettings& settings,
                               CatNextFextSingleCriterionResult& result) const;
  // The curve of the S-parameters at 50 ohm, as the check reads it; false (nothing touched)
  // for Max NEXT/FEXT without such aggressors.
  bool getMatrixCurveForCriterion(qint32 criterion, const CatPortNetworkSystem& pn_system,
                                  const CatNextFextModeSettings& settings,
                                  PelzoParameterMatrix& matrix, std::vector<double>& curve) const;
};

using CatNextFextModeAlgorithmPtr = QSharedPointer<CatNextFextModeAlgorithm>;

// The mode's pass text as the coverage notes leave it: a pass with a criterion checked over part
// of the range only is "Yes (checked in part)", a mode without a verdict because criteria were
// never compared names them ("- (Max NEXT not checked)"); otherwise catOptionalBoolToString.
// The criteria's own cells read catVerdictText.
QString catNextFextModeVerdictText(const CatNextFextSingleModeResult& result,
                                   const QList<CatCoverageNote>& notes);

// Mode 0 or 1; null for another value.
CatNextFextModeAlgorithmPtr catCreateNextFextModeAlgorithm(qint32 mode);

// The CSV report of the systems' results. The pass cells read as the tool's table does
// (catNextFextModeVerdictText, catVerdictText); when a system has coverage notes for the
// settings' range, a last column "Notes" holds them, one per line of its block.
QString catNextFextExportResultsToCsv(const QString& file_path,
                                      const QList<CatPortNetworkSystemPtr>& pn_systems,
                                      const CatNextFextModeSettings& settings,
                                      const QList<CatNextFextResultPtr>& results);

}  // namespace Core

Q_DECLARE_METATYPE(Core::CatNextFextResultPtr)
