#pragma once
// The parsed content of one Touchstone file, as the reader leaves it before it
// is moved into a parameter matrix.

#include "libraries/sparameters/parameter_matrix.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Result of readTouchstone. InvalidData is a refused file (a port count out of
// range, data that cannot fit the text, per-port references that differ); its
// text is in TouchstoneData::error_message_.
enum class TouchstoneResult : int {
  Ok = 0,
  InvalidParameter = 1,
  InternalError = 2,
  UnknownVersion = 3,
  OutOfMemory = 4,
  InvalidData = 5,
};

// Keys of TouchstoneData::keyword_texts_: raw texts of version 2.0 keywords.
enum TouchstoneKeywordText : int {
  KeywordTwoPortDataOrder = 0,
  KeywordReference = 1,
  KeywordMatrixFormat = 2,
  KeywordMixedModeOrder = 3,
  KeywordInformation = 4,
};

struct TouchstoneData {
  int32_t version_ = 10;   // 10 for 1.x, 20 after a valid version keyword
  int32_t num_ports_ = 0;  // from the file name, or the number-of-ports keyword
  int32_t freq_unit_ = 3;  // 0 Hz, 1 kHz, 2 MHz, 3 GHz
  ParameterType parameter_type_ = ParameterS;
  DataFormat data_format_ = FormatMagnAngle;
  double ref_impedance_value_ = 50.0;
  ImpedanceUnit ref_impedance_unit_ = Ohm;  // the reader always stores ohm
  std::map<int, std::string> keyword_texts_;
  // The comment lines, whole with their leading '!', joined by '\n': one
  // text, so a file of millions of short comment lines costs its own size.
  std::string comment_text_;
  // Mixed mode when the port definition comments cover all n x n elements.
  PortDefinitionType port_definition_type_ = PortDefinitionSingleEnded;
  PelzoParameterMatrix::PortDefinitionMappings port_definition_mappings_;
  // Components of every element, flat index col + n * (row + n * point).
  std::vector<double> first_;
  std::vector<double> second_;
  std::vector<double> freq_;  // in the file's unit
  std::vector<std::array<double, 5>> noise_rows_;
  std::string error_message_;  // why a read was refused or failed

  // Moves the network data into the matrix; the record is spent afterwards.
  bool storeMatrix(PelzoParameterMatrix& matrix);
};
