#pragma once
// The parsed content of one Touchstone file, as the reader leaves it before it
// is moved into a parameter matrix.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class PelzoParameterMatrix;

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

// One port definition comment ("! S21 = SDD21"): stored element (row, col)
// is the element of the two modes with indices (mode_row, mode_col), all
// 0-based. Mode codes: 0 differential, 1 common, 2 single-ended.
struct TouchstonePortMapping {
  uint64_t row = 0;
  uint64_t col = 0;
  int32_t row_type = 0;
  int32_t col_type = 0;
  uint64_t mode_row = 0;
  uint64_t mode_col = 0;
};

struct TouchstoneData {
  int32_t version_ = 10;            // 10 for 1.x, 20 after a valid version keyword
  int32_t num_ports_ = 0;           // from the file name, or the number-of-ports keyword
  int32_t freq_unit_ = 3;           // 0 Hz, 1 kHz, 2 MHz, 3 GHz
  int32_t parameter_type_ = 0;      // S, Y, Z, H, G, T, ABCD as 0..6
  int32_t data_format_ = 1;         // 0 dB/angle, 1 magnitude/angle, 2 real/imaginary
  double ref_impedance_value_ = 50.0;
  int32_t ref_impedance_unit_ = 1;  // always ohm
  std::map<int, std::string> keyword_texts_;
  std::vector<std::string> comment_lines_;  // whole, with the leading '!'
  int32_t port_definition_type_ = 0;        // 1 (mixed mode) when mappings cover n x n
  std::vector<TouchstonePortMapping> port_definition_mappings_;
  // Components of every element, flat index col + n * (row + n * point).
  std::vector<double> first_;
  std::vector<double> second_;
  std::vector<double> freq_;  // in the file's unit
  std::vector<std::array<double, 5>> noise_rows_;
  std::string error_message_;  // why a read was refused or failed

  // Moves the network data into the matrix; the record is spent afterwards.
  bool storeMatrix(PelzoParameterMatrix& matrix);
};
