/*
 * Holds network parameters as two parallel vectors of doubles and converts them between
 * real/imaginary, magnitude/angle and dB/angle as callers ask. What a stored pair means depends on
 * data_format_ alone, so vectors and format have to change together. Converting getters check
 * their indices and pass through converted(), which returns the stored number when no conversion
 * is needed. The raw accessors move numbers in and out in the current format without looking at
 * it. Whole-matrix conversions build new vectors first and install them at the end, so a failure
 * on the way keeps the old state.
 */
#include "libraries/sparameters/parameter_matrix.h"

#include "libraries/sparameters/complex_representation.h"
#include "libraries/sparameters/data_format_representation_p.h"
#include "libraries/support/errors.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

// The checks are written out in every accessor so that a failed assertion
// names the accessor the caller used.
#define CHECK_FLAT_INDEX() \
  PELZO_HARD_ASSERT(matrix_index < re_magn_db_.size() && matrix_index < imag_angle_.size())
// Ports are tested on their own because a column past the last port can still give a flat index
// inside the vectors, where it would silently name an element of another row.
#define CHECK_ROW_COL() \
  PELZO_HARD_ASSERT(pelzo_int32(row) < num_ports_ && pelzo_int32(col) < num_ports_)

namespace {

// A range test: it relies on the format enumerators lying contiguously between these two.
bool isKnownFormat(int format) {
  return format >= FormatDbAngle && format <= FormatReIm;
}

// Factors for unit differences from -5 to 5, one unit step being a factor of 1000; index 5 is the
// factor 1 for equal units.
const double kThousandPowers[] = {1e-15, 1e-12, 1e-9, 1e-6, 1e-3, 1.0, 1e3, 1e6, 1e9, 1e12, 1e15};

}  // namespace

// A unit outside MilliOhm to TeraOhm, on either side, gives 0.0 instead of an index beyond the
// table.
double ImpedanceValue::valueIn(ImpedanceUnit target) const {
  if (unit < MilliOhm || unit > TeraOhm || target < MilliOhm || target > TeraOhm)
    return 0.0;
  // A value of 50 whose unit lies one step above the target uses index 6, so 50 * 1e3 gives 50000;
  // one step below uses index 4 and gives 0.05.
  return value * kThousandPowers[unit - target + 5];
}

bool PortDefinitionMapping::operator==(const PortDefinitionMapping& other) const {
  return row == other.row && col == other.col && row_type == other.row_type &&
         col_type == other.col_type && mode_row == other.mode_row && mode_col == other.mode_col;
}

// The caller owns the returned copy and can release it with deleteParameterMatrix.
PelzoParameterMatrix* PelzoParameterMatrix::clone() const {
  return new PelzoParameterMatrix(*this);
}

// Keeps the delete beside the new in clone(), so both use the same allocator; a null pointer is a
// no-op.
void deleteParameterMatrix(PelzoParameterMatrix* matrix) {
  delete matrix;
}

bool PelzoParameterMatrix::operator==(const PelzoParameterMatrix& other) const {
  // std::vector compares doubles with ==, so a NaN makes the matrices unequal.
  if (re_magn_db_ != other.re_magn_db_ || imag_angle_ != other.imag_angle_ || freq_ != other.freq_)
    return false;
  // Frequencies are compared as stored: the same sweep in another unit counts as different, unlike
  // the reference impedance below.
  if (freq_unit_ != other.freq_unit_ || num_ports_ != other.num_ports_)
    return false;
  // Going to the smaller unit uses the factors from 1 upwards, which a double holds exactly, so 1
  // in one unit equals 1000 in the next lower one. The larger unit would bring in inexact factors
  // such as 1e-3.
  const ImpedanceUnit common = std::min(ref_impedance_.unit, other.ref_impedance_.unit);
  if (ref_impedance_.valueIn(common) != other.ref_impedance_.valueIn(common))
    return false;
  // The format is part of equality, so a matrix and its copy converted to another format differ
  // even though they describe the same network.
  if (parameter_type_ != other.parameter_type_ || data_format_ != other.data_format_ ||
      port_definition_type_ != other.port_definition_type_)
    return false;
  return port_definition_mappings_ == other.port_definition_mappings_ && comment_ == other.comment_;
}

// Counts ports and points only; whether the value vectors have the matching length is not tested
// here. Time parameters take their points from time_, the others from freq_.
bool PelzoParameterMatrix::isValid(bool require_two_points) const {
  const size_t points = parameter_type_ == ParameterTime ? time_.size() : freq_.size();
  return num_ports_ > 0 && points > (require_two_points ? 1u : 0u);
}

// The names are string literals, so callers must not free them and may keep the pointer.
const char* PelzoParameterMatrix::getCdsTypeName(CdsType type) {
  switch (type) {
    case CdsDifferential:
      return "D";
    case CdsCommon:
      return "C";
    case CdsSingle:
      return "S";
  }
  PELZO_HARD_ASSERT(0);
  return "";
}

// The row/column getters and setData take their number of points from freq_. After a change in
// that number the value vectors have to be replaced to match before those are used.
void PelzoParameterMatrix::setFreq(std::vector<double> values, pelzo_int32 unit) {
  freq_ = std::move(values);
  freq_unit_ = unit;
}

// Gives one half of the pair at matrix_index: 0 for real part, magnitude or dB, 1 for imaginary
// part or angle. The index is not checked here; the getters do that first.
double PelzoParameterMatrix::converted(pelzo_uint64 matrix_index, int representation,
                                       int half) const {
  // Equal representations return the stored double itself, so reading in the matrix's own format
  // adds no rounding.
  const int stored = representationOf(data_format_);
  if (stored == representation)
    return half == 0 ? re_magn_db_[matrix_index] : imag_angle_[matrix_index];
  // A magnitude or dB value needs no angle (an atan2 per value).
  if (half == 0 && representation != ComplexReIm)
    return convertComplexMagnitude(stored, re_magn_db_[matrix_index], imag_angle_[matrix_index],
                                   representation);
  // Both halves start as NaN so that a conversion that writes nothing yields NaN and not a number
  // that looks like data.
  double first = std::numeric_limits<double>::quiet_NaN();
  double second = first;
  convertComplexRepresentation(stored, re_magn_db_[matrix_index], imag_angle_[matrix_index],
                               representation, first, second);
  return half == 0 ? first : second;
}

// The three forms of one converting getter.
#define PELZO_CONVERTING_GETTER(name, representation, half)                                  \
  double PelzoParameterMatrix::name(pelzo_uint64 matrix_index) const {                       \
    CHECK_FLAT_INDEX();                                                                      \
    return converted(matrix_index, representation, half);                                    \
  }                                                                                          \
  double PelzoParameterMatrix::name(pelzo_uint64 row, pelzo_uint64 col, pelzo_uint64 point)  \
      const {                                                                                \
    CHECK_ROW_COL();                                                                         \
    const pelzo_uint64 matrix_index = flatIndex(row, col, point);                            \
    CHECK_FLAT_INDEX();                                                                      \
    return converted(matrix_index, representation, half);                                    \
  }                                                                                          \
  std::vector<double> PelzoParameterMatrix::name(pelzo_uint64 row, pelzo_uint64 col) const { \
    CHECK_ROW_COL();                                                                         \
    std::vector<double> values(freq_.size());                                                \
    for (pelzo_uint64 point = 0; point < values.size(); ++point)                             \
      values[point] = name(row, col, point);                                                 \
    return values;                                                                           \
  }

// Each use defines three overloads: by flat index, by row, column and point, and by row and column
// for the whole sweep. The sweep form calls the second one for each point, so a value vector too
// short for freq_ fails the index check.
PELZO_CONVERTING_GETTER(getRe, ComplexReIm, 0)
PELZO_CONVERTING_GETTER(getIm, ComplexReIm, 1)
PELZO_CONVERTING_GETTER(getMagn, ComplexMagnDegrees, 0)
PELZO_CONVERTING_GETTER(getDb, ComplexDbDegrees, 0)
PELZO_CONVERTING_GETTER(getAngle, ComplexMagnDegrees, 1)

#undef PELZO_CONVERTING_GETTER

std::complex<double> PelzoParameterMatrix::getComplex(pelzo_uint64 matrix_index) const {
  CHECK_FLAT_INDEX();
  if (data_format_ == FormatReIm)
    return {re_magn_db_[matrix_index], imag_angle_[matrix_index]};
  double re = std::numeric_limits<double>::quiet_NaN();
  double im = re;
  // One conversion yields both parts; calling getRe and getIm on data in another format would
  // convert the same pair twice.
  convertComplexRepresentation(representationOf(data_format_), re_magn_db_[matrix_index],
                               imag_angle_[matrix_index], ComplexReIm, re, im);
  return {re, im};
}

std::complex<double> PelzoParameterMatrix::getComplex(pelzo_uint64 row, pelzo_uint64 col,
                                                      pelzo_uint64 point) const {
  CHECK_ROW_COL();
  const pelzo_uint64 matrix_index = flatIndex(row, col, point);
  CHECK_FLAT_INDEX();
  return getComplex(matrix_index);
}

std::vector<std::complex<double>> PelzoParameterMatrix::getComplex(pelzo_uint64 row,
                                                                   pelzo_uint64 col) const {
  CHECK_ROW_COL();
  // The length follows freq_, so a matrix without frequencies gives an empty vector.
  std::vector<std::complex<double>> values(freq_.size());
  for (pelzo_uint64 point = 0; point < values.size(); ++point)
    values[point] = getComplex(row, col, point);
  return values;
}

// Returns the number as stored, so its meaning depends on data_format_. Only the vector that is
// read is checked, here and in getDataSecond.
double PelzoParameterMatrix::getDataFirst(pelzo_uint64 matrix_index) const {
  PELZO_HARD_ASSERT(matrix_index < re_magn_db_.size());
  return re_magn_db_[matrix_index];
}

double PelzoParameterMatrix::getDataFirst(pelzo_uint64 row, pelzo_uint64 col,
                                          pelzo_uint64 point) const {
  // The ports are checked here and the flat index in the overload called next.
  CHECK_ROW_COL();
  return getDataFirst(flatIndex(row, col, point));
}

double PelzoParameterMatrix::getDataSecond(pelzo_uint64 matrix_index) const {
  PELZO_HARD_ASSERT(matrix_index < imag_angle_.size());
  return imag_angle_[matrix_index];
}

double PelzoParameterMatrix::getDataSecond(pelzo_uint64 row, pelzo_uint64 col,
                                           pelzo_uint64 point) const {
  CHECK_ROW_COL();
  return getDataSecond(flatIndex(row, col, point));
}

// The value must already be in the current data format, since nothing is converted. Setting one
// half leaves the other as it was, so a new pair takes a call to setDataSecond too.
void PelzoParameterMatrix::setDataFirst(pelzo_uint64 matrix_index, double value) {
  PELZO_HARD_ASSERT(matrix_index < re_magn_db_.size());
  re_magn_db_[matrix_index] = value;
}

void PelzoParameterMatrix::setDataFirst(pelzo_uint64 row, pelzo_uint64 col, pelzo_uint64 point,
                                        double value) {
  CHECK_ROW_COL();
  setDataFirst(flatIndex(row, col, point), value);
}

void PelzoParameterMatrix::setDataSecond(pelzo_uint64 matrix_index, double value) {
  PELZO_HARD_ASSERT(matrix_index < imag_angle_.size());
  imag_angle_[matrix_index] = value;
}

void PelzoParameterMatrix::setDataSecond(pelzo_uint64 row, pelzo_uint64 col, pelzo_uint64 point,
                                         double value) {
  CHECK_ROW_COL();
  setDataSecond(flatIndex(row, col, point), value);
}

std::vector<PelzoParameterMatrix::ValuePair> PelzoParameterMatrix::getData(pelzo_uint64 row,
                                                                           pelzo_uint64 col) const {
  CHECK_ROW_COL();
  std::vector<ValuePair> pairs(freq_.size());
  for (pelzo_uint64 point = 0; point < pairs.size(); ++point) {
    const pelzo_uint64 index = flatIndex(row, col, point);
    // at() throws std::out_of_range when freq_ has more points than the vectors hold values for.
    pairs[point] = {re_magn_db_.at(index), imag_angle_.at(index)};
  }
  return pairs;
}

// Takes raw pairs in the current data format, one for each frequency point.
void PelzoParameterMatrix::setData(pelzo_uint64 row, pelzo_uint64 col,
                                   const std::vector<ValuePair>& value_pairs) {
  CHECK_ROW_COL();
  PELZO_HARD_ASSERT(value_pairs.size() == freq_.size());
  // Without this return, size() - 1 below would wrap to the largest unsigned value.
  if (value_pairs.empty())
    return;
  // The last point has the largest index: test it before writing anything so
  // that a failure leaves the matrix as it was.
  const pelzo_uint64 last = flatIndex(row, col, value_pairs.size() - 1);
  if (last >= re_magn_db_.size() || last >= imag_angle_.size())
    throw std::out_of_range("PelzoParameterMatrix::setData: element beyond the stored values");
  for (pelzo_uint64 point = 0; point < value_pairs.size(); ++point) {
    // In the layout the port conversion reads, col + n * row + n * n * point, a 2-port matrix has
    // row 1, column 0 at indices 2, 6 and 10 for three points.
    const pelzo_uint64 index = flatIndex(row, col, point);
    re_magn_db_[index] = value_pairs[point].first;
    imag_angle_[index] = value_pairs[point].second;
  }
}

namespace {

// One component of every stored pair in another representation.
std::vector<double> convertedVector(const std::vector<double>& first,
                                    const std::vector<double>& second, DataFormat stored,
                                    int representation, int half) {
  // The first vector sets the length: a shorter second one makes at() throw, and surplus entries
  // in a longer one are ignored.
  std::vector<double> values(first.size());
  const int from = representationOf(stored);
  for (size_t i = 0; i < first.size(); ++i) {
    double a = 0.0;
    double b = 0.0;
    convertComplexRepresentation(from, first[i], second.at(i), representation, a, b);
    values[i] = half == 0 ? a : b;
  }
  return values;
}

}  // namespace

std::vector<double> PelzoParameterMatrix::getReValues() const {
  if (data_format_ == FormatReIm)
    return re_magn_db_;
  return convertedVector(re_magn_db_, imag_angle_, data_format_, ComplexReIm, 0);
}

std::vector<double> PelzoParameterMatrix::getImValues() const {
  if (data_format_ == FormatReIm)
    return imag_angle_;
  // Sized by the first vector, as a converted copy of the matrix would be.
  std::vector<double> values =
      convertedVector(re_magn_db_, imag_angle_, data_format_, ComplexReIm, 1);
  // Only ever lengthens, as a shorter second vector has already thrown: with 4 first and 6 second
  // values, the result is 4 converted values and two zeros.
  values.resize(imag_angle_.size(), 0.0);
  return values;
}

void PelzoParameterMatrix::getReImValues(std::vector<double>& re, std::vector<double>& im) const {
  if (data_format_ == FormatReIm) {
    re = re_magn_db_;
    im = imag_angle_;
    return;
  }
  // Converts into local vectors so that a throw from at() leaves the caller's re and im unchanged.
  // One pass fills both, where getReValues plus getImValues would convert everything twice.
  std::vector<double> first(re_magn_db_.size());
  std::vector<double> second(re_magn_db_.size());
  const int from = representationOf(data_format_);
  for (size_t i = 0; i < first.size(); ++i)
    convertComplexRepresentation(from, re_magn_db_[i], imag_angle_.at(i), ComplexReIm, first[i],
                                 second[i]);
  second.resize(imag_angle_.size(), 0.0);
  re = std::move(first);
  im = std::move(second);
}

std::vector<double> PelzoParameterMatrix::getMagnValues() const {
  if (data_format_ == FormatMagnAngle)
    return re_magn_db_;
  return convertedVector(re_magn_db_, imag_angle_, data_format_, ComplexMagnDegrees, 0);
}

// Taking the vectors by value lets a caller move them in without a copy. The size check comes
// before any change, but the length is not compared with ports and points.
void PelzoParameterMatrix::setReIm(std::vector<double> re, std::vector<double> imag) {
  PELZO_HARD_ASSERT(re.size() == imag.size());
  re_magn_db_ = std::move(re);
  imag_angle_ = std::move(imag);
  data_format_ = FormatReIm;
}

// Values and format change together, as in setReIm, so nothing is converted and the old data is
// dropped.
void PelzoParameterMatrix::setMagnAngle(std::vector<double> magn, std::vector<double> phase) {
  PELZO_HARD_ASSERT(magn.size() == phase.size());
  re_magn_db_ = std::move(magn);
  imag_angle_ = std::move(phase);
  data_format_ = FormatMagnAngle;
}

// Leaves data_format_ alone, unlike setReIm and setMagnAngle: the new values must already be in
// the current format. The two lengths are not compared.
void PelzoParameterMatrix::setDataVectors(std::vector<double> first, std::vector<double> second) {
  re_magn_db_ = std::move(first);
  imag_angle_ = std::move(second);
}

void PelzoParameterMatrix::convertDataFormat(DataFormat target) {
  // This return precedes the format check, so a request for the format already held is accepted
  // whatever its value.
  if (target == data_format_)
    return;
  PELZO_HARD_ASSERT(isKnownFormat(target) && isKnownFormat(data_format_));
  std::vector<double> first(re_magn_db_.size());
  // Sized by its own source, so entries beyond the length of the first vector become 0.0, as in
  // getImValues.
  std::vector<double> second(imag_angle_.size());
  const int from = representationOf(data_format_);
  const int to = representationOf(target);
  for (size_t i = 0; i < re_magn_db_.size(); ++i) {
    // at(): a second vector shorter than the first is refused before any change.
    const double b = imag_angle_.at(i);
    double x = 0.0;
    double y = 0.0;
    // Magnitude 2 at 90 degrees, for example, becomes real part 0 and imaginary part 2, up to
    // rounding.
    convertComplexRepresentation(from, re_magn_db_[i], b, to, x, y);
    first[i] = x;
    second[i] = y;
  }
  // Nothing from here on can throw, so the vectors and the format that describes them change as
  // one.
  re_magn_db_ = std::move(first);
  imag_angle_ = std::move(second);
  data_format_ = target;
}
