#pragma once
// The options and the output of one fixture characterisation, which splits a
// 2x-thru or 1x standard into a left and a right fixture half: how the
// extraction runs and which impedances and port mapping apply, and the two
// fixture matrices with the time-domain and quality curves the wizard plots.

#include "core/records/data_stream_encodable.h"
#include "libraries/sparameters/parameter_matrix.h"
#include "libraries/support/units.h"

#include <QMetaType>
#include <QVector>

#include <complex>
#include <map>
#include <vector>

namespace Core {

class FixtureCharacterizationSettings : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;
  static constexpr char kChunkTypeName[] = "class Core::FixtureCharacterizationSettings";

  FixtureCharacterizationSettings() = default;
  FixtureCharacterizationSettings(const FixtureCharacterizationSettings&) = default;
  FixtureCharacterizationSettings& operator=(const FixtureCharacterizationSettings&) = default;
  ~FixtureCharacterizationSettings() override;

  SafeDataStream& encode(SafeDataStream& stream) const override;
  // The two int32 options are taken over only when the port mapping was
  // read; the estimate-impedance flag is not part of the stream.
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  bool operator==(const FixtureCharacterizationSettings& other) const;

  qint32 response_source_ = 0;  // 0: responses computed by the extraction itself
  qint32 reserved_option_ = 1;  // stored and streamed only
  bool ideal_line_ = true;      // an ideal line in front before the TDR profiles
  bool reflection_run_ = true;  // false: time-gated run with transmission correction
  TimeValue ideal_line_delay_{0.5, TimeNs};
  ImpedanceValue single_ended_impedance_{50.0, Ohm};
  ImpedanceValue differential_impedance_{100.0, Ohm};
  ImpedanceValue common_mode_impedance_{25.0, Ohm};
  // Entry k: the 1-based input port at working position k + 1.
  QVector<qint32> port_mapping_{1, 3, 2, 4};
  bool estimate_impedance_ = false;
};

class FixtureCharacterizationResult : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;
  static constexpr char kChunkTypeName[] = "class Core::FixtureCharacterizationResult";

  // Keys of the maps: 0 a 2-port standard (also filled for a 4-port), 1 the
  // differential and 2 the common-mode part of a 4-port standard.
  using Curves = std::vector<std::vector<double>>;
  using ComplexCurves = std::vector<std::vector<std::complex<double>>>;

  FixtureCharacterizationResult() = default;
  FixtureCharacterizationResult(const FixtureCharacterizationResult&) = default;
  FixtureCharacterizationResult& operator=(const FixtureCharacterizationResult&) = default;
  ~FixtureCharacterizationResult() override;

  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  bool operator==(const FixtureCharacterizationResult& other) const;

  PelzoParameterMatrix getLeftFixtureMatrix() const { return left_fixture_; }
  PelzoParameterMatrix getRightFixtureMatrix() const { return right_fixture_; }

  void setInputTdrProfile(qint32 key, const std::vector<double>& profile);
  // The profile of key 0; empty when there is none.
  std::vector<double> getInputTdrProfile() const;
  void setFixtureTdrProfiles(qint32 key, const std::vector<std::complex<double>>& left,
                             const std::vector<std::complex<double>>& right);
  ComplexCurves getFixtureTdrProfiles() const;
  void setQualityMetrics(qint32 key, const std::vector<double>& left,
                         const std::vector<double>& right);

  std::vector<double> time_axis_;                             // seconds
  std::vector<double> frequencies_;                           // hertz, of the two fixture matrices
  std::map<qint32, Curves> quality_metrics_;                  // left, right per key
  std::map<qint32, std::vector<double>> input_tdr_profiles_;  // ohm, port 1 of the standard
  std::map<qint32, ComplexCurves> fixture_tdr_profiles_;      // ohm, left, right per key
  PelzoParameterMatrix left_fixture_;
  PelzoParameterMatrix right_fixture_;
};

}  // namespace Core

Q_DECLARE_METATYPE(Core::FixtureCharacterizationSettings)
Q_DECLARE_METATYPE(Core::FixtureCharacterizationResult)
