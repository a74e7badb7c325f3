#pragma once
// The settings of one smart fixture de-embedding: the fixtures, which fixture
// sits on which port of the total structure, whether the fixtures are
// corrected against the total first, and the error-bound request. The wizard
// builds them and sends them to the solver in a variant; the de-embedding
// reads them and the auto-correction writes corrected fixtures back.

#include "core/records/data_stream_encodable.h"
#include "core/sfd/smart_fixture.h"
#include "libraries/support/port_index_pair.h"

#include <QMetaType>
#include <QVariant>
#include <QVector>

namespace Core {

// One port of the total structure and the fixture placed on it.
class SmartTotalStructurePortInfo : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;
  static constexpr qint64 kEncodedSize = 13;

  SmartTotalStructurePortInfo() = default;
  SmartTotalStructurePortInfo(qint32 port, qint32 fixture_index, bool flipped)
      : port_(port), fixture_index_(fixture_index), flipped_(flipped) {}
  ~SmartTotalStructurePortInfo() override;

  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override { return kEncodedSize; }

  qint32 getFixtureIndex() const { return fixture_index_; }
  bool isFlipped() const { return flipped_; }

  qint32 port_ = 0;            // 0-based port of the total structure
  qint32 fixture_index_ = -1;  // into the settings' fixtures; -1 = none
  bool flipped_ = false;       // the fixture sits with its ports reversed
};

// The request for upper and lower bounds of the de-embedded result.
class SmartFixtureErrorBound : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;

  ~SmartFixtureErrorBound() override;

  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  bool enabled_ = false;
  QVector<qint32> error_source_fixtures_;    // indices into the fixture list
  QVector<PortIndexPair> error_components_;  // 0-based (row, column)
  bool tier1_enabled_ = false;
  double tier1_constant_error_db_ = 0.0;
  double tier1_frequency_error_db_per_ghz_ = 0.0;
  bool tier2_enabled_ = false;
  // Fractions; a negative value asks for the error computed from the total
  // structure and the 2x-thru.
  double tier2_reflection_error_ = 0.0;
  double tier2_transmission_error_ = 0.0;
  double frequency_drift_mhz_ = 0.0;
};

class SmartFixtureDeembeddingSettings : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;
  static constexpr char kChunkTypeName[] = "class Core::SmartFixtureDeembeddingSettings";

  SmartFixtureDeembeddingSettings() = default;
  SmartFixtureDeembeddingSettings(const SmartFixtureDeembeddingSettings&) = default;
  SmartFixtureDeembeddingSettings& operator=(const SmartFixtureDeembeddingSettings&) = default;
  // The settings a variant holds or converts to; default settings otherwise.
  explicit SmartFixtureDeembeddingSettings(const QVariant& variant);
  ~SmartFixtureDeembeddingSettings() override;

  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  // 0 odd/even, 1 sequential, as the port order of a port network.
  int getPortOrder() const { return sequential_port_order_ ? 1 : 0; }
  void setFixtures(const QVector<SmartFixture>& fixtures);

  bool sequential_port_order_ = false;
  QVector<SmartFixture> fixtures_;
  QVector<SmartTotalStructurePortInfo> port_infos_;
  bool auto_correction_ = false;
  SmartFixtureErrorBound error_bound_;
};

}  // namespace Core

Q_DECLARE_METATYPE(Core::SmartFixtureDeembeddingSettings)
