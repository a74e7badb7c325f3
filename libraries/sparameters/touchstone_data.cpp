/*
 * Hands one parsed record over to a parameter matrix, moving the number arrays and the comment but
 * passing the port mappings without a move.
 */
#include "libraries/sparameters/touchstone_data.h"

#include <utility>

bool TouchstoneData::storeMatrix(PelzoParameterMatrix& matrix) {
  matrix.setDataVectors(std::move(first_), std::move(second_));
  // A moved-from vector may hold anything, so only clearing guarantees it is empty.
  first_.clear();
  second_.clear();
  matrix.setFreq(std::move(freq_), freq_unit_);
  freq_.clear();
  matrix.setNumPorts(num_ports_);
  matrix.setRefImpedance(ImpedanceValue(ref_impedance_value_, ref_impedance_unit_));
  matrix.setParameterType(parameter_type_);
  matrix.setDataFormat(data_format_);
  matrix.setPortDefinitionType(port_definition_type_);
  matrix.setPortDefinitionMappings(port_definition_mappings_);
  matrix.setComment(std::move(comment_text_));
  comment_text_.clear();
  return true;
}
