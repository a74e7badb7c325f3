#pragma once
// The value records of the material characterization method. `MaterialCharacterizationSettings`
// holds the algorithm and mode, where the DUT network comes from, the fixture auto-correction
// switch, the port order, the truncation frequency, the DUT length and the optional stack-up
// of the trace. `MaterialCharacterizationResult` holds Dk and Df per frequency point and as
// single values, the suggested cut-off frequency, the roughness level and the RLGC data of the
// smooth line when the built-in cross-section solver calculated it.
//
// Both travel as data chunks in their binary form (version 1 only); quantities keep the unit
// they were given. The settings are also the "materialCharacterizationSettings" element of a
// settings file (material_characterization_common.h).

#include "core/material_characterization/eul_fext.h"
#include "core/mesh/rlgc_data.h"
#include "core/records/data_stream_encodable.h"
#include "libraries/support/units.h"

#include <QMetaType>
#include <QString>
#include <QVector>

#include <optional>

class QXmlStreamReader;
class QXmlStreamWriter;

namespace Core {

// Both run the same calculation steps; the choice is stored, exchanged and shown.
enum class MaterialCharacterizationAlgorithm : qint32 { Standard = 0, TwoTermDjordjevic = 1 };
// Single: only the differential mode of the trace (the only mode of a single-ended trace).
// Dual: the differential and the common mode.
enum class MaterialCharacterizationMode : qint32 { Single = 0, Dual = 1 };

// Every algorithm in the order the workbench lists them.
QVector<MaterialCharacterizationAlgorithm> materialCharacterizationAlgorithms();
// "standard", "twoTermDjordjevic"; empty for a value outside the table.
QString materialCharacterizationAlgorithmName(MaterialCharacterizationAlgorithm algorithm);
// "standard" 0, "twoTermDjordjevic" 1, anything else `fallback`.
MaterialCharacterizationAlgorithm parseMaterialCharacterizationAlgorithm(
    const QString& text, MaterialCharacterizationAlgorithm fallback);
// "single", "dual"; empty for a value outside the table.
QString materialCharacterizationModeName(MaterialCharacterizationMode mode);
// Only "single" (exactly) gives `Single`; every other text `Dual`.
MaterialCharacterizationMode parseMaterialCharacterizationMode(const QString& text);

class MaterialCharacterizationSettings : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;
  static constexpr char kChunkTypeName[] = "class Core::MaterialCharacterizationSettings";
  static constexpr qint64 kEncodedSize = 127;

  // The short width is written before the long width.
  SafeDataStream& encode(SafeDataStream& stream) const override;
  // A bad stream or another version changes nothing. The booleans and quantities are read in
  // place; the four enumerations are stored only when the whole record was read.
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override { return kEncodedSize; }

  // The "materialCharacterizationSettings" element: "version" and one attribute per field
  // (two per quantity).
  void serialize(QXmlStreamWriter& xml) const;
  // Reads the element the reader stands on and leaves the reader after its end. A number that
  // is not finite ("nan", "inf") raises the reader's error naming its attribute; nothing else
  // fails; see the .cpp for what a missing attribute gives. The earlier width form ("traceWidth"
  // with "etchFactor") is read but never written.
  void unserialize(QXmlStreamReader& xml);
  // Writes a settings file; the error text for the user, empty on success.
  QString saveToXmlFile(const QString& file_name) const;

  bool operator==(const MaterialCharacterizationSettings& other) const;
  bool operator!=(const MaterialCharacterizationSettings& other) const { return !(*this == other); }

  MaterialCharacterizationAlgorithm algorithm_ = MaterialCharacterizationAlgorithm::Standard;
  MaterialCharacterizationMode mode_ = MaterialCharacterizationMode::Dual;
  CalculationSource calcSource_ = CalculationSource::Dut;
  bool fixtureAutocorrection_ = false;
  PortOrder portOrder_ = PortNetwork::PortOrderOddEven;
  // Highest frequency the extraction uses; 0 lets the calculation choose.
  FrequencyValue truncationFreq_{20.0, FrequencyGHz};
  LengthValue dutLength_{10.0, LengthIn};
  // The stack-up below is given: the smooth and rough models and the roughness level follow.
  bool inputStackUpEnabled_ = true;
  bool traceIsDifferential_ = true;
  LengthValue traceLongWidth_{10.0, LengthMil};
  LengthValue traceShortWidth_{10.0, LengthMil};  // the long width less twice the etch factor
  LengthValue traceThickness_{2.0, LengthMil};
  LengthValue traceSpacing_{10.0, LengthMil};
  LengthValue aboveHeight_{6.0, LengthMil};  // H1
  LengthValue belowHeight_{4.0, LengthMil};  // H2
  double copperConductivity_ = 4.7e7;        // S/m
};

class MaterialCharacterizationResult : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;
  static constexpr char kChunkTypeName[] = "class Core::MaterialCharacterizationResult";

  SafeDataStream& encode(SafeDataStream& stream) const override;
  // A bad stream or another version changes nothing; after a good version every part is read
  // in place, and an absent RLGC flag drops the RLGC data held.
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  // 57 + 8 per Dk and Df value, less 8 without a roughness level, + 1, + the RLGC data's size.
  qint64 encodedSize() const override;

  bool operator==(const MaterialCharacterizationResult& other) const;
  bool operator!=(const MaterialCharacterizationResult& other) const { return !(*this == other); }

  // The roughness level, 0 while it is absent.
  double roughnessLevelOrZero() const { return roughnessLevel_.value_or(0.0); }

  QVector<double> dkVector_;  // one value per frequency point of the extraction
  QVector<double> dfVector_;  // same points
  double dk_ = 0.0;
  double df_ = 0.0;
  FrequencyValue suggestedCutFreq_{0.0, FrequencyHz};
  std::optional<double> roughnessLevel_;
  std::optional<Mesh::RlgcData> smoothRlgcData_;  // per-unit-length data of the smooth line
};

// The input deck of the outside solver for the smooth (level -14.5) or rough model of the
// trace: the stack-up and traces of `settings` in mil, Dk and Df of `result`.
QString fillMaterialCharacterizationImlcDeck(const MaterialCharacterizationSettings& settings,
                                             const MaterialCharacterizationResult& result,
                                             double roughness_level);

}  // namespace Core

Q_DECLARE_METATYPE(Core::MaterialCharacterizationSettings)
Q_DECLARE_METATYPE(Core::MaterialCharacterizationResult)
