#pragma once
// The value records of the EUL FEXT method. `EulFextSettings` describes the two measured
// striplines (a THRU and an EUL structure): whether each is differential, where its DUT network
// comes from, its port order, lengths and trace geometry, the shared stack-up, the copper
// conductivity and the rise time and window of the time-domain FEXT comparison. `EulFextResult`
// holds what the calculations give: Dk of prepreg and core and Df per frequency point and at
// 1 GHz, the roughness level, the measured and simulated FEXT curves and the W-element tables
// of the outside solver.
//
// Both travel as data chunks in their binary form (version 1 only). Quantities keep the unit
// they were given; consumers convert. The settings are also the "eulFextSettings" element of an
// EUL FEXT settings file (document type "PelzoEulFextSettings").

#include "core/port_network/port_network.h"
#include "core/records/data_stream_encodable.h"
#include "libraries/support/units.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <optional>
#include <vector>

class QXmlStreamReader;
class QXmlStreamWriter;

namespace Core {

// Where a structure's DUT network comes from: given directly, or de-embedded from a total
// structure and its 2x-thru fixture.
enum class CalculationSource : qint32 { Dut = 0, DutAndFixtures = 1 };

// "dut", "dutAndFixtures"; empty for a value outside the table.
QString calculationSourceName(CalculationSource source);
// "dut" 0, "dutAndFixtures" 1, anything else 0.
CalculationSource parseCalculationSource(const QString& text);

using PortOrder = PortNetwork::PortOrderType;

// The EUL FEXT records have the shape of the Material Characterization records (binary form,
// XML element, equality) but not their fields: two structures instead of one, another stream
// order and element. Each record spells its fields out so that its order on the wire stays
// readable and either can change its version alone; what they really share is in
// material_characterization_records_p.h and material_characterization_xml_p.h.
class EulFextSettings : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;
  static constexpr char kChunkTypeName[] = "class Core::EulFextSettings";
  static constexpr qint64 kEncodedSize = 198;

  SafeDataStream& encode(SafeDataStream& stream) const override;
  // A bad stream or another version changes nothing. The booleans and quantities are read in
  // place; the four enumerations are stored only when the whole record was read.
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override { return kEncodedSize; }

  // The "eulFextSettings" element: "version" and 35 attributes, one per field (two per
  // quantity).
  void serialize(QXmlStreamWriter& xml) const;
  // Reads the element the reader stands on and leaves the reader after its end. Every field
  // is assigned: a missing attribute reads as the empty text (false, 0, the field's default
  // unit, `Dut`, `OddEven`). A number that is not finite ("nan", "inf") raises the reader's
  // error naming its attribute; nothing else fails.
  void unserialize(QXmlStreamReader& xml);
  // Writes a settings file; the error text for the user, empty on success.
  QString saveToXmlFile(const QString& file_name) const;

  bool operator==(const EulFextSettings& other) const;
  bool operator!=(const EulFextSettings& other) const { return !(*this == other); }

  bool thruIsDifferential_ = true;
  CalculationSource thruCalcSource_ = CalculationSource::Dut;
  PortOrder thruPortOrder_ = PortNetwork::PortOrderOddEven;
  LengthValue thruDutLength_{10.0, LengthIn};
  LengthValue thruTraceLongWidth_{10.0, LengthMil};
  LengthValue thruTraceShortWidth_{8.0, LengthMil};
  LengthValue thruTraceSpacing_{10.0, LengthMil};
  LengthValue eulTraceLongWidth_{10.0, LengthMil};
  LengthValue eulTraceShortWidth_{8.0, LengthMil};
  LengthValue eulTraceSpacing_{10.0, LengthMil};
  LengthValue eulPpSpacing_{20.0, LengthMil};
  LengthValue prepregHeight_{8.0, LengthMil};
  LengthValue coreHeight_{4.0, LengthMil};
  LengthValue traceThickness_{2.0, LengthMil};
  double copperConductivity_ = 4.7e7;  // S/m
  bool eulIsDifferential_ = true;
  CalculationSource eulCalcSource_ = CalculationSource::Dut;
  PortOrder eulPortOrder_ = PortNetwork::PortOrderOddEven;
  LengthValue eulLength_{3.0, LengthIn};
  TimeValue eulRiseTime_{35.0, TimePs};
  TimeValue eulWindowWidth_{2.0, TimeNs};
};

class EulFextResult : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;
  static constexpr char kChunkTypeName[] = "class Core::EulFextResult";

  SafeDataStream& encode(SafeDataStream& stream) const override;
  // A bad stream or another version changes nothing; after a good version every part is read
  // in place.
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  // 101 + 8 per vector element, less 8 without a roughness level, plus both tables' bytes.
  qint64 encodedSize() const override;

  bool operator==(const EulFextResult& other) const;
  bool operator!=(const EulFextResult& other) const { return !(*this == other); }

  // The roughness level, 0 while it is absent.
  double roughnessLevelOrZero() const { return roughnessLevel_.value_or(0.0); }

  std::vector<double> dkPrepregVector_;  // one value per frequency point of the Dk/Df network
  std::vector<double> dkCoreVector_;
  std::vector<double> dfVector_;
  double dkPrepregAt1GHz_ = 0.0;
  double dkCoreAt1GHz_ = 0.0;
  double dfAt1GHz_ = 0.0;
  std::optional<double> roughnessLevel_;
  std::vector<double> fextTimeNs_;       // time axis of the FEXT comparison
  std::vector<double> measuredFextMv_;   // one value per point of fextTimeNs_
  std::vector<double> simulatedFextMv_;  // same points
  QByteArray smoothTabData_;             // the smooth W-element table file's bytes
  QByteArray roughTabData_;              // the rough one's
};

// Loads an EUL FEXT settings file into `settings`; the error text for the user, empty on
// success. A failed load leaves `settings` as it was.
QString loadEulFextSettingsFile(EulFextSettings& settings, const QString& file_name);

// The number text of an outside-solver input deck: 6 significant digits in the general format,
// one leading zero of the exponent dropped ("4.7e+7", "1e-5", "1e+100", "0.000123457").
QString formatImlcDeckNumber(double value);

// The sphere count of the snowball roughness model for a roughness level, and back (rounded
// to two decimals). Level -14.5 (count 0.059) marks smooth copper.
constexpr double kSmoothRoughnessLevel = -14.5;
double roughnessLevelToSphereCount(double level);
double sphereCountToRoughnessLevel(double count);

}  // namespace Core

Q_DECLARE_METATYPE(Core::EulFextSettings)
Q_DECLARE_METATYPE(Core::EulFextResult)
