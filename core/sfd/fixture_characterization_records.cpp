/*
 * Stores, compares and serialises the settings and the result of a fixture characterisation. Both
 * records write a version first and then their fields in a fixed order, which unserialize repeats
 * and encodedSize adds up, so a change of layout has to be made in all three. The result keeps its
 * curves in maps by integer key, and the getters here return the entry under key 0. Maps go
 * through shared helpers that write a count before the entries and check it when reading.
 */
#include "core/sfd/fixture_characterization_records.h"

#include "core/records/parameter_matrix_stream.h"
#include "libraries/support/safe_data_stream.h"
#include "libraries/support/stream_record_checks.h"

namespace Core {

namespace {

// Takes 12 bytes: 8 for the value and 4 for the unit, which is written as a qint32 whatever its
// own type. encodedSize of the settings counts on this width.
void writeImpedance(SafeDataStream& stream, const ImpedanceValue& value) {
  stream << value.value;
  *stream.stream_ << static_cast<qint32>(value.unit);
}

void readImpedance(SafeDataStream& stream, ImpedanceValue& value) {
  stream >> value.value >> value.unit;
}

// Maps are written from the largest key down.
template <class V>
void writeMap(SafeDataStream& stream, const std::map<qint32, V>& map) {
  // The order of the entries has no effect on the map that is read back, but it does fix the
  // bytes, so equal maps give equal streams.
  stream.writeCount(static_cast<qint64>(map.size()));
  for (auto it = map.crbegin(); it != map.crend(); ++it) {
    *stream.stream_ << it->first;
    stream << it->second;
  }
}

// The map is emptied, a count the bytes left cannot hold marks the stream
// corrupt before anything is allocated, entries are read while the stream
// stays good (a repeated key replaces the earlier value), and a map whose
// read failed part way is emptied again.
template <class V>
void readMap(SafeDataStream& stream, std::map<qint32, V>& map) {
  if (!checkStreamStatusForRead(stream, "operator >>"))
    return;
  map.clear();
  quint64 count = 0;
  // The smallest entry: an int32 key and an empty value's count.
  if (!stream.readCount(count, 4 + stream.minWireBytes<V>(), 0))
    return;
  for (quint64 i = 0; i < count && stream.ok(); ++i) {
    qint32 key = 0;
    V value;
    stream >> key >> value;
    // `value` may be only partly filled when the stream fails, so it is stored only after a good
    // read.
    if (stream.ok())
      map[key] = std::move(value);
  }
  if (!stream.ok())
    map.clear();
}

// An 8-byte count followed by the elements: 100 doubles take 808 bytes, 100 complex values 1608.
template <class V>
qint64 curveSize(const std::vector<V>& curve) {
  return 8 + static_cast<qint64>(sizeof(V)) * static_cast<qint64>(curve.size());
}

}  // namespace

FixtureCharacterizationSettings::~FixtureCharacterizationSettings() = default;

// estimate_impedance_ is not written, although operator== compares it. A record that is read back
// keeps the flag it had before the read.
SafeDataStream& FixtureCharacterizationSettings::encode(SafeDataStream& stream) const {
  *stream.stream_ << kVersion << response_source_ << reserved_option_ << ideal_line_
                  << reflection_run_;
  stream << ideal_line_delay_;
  writeImpedance(stream, single_ended_impedance_);
  writeImpedance(stream, differential_impedance_);
  writeImpedance(stream, common_mode_impedance_);
  stream << port_mapping_;
  return stream;
}

SafeDataStream& FixtureCharacterizationSettings::unserialize(SafeDataStream& stream) {
  static const char* const kFunction = "Core::FixtureCharacterizationSettings::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  // Lowest and highest accepted version are both kVersion, so a stream of any other version is not
  // read.
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  // The two option codes are read into locals and stored only when the whole record was read; the
  // other fields are read in place. Check the stream state before using the record.
  qint32 response_source = response_source_;
  qint32 reserved_option = reserved_option_;
  stream >> response_source >> reserved_option >> ideal_line_ >> reflection_run_ >>
      ideal_line_delay_;
  readImpedance(stream, single_ended_impedance_);
  readImpedance(stream, differential_impedance_);
  readImpedance(stream, common_mode_impedance_);
  stream >> port_mapping_;
  if (stream.ok()) {
    response_source_ = response_source;
    reserved_option_ = reserved_option;
  }
  return stream;
}

// The fixed 70 bytes are 4 for the version, 8 for the two option codes, 2 for the flags, 12 for
// the delay, 36 for three impedances and 8 for the count of the mapping. A mapping of four ports
// makes 86.
qint64 FixtureCharacterizationSettings::encodedSize() const {
  return 70 + 4 * static_cast<qint64>(port_mapping_.size());
}

// Compares values and units as stored, without conversion: 1 ns and 1000 ps are different settings
// here. Floating-point values must match exactly.
bool FixtureCharacterizationSettings::operator==(
    const FixtureCharacterizationSettings& other) const {
  auto same = [](const ImpedanceValue& a, const ImpedanceValue& b) {
    return a.value == b.value && a.unit == b.unit;
  };
  return response_source_ == other.response_source_ && reserved_option_ == other.reserved_option_ &&
         ideal_line_ == other.ideal_line_ && reflection_run_ == other.reflection_run_ &&
         ideal_line_delay_.value == other.ideal_line_delay_.value &&
         ideal_line_delay_.unit == other.ideal_line_delay_.unit &&
         same(single_ended_impedance_, other.single_ended_impedance_) &&
         same(differential_impedance_, other.differential_impedance_) &&
         same(common_mode_impedance_, other.common_mode_impedance_) &&
         port_mapping_ == other.port_mapping_ && estimate_impedance_ == other.estimate_impedance_;
}

FixtureCharacterizationResult::~FixtureCharacterizationResult() = default;

void FixtureCharacterizationResult::setInputTdrProfile(qint32 key,
                                                       const std::vector<double>& profile) {
  input_tdr_profiles_[key] = profile;
}

// Returns a copy, so later writes to the map do not affect it. An empty curve means that nothing
// is stored under key 0.
std::vector<double> FixtureCharacterizationResult::getInputTdrProfile() const {
  const auto it = input_tdr_profiles_.find(0);
  return it == input_tdr_profiles_.end() ? std::vector<double>() : it->second;
}

void FixtureCharacterizationResult::setFixtureTdrProfiles(
    qint32 key, const std::vector<std::complex<double>>& left,
    const std::vector<std::complex<double>>& right) {
  // The left curve comes first and the right one second. Callers test for a size of 2 before they
  // index the pair, because a missing key yields an empty list.
  fixture_tdr_profiles_[key] = ComplexCurves{left, right};
}

FixtureCharacterizationResult::ComplexCurves FixtureCharacterizationResult::getFixtureTdrProfiles()
    const {
  const auto it = fixture_tdr_profiles_.find(0);
  return it == fixture_tdr_profiles_.end() ? ComplexCurves() : it->second;
}

void FixtureCharacterizationResult::setQualityMetrics(qint32 key, const std::vector<double>& left,
                                                      const std::vector<double>& right) {
  quality_metrics_[key] = Curves{left, right};
}

SafeDataStream& FixtureCharacterizationResult::encode(SafeDataStream& stream) const {
  *stream.stream_ << kVersion;
  stream << time_axis_;
  writeMap(stream, input_tdr_profiles_);
  writeMap(stream, fixture_tdr_profiles_);
  stream << frequencies_;
  writeMap(stream, quality_metrics_);
  writeParameterMatrix(stream, left_fixture_);
  writeParameterMatrix(stream, right_fixture_);
  return stream;
}

SafeDataStream& FixtureCharacterizationResult::unserialize(SafeDataStream& stream) {
  static const char* const kFunction = "Core::FixtureCharacterizationResult::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  // Fields are read straight into the record, so a stream that fails part way leaves the earlier
  // fields replaced. The caller has to look at the stream state.
  stream >> time_axis_;
  readMap(stream, input_tdr_profiles_);
  readMap(stream, fixture_tdr_profiles_);
  stream >> frequencies_;
  readMap(stream, quality_metrics_);
  readParameterMatrix(stream, left_fixture_);
  readParameterMatrix(stream, right_fixture_);
  return stream;
}

qint64 FixtureCharacterizationResult::encodedSize() const {
  // The 20 bytes are the version and the counts of time_axis_ and frequencies_, 4 + 8 + 8. Each
  // map below adds 8 for its own count.
  qint64 size = 20 + 8 * static_cast<qint64>(time_axis_.size() + frequencies_.size());
  size += 8;
  for (const auto& entry : input_tdr_profiles_) size += 4 + curveSize(entry.second);
  size += 8;
  for (const auto& entry : fixture_tdr_profiles_) {
    // 4 bytes for the key and 8 for the number of curves. An entry with two complex curves of 100
    // points takes 12 + 2 * 1608 = 3228 bytes.
    size += 12;
    for (const auto& curve : entry.second) size += curveSize(curve);
  }
  size += 8;
  for (const auto& entry : quality_metrics_) {
    size += 12;
    for (const auto& curve : entry.second) size += curveSize(curve);
  }
  return size + serializedSizeOfParameterMatrix(left_fixture_) +
         serializedSizeOfParameterMatrix(right_fixture_);
}

// Curves are compared element by element without tolerance, so a NaN in any of them makes a record
// differ even from its own copy.
bool FixtureCharacterizationResult::operator==(const FixtureCharacterizationResult& other) const {
  return time_axis_ == other.time_axis_ && frequencies_ == other.frequencies_ &&
         quality_metrics_ == other.quality_metrics_ &&
         input_tdr_profiles_ == other.input_tdr_profiles_ &&
         fixture_tdr_profiles_ == other.fixture_tdr_profiles_ &&
         left_fixture_ == other.left_fixture_ && right_fixture_ == other.right_fixture_;
}

}  // namespace Core
