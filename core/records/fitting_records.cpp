/*
 * Stores fitting options and fitted results as versioned binary records. Both readers check the
 * stream, then the version, and only then touch their fields, so a rejected record leaves the
 * object as it was. Field order is the format: nothing in the data names a field.
 */
#include "core/records/fitting_records.h"

#include "libraries/support/safe_data_stream.h"

namespace Core {

SafeDataStream& FittingOptions::encode(SafeDataStream& stream) const {
  *stream.stream_ << kVersion << num_poles_ << poles_step_ << aux_int_ << max_error_ << aux_flag_a_
                  << fit_constant_term_ << enforce_passivity_ << max_passivity_iterations_
                  << aux_flag_b_ << aux_real_ << aux_flag_c_ << aux_flag_d_;
  return stream;
}

SafeDataStream& FittingOptions::unserialize(SafeDataStream& stream) {
  static const char* const kFunction = "Core::FittingOptions::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  // Must follow the order in encode() exactly; a swapped pair would shift or mix up the values
  // after it.
  stream >> num_poles_ >> poles_step_ >> aux_int_ >> max_error_ >> aux_flag_a_ >>
      fit_constant_term_ >> enforce_passivity_ >> max_passivity_iterations_ >> aux_flag_b_ >>
      aux_real_ >> aux_flag_c_ >> aux_flag_d_;
  return stream;
}

bool FittingOptions::operator==(const FittingOptions& other) const {
  // Values are compared exactly, without a tolerance, and the aux fields count as well.
  return num_poles_ == other.num_poles_ && poles_step_ == other.poles_step_ &&
         aux_int_ == other.aux_int_ && max_error_ == other.max_error_ &&
         aux_flag_a_ == other.aux_flag_a_ && fit_constant_term_ == other.fit_constant_term_ &&
         enforce_passivity_ == other.enforce_passivity_ &&
         max_passivity_iterations_ == other.max_passivity_iterations_ &&
         aux_flag_b_ == other.aux_flag_b_ && aux_real_ == other.aux_real_ &&
         aux_flag_c_ == other.aux_flag_c_ && aux_flag_d_ == other.aux_flag_d_;
}

// The three lists sit in a section of their own form: a stream with native
// forms enabled gives them 32-bit counts whatever the enclosing record uses.
SafeDataStream& ParameterMatrixFittingParameters::encode(SafeDataStream& stream) const {
  *stream.stream_ << kVersion;
  stream.pushNativeCountForm(true);
  stream << poles_ << residues_ << constant_terms_;
  // Restores the enclosing record's count form; without it, whatever is written next would inherit
  // this section's form.
  stream.popNativeCountForm();
  return stream;
}

SafeDataStream& ParameterMatrixFittingParameters::unserialize(SafeDataStream& stream) {
  static const char* const kFunction = "Core::ParameterMatrixFittingParameters::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  // Pushed only after both early returns, so each push meets its pop.
  stream.pushNativeCountForm(true);
  stream >> poles_ >> residues_ >> constant_terms_;
  stream.popNativeCountForm();
  return stream;
}

qint64 ParameterMatrixFittingParameters::encodedSize() const {
  // 28 is the 4-byte version plus three 8-byte counts. Poles and residues take 16 bytes each,
  // constant terms 8: two poles, two residues and one constant give 28 + 64 + 8 = 100.
  return 28 + 16 * (qint64(poles_.size()) + residues_.size()) + 8 * qint64(constant_terms_.size());
}

}  // namespace Core
