#pragma once
// One fixture of a smart fixture de-embedding: its kind, name, S-parameter
// block with the time-parameter form the wizard adds, and, for a half
// extracted from a 2x-thru, that 2x-thru. A plain value: copies share the
// networks (no deep copy).

#include "core/port_network/port_network.h"
#include "core/records/data_stream_encodable.h"

#include <QList>
#include <QString>

namespace Core {

// The kind of a fixture standard; the values are the order of the wizard's
// fixture-type combo box.
enum SmartFixtureType : qint32 {
  SmartFixture2xThru = 0,
  SmartFixture1xShort = 1,
  SmartFixture1xOpen = 2,
  SmartFixture1xShortOpen = 3,  // a short and an open merged into one 2-port
  SmartFixturePaired1xShort = 4,
  SmartFixturePaired1xOpen = 5,
};

// The translated display name of a fixture type; empty for any other value.
QString getSmartFixtureTypeName(qint32 type);
// Every fixture type, in combo-box order.
QList<qint32> getAllSmartFixtureTypes();

// A mixed-mode clone of a network of 4 or more ports, renamed to its base
// name (without folder and Touchstone suffix) followed by "_diff"; an odd port
// count leaves the clone single-ended. Null for a null network or fewer than
// 4 ports. The given network is not changed.
PortNetworkPtr makeDifferentialBlock(const PortNetworkPtr& network);

class SmartFixture : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;

  SmartFixture() = default;
  SmartFixture(const SmartFixture&) = default;
  SmartFixture& operator=(const SmartFixture&) = default;
  // Moving leaves the source without networks.
  SmartFixture(SmartFixture&&) noexcept = default;
  SmartFixture& operator=(SmartFixture&&) noexcept = default;
  ~SmartFixture() override;

  SafeDataStream& encode(SafeDataStream& stream) const override;
  // The fixture type is taken over only when the whole record was read.
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  const PortNetworkPtr& getBlock() const { return block_; }
  // Replaces the block; its time form no longer fits and is dropped.
  void setBlock(const PortNetworkPtr& block);
  PortNetworkPtr getDifferentialBlock() const { return makeDifferentialBlock(block_); }
  // What the wizard plots of the fixture: the time-parameter block (t_parameters) or the block,
  // as stored (single_ended) or as a new mixed-mode copy; null when that block is absent, or
  // when it has no mixed-mode form of its type (the refusal goes to the output).
  PortNetworkPtr getPlotBlock(bool t_parameters, bool single_ended) const;
  const PortNetworkPtr& getSource2xBlock() const { return source_2x_block_; }
  // A mixed-mode clone of the source 2x-thru (quiet: a 2-port stays
  // single-ended), null without one.
  PortNetworkPtr getDifferentialSource2xBlock() const;

  qint32 fixture_type_ = SmartFixture2xThru;
  QString name_;
  bool tdr_method_ = true;
  PortNetworkPtr block_;
  PortNetworkPtr time_block_;
  PortNetworkPtr source_2x_block_;
  bool extracted_ = false;
};

}  // namespace Core
