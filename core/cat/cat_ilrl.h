#pragma once
// Insertion- and return-loss envelopes of one differential 4-port: seven criterion types (six
// built-in test loads and custom CSV limit files), their settings and result records, and the
// check of SDD21 and SDD11 against the limit lines.

#include "core/cat/cat_common.h"
#include "core/pcr/pcr.h"
#include "core/port_network/port_network.h"
#include "core/records/data_stream_encodable.h"

#include <QSharedPointer>
#include <QString>

#include <optional>
#include <vector>

class SafeDataStream;

namespace Core {

enum CatILRLCriterionType : qint32 {
  CatILRLZeroLengthTestLoad = 0,
  CatILRLTCTFTestLoadIT30 = 1,
  CatILRLTCTFTestLoadCT30 = 2,
  CatILRLTCTFTestLoadIT15 = 3,
  CatILRLTCTFTestLoadCT15 = 4,
  CatILRLLowLossTCTFTestLoad = 5,
  CatILRLCustomCSV = 6
};

class CatILRLCriterionSettings : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;
  static constexpr char kChunkTypeName[] = "class Core::CatILRLCriterionSettings";

  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  qint32 type = 0;
  // Loss a1 sqrt(f) + a2 f + a3 f^2 in nepers, f in Hz.
  double a1 = 0.0;
  double a2 = 0.0;
  double a3 = 0.0;
  bool a1_enabled = false;
  bool a2_enabled = false;
  bool a3_enabled = false;
  double f_min = 0.0;
  double f_max = 0.0;
  QString il_csv_file;
  QString rl_csv_file;
};

class CatILRLResult : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;
  static constexpr char kChunkTypeName[] = "class Core::CatILRLResult";

  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  std::optional<bool> il_passed;
  std::optional<bool> rl_passed;
  CatFailRanges il_fail_ranges;
  CatFailRanges rl_fail_ranges;
};

using CatILRLResultPtr = QSharedPointer<CatILRLResult>;

// The limit line of a quantity at the matrix frequencies that lie in its range: the
// frequencies, the limits in dB, and the first and last matrix index included.
struct CatILRLCurve {
  std::vector<double> frequencies;
  std::vector<double> limits;
  size_t first_index = std::numeric_limits<size_t>::max();
  size_t last_index = 0;
  // The range the limit line spans, whether or not any point lies in it: [f_min, f_max] of a
  // built-in type, the first and last frequency of a custom file. NaN without a line.
  double range_low = std::numeric_limits<double>::quiet_NaN();
  double range_high = std::numeric_limits<double>::quiet_NaN();
};

class CatILRLCriterionAlgorithm {
 public:
  virtual ~CatILRLCriterionAlgorithm();
  virtual bool hasILCurve() const { return true; }
  virtual bool hasRLCurve() const = 0;
  virtual CatILRLCriterionSettings getDefaultSettings() const = 0;
  // Whether at least one matrix frequency was included.
  virtual bool getILCurve(const std::vector<double>& frequencies,
                          const CatILRLCriterionSettings& settings, CatILRLCurve& curve) const = 0;
  virtual bool getRLCurve(const std::vector<double>& frequencies,
                          const CatILRLCriterionSettings& settings, CatILRLCurve& curve) const = 0;
  // The network must be a valid mixed-mode matrix (ELogicError otherwise) of finite values. It
  // is read as S-parameters at 50 ohm (catScatteringAt), whatever type and reference it is
  // stored in.
  virtual CatILRLResult check(const PortNetworkPtr& network,
                              const CatILRLCriterionSettings& settings) const = 0;
  // The words of a check whose network leaves the range of a limit line, or part of it,
  // unchecked (criteria CatILRLInsertionLoss, CatILRLReturnLoss), and of values that are not
  // finite at points the check does not read; empty when there are none.
  virtual QList<CatCoverageNote> coverageNotes(const PortNetworkPtr& network,
                                               const CatILRLCriterionSettings& settings) const;
  // The frequency ranges whose points the check of a network on `frequencies` reads: those of
  // its limit lines and, for a loss difference, the points it is interpolated between. A value
  // that is not finite elsewhere judges nothing; the check leaves it out.
  virtual CatReadRanges readRanges(const std::vector<double>& frequencies,
                                   const CatILRLCriterionSettings& settings) const;

  // Checks SDD21 (is_il) or SDD11 against its curve into the result; false when there is no
  // curve, and the quantity stays unchecked.
  bool checkMatrixAgainstCurve(bool is_il, const PortNetworkPtr& network,
                               const CatILRLCriterionSettings& settings,
                               CatILRLResult& result) const;
};

using CatILRLCriterionAlgorithmPtr = QSharedPointer<CatILRLCriterionAlgorithm>;

// The algorithm of a type id 0 .. 6; null for another id.
CatILRLCriterionAlgorithmPtr catCreateILRLCriterionAlgorithm(qint32 type);

// Translated display name of a PCR quality level; empty for an unknown level.
QString catILRLQualityNames(qint32 level);

// The IL/RL report of several networks as CSV; with_pcr adds the six passivity, causality
// and reciprocity columns (a network beyond the PCR list, or with a null info, shows
// "Undetermined"). With the settings that were checked, the pass cells read as the tool's table
// does (catVerdictText of the coverage notes), and when a network has notes a last column
// "Notes" holds them, joined, on its row.
QString catILRLExportResultsToCsv(const QString& file_path, const QList<PortNetworkPtr>& networks,
                                  const QList<CatILRLResultPtr>& results, bool with_pcr = false,
                                  const QList<PcrCheckInfoPtr>& pcr_infos = {},
                                  const std::optional<CatILRLCriterionSettings>& settings = {});

}  // namespace Core
