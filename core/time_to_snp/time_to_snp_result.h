#pragma once
// The output of one time-to-S conversion: the two-port network. Copies share the network.

#include "core/port_network/port_network.h"
#include "core/records/data_stream_encodable.h"

#include <QMetaType>

namespace Core {

class TimeToSnpResult : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;
  static constexpr char kChunkTypeName[] = "class Core::TimeToSnpResult";

  // The version, then the network in the encodable pointer form (a null network is one byte).
  SafeDataStream& encode(SafeDataStream& stream) const override;
  // A bad stream or another version leaves the record unchanged.
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  const PortNetworkPtr& getFreqDomainPn() const { return freq_domain_pn_; }
  void setFreqDomainPn(const PortNetworkPtr& network) { freq_domain_pn_ = network; }

 private:
  PortNetworkPtr freq_domain_pn_;
};

}  // namespace Core

Q_DECLARE_METATYPE(Core::TimeToSnpResult)
