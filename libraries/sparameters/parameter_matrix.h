#pragma once
// PelzoParameterMatrix: the parameters of an n-port network (S, Y, Z, T, ABCD)
// over a list of frequency points, or its time-domain responses over a list of
// time points. A plain value type: copies are deep.
//
// Element (row, col) at point p sits at flat index col + n*(row + n*p) of both
// component vectors, so every point holds one row-major n x n block. The two
// components are read according to the data format (real/imaginary,
// magnitude/angle or dB/angle; angles in degrees). The converting getters hand
// out any representation whatever is stored.

#include <complex>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using pelzo_int32 = std::int32_t;
using pelzo_uint64 = std::uint64_t;

struct FrequencyValue;  // libraries/support/units.h
struct TimeValue;

enum DataFormat : pelzo_int32 {
  FormatDbAngle = 0,    // 20*log10(magnitude), angle in degrees ("DB")
  FormatMagnAngle = 1,  // magnitude, angle in degrees ("MA")
  FormatReIm = 2,       // real part, imaginary part ("RI")
};

enum ParameterType : pelzo_int32 {
  ParameterS = 0,
  ParameterY = 1,
  ParameterZ = 2,
  ParameterH = 3,
  ParameterG = 4,
  ParameterT = 5,
  ParameterABCD = 6,
  ParameterTime = 7,
};

enum PortDefinitionType : pelzo_int32 {
  PortDefinitionSingleEnded = 0,
  PortDefinitionHybrid = 1,  // mixed-mode ports
};

enum CdsType : pelzo_int32 {
  CdsDifferential = 0,  // "D"
  CdsCommon = 1,        // "C"
  CdsSingle = 2,        // "S"
};

enum ImpedanceUnit : pelzo_int32 {
  MilliOhm = 0,
  Ohm = 1,
  KiloOhm = 2,
  MegaOhm = 3,
  GigaOhm = 4,
  TeraOhm = 5,
};

// A value with an impedance unit; units step by factors of 1000.
struct ImpedanceValue {
  double value = 50.0;
  ImpedanceUnit unit = Ohm;

  ImpedanceValue() = default;
  ImpedanceValue(double v, ImpedanceUnit u) : value(v), unit(u) {}

  // value * 1000^(unit - target); 0 when either unit is outside 0..5.
  double valueIn(ImpedanceUnit target) const;
  double ohms() const { return valueIn(Ohm); }
};

// Names one element of a mixed-mode matrix.
struct PortDefinitionMapping {
  pelzo_uint64 row = 0;  // row of the element in the stored matrix
  pelzo_uint64 col = 0;  // column of the element in the stored matrix
  CdsType row_type = CdsDifferential;
  CdsType col_type = CdsDifferential;
  pelzo_uint64 mode_row = 0;  // index of the row within its mode group
  pelzo_uint64 mode_col = 0;  // index of the column within its mode group

  bool operator==(const PortDefinitionMapping& other) const;
  bool operator!=(const PortDefinitionMapping& other) const { return !(*this == other); }
};

class PelzoParameterMatrix {
 public:
  using PortDefinitionMappings = std::vector<PortDefinitionMapping>;
  using ValuePair = std::pair<double, double>;

  PelzoParameterMatrix() = default;
  PelzoParameterMatrix(const PelzoParameterMatrix&) = default;
  PelzoParameterMatrix(PelzoParameterMatrix&&) noexcept = default;
  PelzoParameterMatrix& operator=(const PelzoParameterMatrix&) = default;
  PelzoParameterMatrix& operator=(PelzoParameterMatrix&&) noexcept = default;
  ~PelzoParameterMatrix() = default;

  // A new heap copy, owned by the caller (release with deleteParameterMatrix).
  PelzoParameterMatrix* clone() const;

  // Compares data, frequencies, unit, ports, reference impedance (in the
  // smaller unit), types, format, mappings and comment; not the time fields.
  bool operator==(const PelzoParameterMatrix& other) const;
  bool operator!=(const PelzoParameterMatrix& other) const { return !(*this == other); }

  // Ports > 0 and more than one point (at least one with the flag false);
  // points are time points for ParameterTime, frequency points otherwise.
  bool isValid(bool require_two_points = true) const;

  // The letter of a mode ("D", "C", "S"); other codes fail a hard assertion.
  static const char* getCdsTypeName(CdsType type);

  // --- plain accessors -----------------------------------------------------
  pelzo_int32 getNumPorts() const { return num_ports_; }
  void setNumPorts(pelzo_int32 num_ports) { num_ports_ = num_ports; }
  pelzo_uint64 getNumFreqs() const { return freq_.size(); }
  const std::vector<double>& getFreq() const { return freq_; }
  pelzo_int32 getFreqUnit() const { return freq_unit_; }
  // Replaces the points and their unit as given (no test of size or order).
  void setFreq(std::vector<double> values, pelzo_int32 unit);
  const std::vector<double>& getTimePoints() const { return time_; }
  void setTimePoints(std::vector<double> time) { time_ = std::move(time); }
  double getTimeStep() const { return time_step_; }
  void setTimeStep(double step) { time_step_ = step; }
  const std::vector<double>& getReferenceResponse() const { return reference_response_; }
  void setReferenceResponse(std::vector<double> values) { reference_response_ = std::move(values); }

  ParameterType getParameterType() const { return parameter_type_; }
  void setParameterType(ParameterType type) { parameter_type_ = type; }
  PortDefinitionType getPortDefinitionType() const { return port_definition_type_; }
  void setPortDefinitionType(PortDefinitionType type) { port_definition_type_ = type; }
  const PortDefinitionMappings& getPortDefinitionMappings() const {
    return port_definition_mappings_;
  }
  void setPortDefinitionMappings(PortDefinitionMappings mappings) {
    port_definition_mappings_ = std::move(mappings);
  }
  DataFormat getDataFormat() const { return data_format_; }
  // Stores the code only; convertDataFormat converts the values.
  void setDataFormat(DataFormat format) { data_format_ = format; }
  const ImpedanceValue& getRefImpedance() const { return ref_impedance_; }
  void setRefImpedance(const ImpedanceValue& value) { ref_impedance_ = value; }
  double getRefImpedanceOhms() const { return ref_impedance_.ohms(); }
  const std::string& getComment() const { return comment_; }
  void setComment(std::string comment) { comment_ = std::move(comment); }

  // The stored component vectors, unconverted.
  const std::vector<double>& getFirstValues() const { return re_magn_db_; }
  const std::vector<double>& getSecondValues() const { return imag_angle_; }

  // --- converting element getters -------------------------------------------
  // Flat index, (row, col, point) or (row, col) for every frequency point.
  double getRe(pelzo_uint64 matrix_index) const;
  double getRe(pelzo_uint64 row, pelzo_uint64 col, pelzo_uint64 point) const;
  std::vector<double> getRe(pelzo_uint64 row, pelzo_uint64 col) const;
  double getIm(pelzo_uint64 matrix_index) const;
  double getIm(pelzo_uint64 row, pelzo_uint64 col, pelzo_uint64 point) const;
  std::vector<double> getIm(pelzo_uint64 row, pelzo_uint64 col) const;
  double getMagn(pelzo_uint64 matrix_index) const;
  double getMagn(pelzo_uint64 row, pelzo_uint64 col, pelzo_uint64 point) const;
  std::vector<double> getMagn(pelzo_uint64 row, pelzo_uint64 col) const;
  double getDb(pelzo_uint64 matrix_index) const;
  double getDb(pelzo_uint64 row, pelzo_uint64 col, pelzo_uint64 point) const;
  std::vector<double> getDb(pelzo_uint64 row, pelzo_uint64 col) const;
  double getAngle(pelzo_uint64 matrix_index) const;  // degrees
  double getAngle(pelzo_uint64 row, pelzo_uint64 col, pelzo_uint64 point) const;
  std::vector<double> getAngle(pelzo_uint64 row, pelzo_uint64 col) const;
  std::complex<double> getComplex(pelzo_uint64 matrix_index) const;
  std::complex<double> getComplex(pelzo_uint64 row, pelzo_uint64 col, pelzo_uint64 point) const;
  std::vector<std::complex<double>> getComplex(pelzo_uint64 row, pelzo_uint64 col) const;

  // --- stored components, never converted -----------------------------------
  double getDataFirst(pelzo_uint64 matrix_index) const;
  double getDataFirst(pelzo_uint64 row, pelzo_uint64 col, pelzo_uint64 point) const;
  double getDataSecond(pelzo_uint64 matrix_index) const;
  double getDataSecond(pelzo_uint64 row, pelzo_uint64 col, pelzo_uint64 point) const;
  void setDataFirst(pelzo_uint64 matrix_index, double value);
  void setDataFirst(pelzo_uint64 row, pelzo_uint64 col, pelzo_uint64 point, double value);
  void setDataSecond(pelzo_uint64 matrix_index, double value);
  void setDataSecond(pelzo_uint64 row, pelzo_uint64 col, pelzo_uint64 point, double value);
  // One stored (first, second) pair per frequency point.
  std::vector<ValuePair> getData(pelzo_uint64 row, pelzo_uint64 col) const;
  void setData(pelzo_uint64 row, pelzo_uint64 col, const std::vector<ValuePair>& value_pairs);

  // --- whole vectors ---------------------------------------------------------
  // Copies in real/imaginary (or magnitude) form; the matrix is not changed.
  std::vector<double> getReValues() const;
  std::vector<double> getImValues() const;
  std::vector<double> getMagnValues() const;
  void setReIm(std::vector<double> re, std::vector<double> imag);
  void setMagnAngle(std::vector<double> magn, std::vector<double> phase);
  // Takes both vectors as they are; the data format is not touched.
  void setDataVectors(std::vector<double> first, std::vector<double> second);
  // Exchanges both component vectors with the given ones (no copy, format
  // untouched): lets whole-matrix kernels work on the values in place.
  void swapDataVectors(std::vector<double>& first, std::vector<double>& second) {
    re_magn_db_.swap(first);
    imag_angle_.swap(second);
  }

  // Converts every stored pair to the target format (0, 1 or 2).
  void convertDataFormat(DataFormat target);

  // --- frequency and time axes (parameter_matrix_axes.cpp) ------------------
  // Frequency units are the FrequencyUnit codes 0 (Hz) .. 3 (GHz); a code
  // outside them gives 0.
  double getFreq(pelzo_uint64 freq_index, pelzo_int32 unit) const;
  std::vector<double> getFreqValues(pelzo_int32 unit) const;
  // Rescales the points to the unit and keeps it.
  void setFreqUnit(pelzo_int32 unit);
  // Resamples every element onto the new points (hertz; more than two). The
  // linear delay of every element is taken out first and put back afterwards,
  // so long lines keep their phase slope. The unit becomes hertz.
  void interpolate(const std::vector<double>& new_freq_hz);
  // Linear (scale 0) or logarithmic (1) grid of num_freqs points; the dB
  // scale (2) is refused with ERuntimeError.
  void interpolate(const FrequencyValue& start, const FrequencyValue& stop, pelzo_int32 num_freqs,
                   pelzo_int32 scale);
  // Appends points of the first step up to (1 + fraction) times the last
  // frequency, holding each element's magnitude and advancing its phase by
  // its last phase step.
  void extrapolate(double fraction);
  // One delay in seconds per element (flat order col + n*row): estimated from
  // the unwrapped phase and removed, or put back.
  void removeComponentDelays(std::vector<double>& delays);
  void addComponentDelays(const std::vector<double>& delays);

  // Time data of a ParameterTime matrix: one sample per time point in the
  // first component of the element.
  void setTimeData(pelzo_uint64 row, pelzo_uint64 col, const std::vector<double>& values);
  std::vector<double> getTimeData(pelzo_uint64 row, pelzo_uint64 col) const;
  // Step response (or, with as_impedance, impedance profile) of one element
  // for display: the first half of the record, times in nanoseconds. With
  // stop_above_300 the impedance ends before the first |Z| > 300 ohm, so
  // `values` can be shorter than `time_ns`.
  void getTimeResponse(std::vector<double>& time_ns, std::vector<double>& values, pelzo_uint64 row,
                       pelzo_uint64 col, const TimeValue& rise_time, bool shift_by_rise_time,
                       const std::optional<TimeValue>& start_time, bool as_impedance,
                       bool stop_above_300) const;
  // Running trapezoidal integral of the stored impulse response of element
  // (row, col) over m samples, read circularly `shift` samples early; the
  // reference is added on the diagonal.
  std::vector<double> computeTimeResponse(pelzo_uint64 row, pelzo_uint64 col, pelzo_uint64 m,
                                          double dt, std::int64_t shift,
                                          const std::vector<double>& reference) const;

  // --- parameter types (parameter_type_conversion.cpp) -----------------------
  // Converts the values in place to S, Y, Z, T or ABCD; afterwards the data is
  // real/imaginary. Refused pairs raise ERuntimeError and change nothing.
  void convertParameterType(ParameterType target);

  // --- ports (port_definitions.cpp) -----------------------------------------
  enum MixedModeSubmatrix : pelzo_int32 {
    SubmatrixDD = 0,
    SubmatrixDC = 1,
    SubmatrixCD = 2,
    SubmatrixCC = 3,
  };
  // Type 0 (single-ended) with an empty list, type 1 (mixed mode) with n*n
  // records naming the elements; the pairs are adjacent ports (1,2), (3,4)...
  void convertPortDefinitionType(PortDefinitionType type, const PortDefinitionMappings& mappings);
  // Single-ended for an empty list, mixed mode for a list of n*n records.
  void convertPortDefinitionType(const PortDefinitionMappings& mappings);
  void convertToSingleEnded();
  // One n/2 x n/2 block of a mixed-mode matrix, as a single-ended matrix.
  PelzoParameterMatrix getMixedModeSubmatrix(MixedModeSubmatrix which) const;
  void replaceMixedModeSubmatrix(const PelzoParameterMatrix& sub, MixedModeSubmatrix which);
  // new_order[l] is the new 1-based port number of present port l + 1.
  void reorderPorts(const std::vector<pelzo_int32>& new_order);
  // Only a reordering (as many entries as ports) is supported.
  void reducePorts(const std::vector<pelzo_int32>& new_order);

  // "S21", "SDD21" or, padded for 10 to 99 ports, "S0102".
  static std::string getComponentName(ParameterType type, PortDefinitionType definition,
                                      const PortDefinitionMappings& mappings, pelzo_int32 num_ports,
                                      pelzo_uint64 row, pelzo_uint64 col, bool padded);
  static std::string formatComponentIndices(pelzo_int32 num_ports, pelzo_uint64 row,
                                            pelzo_uint64 col, bool padded);
  // "S", "Y", "Z", "H", "G", "T" (also for time data), "A"; "" for other codes.
  static const char* getParameterTypeLetter(ParameterType type);

 private:
  double converted(pelzo_uint64 matrix_index, int representation, int half) const;
  // getReValues() and getImValues() together, converting every pair once.
  void getReImValues(std::vector<double>& re, std::vector<double>& im) const;
  pelzo_uint64 flatIndex(pelzo_uint64 row, pelzo_uint64 col, pelzo_uint64 point) const {
    const pelzo_uint64 n = static_cast<pelzo_uint64>(num_ports_);
    return col + n * (row + n * point);
  }

  std::vector<double> re_magn_db_;
  std::vector<double> imag_angle_;
  DataFormat data_format_ = FormatReIm;
  std::vector<double> freq_;
  pelzo_int32 freq_unit_ = 3;  // gigahertz
  pelzo_int32 num_ports_ = 0;
  ImpedanceValue ref_impedance_;
  ParameterType parameter_type_ = ParameterS;
  PortDefinitionType port_definition_type_ = PortDefinitionSingleEnded;
  PortDefinitionMappings port_definition_mappings_;
  std::string comment_;
  std::vector<double> time_;
  double time_step_ = 0.0;
  std::vector<double> reference_response_;
};

// Step response values to impedances: rho = (v - a/2)*2/a (0 for a = 0),
// Z = z_ref*(1 + rho)/(1 - rho). With `stop` the list ends before the first
// |Z| > 300.
std::vector<double> stepResponseToImpedance(const std::vector<double>& values, double amplitude,
                                            double z_ref, bool stop);

// Releases a matrix made by clone or returned by a plain function; accepts null.
void deleteParameterMatrix(PelzoParameterMatrix* matrix);

// Deleter for owning pointers of plain-function results.
struct PelzoParameterMatrixDeleter {
  void operator()(PelzoParameterMatrix* matrix) const { deleteParameterMatrix(matrix); }
};
