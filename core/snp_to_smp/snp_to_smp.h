#pragma once
// The vocabulary and the records of the port-count conversion: the conversion mode, the
// assembly method, the sixteen port labels that key the 4-port inputs, the settings that carry
// the inputs and the result that carries the 16-port network.

#include "core/port_network/port_network.h"
#include "core/records/data_stream_encodable.h"

#include <QHash>
#include <QMetaType>
#include <QString>

#include <set>
#include <variant>
#include <vector>

namespace SnpToSmp {

enum Mode : qint32 { Input12x4_Output16 = 0 };

enum Method : qint32 { Symmetric = 0, Asymmetric = 1 };

// The input networks: the four lanes (IL_) and the couplings between two lanes.
enum PortLabel : qint32 {
  IL_RX0 = 0,
  IL_RX1 = 1,
  IL_TX0 = 2,
  IL_TX1 = 3,
  NEXT_TX0_RX0 = 4,
  NEXT_TX0_RX1 = 5,
  NEXT_TX1_RX0 = 6,
  NEXT_TX1_RX1 = 7,
  NEXT_TX0_TX1 = 8,  // Asymmetric only
  NEXT_RX0_RX1 = 9,  // Asymmetric only
  FEXT_TX0_RX1 = 10,
  FEXT_TX1_RX0 = 11,
  FEXT_RX0_TX1 = 12,
  FEXT_RX1_TX0 = 13,
  FEXT_TX0_TX1 = 14,  // Asymmetric only
  FEXT_RX0_RX1 = 15,  // Asymmetric only
};

using InputMap = QHash<PortLabel, PortNetworkPtr>;

}  // namespace SnpToSmp

// All values of each enumeration in ascending order.
std::vector<SnpToSmp::PortLabel> snpToSmpAllPortLabels();
std::vector<SnpToSmp::Mode> snpToSmpAllModes();
std::vector<SnpToSmp::Method> snpToSmpAllMethods();
// The label's name as the tool shows it (translated); empty outside the table.
QString snpToSmpPortLabelName(int label);
// The input file a folder holds for the label: "IL_TX1.s4p", never translated; ".s4p" outside
// the table.
QString snpToSmpPortLabelFileName(int label);
// The stored names ("Input12x4_Output16", "Symmetric", ...); empty outside the table.
QString snpToSmpModeStoredName(int mode);
QString snpToSmpMethodStoredName(int method);
// The display names ("12x S4P to S16P", "Symmetric", "Asymmetric"); empty outside the table.
QString snpToSmpModeName(int mode);
QString snpToSmpMethodName(int method);
// Whether the method reads the label: the TX0-TX1 and RX0-RX1 couplings only Asymmetric.
bool snpToSmpIsPortLabelUsed(SnpToSmp::PortLabel label, SnpToSmp::Method method);
// Whether `labels` holds every label the method reads (the networks are not looked at).
bool snpToSmpHasRequiredInputs(SnpToSmp::Mode mode, SnpToSmp::Method method,
                               const std::set<SnpToSmp::PortLabel>& labels);

namespace Core {

class SnpToSmpSettings : public DataStreamEncodable {
 public:
  static constexpr qint32 kVersion = 1;
  static constexpr char kChunkTypeName[] = "class Core::SnpToSmpSettings";

  SafeDataStream& encode(SafeDataStream& stream) const override;
  // A bad stream or another version leaves the record unchanged. A good header stores mode and
  // method; a map that fails to read leaves no inputs.
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  // Not known in advance: the networks are written in their own forms.
  qint64 encodedSize() const override { return 0; }

  SnpToSmp::Mode getMode() const { return mode_; }
  void setMode(SnpToSmp::Mode mode) { mode_ = mode; }
  SnpToSmp::Method getMethod() const { return method_; }
  void setMethod(SnpToSmp::Method method) { method_ = method; }

  // Replaces the whole input map; the networks are shared. Only in the 12x4 mode (else a soft
  // assertion and no change).
  void setInput12x4Pns(SnpToSmp::InputMap inputs);
  // The network stored under the label, or null (also outside the 12x4 mode, with a soft
  // assertion).
  PortNetworkPtr getInput12x4Pn(SnpToSmp::PortLabel label) const;

 private:
  SnpToSmp::Mode mode_ = SnpToSmp::Input12x4_Output16;
  SnpToSmp::Method method_ = SnpToSmp::Symmetric;
  // One alternative per mode.
  std::variant<SnpToSmp::InputMap> inputs_;
};

class SnpToSmpResult : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;
  static constexpr char kChunkTypeName[] = "class Core::SnpToSmpResult";

  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  // Null: not calculated yet.
  const PortNetworkPtr& getOutput16() const { return output16_; }
  void setOutput16(const PortNetworkPtr& network) { output16_ = network; }

 private:
  PortNetworkPtr output16_;
};

// The input map's stream form: an int64 count, then per entry the label (int32) and the
// network in the encodable pointer form. Bounded by the bytes present; the first entry of a
// label wins; after a failure the map is empty.
SafeDataStream& readSnpToSmpInputMap(SafeDataStream& stream, SnpToSmp::InputMap& inputs);

}  // namespace Core

Q_DECLARE_METATYPE(Core::SnpToSmpSettings)
Q_DECLARE_METATYPE(Core::SnpToSmpResult)
