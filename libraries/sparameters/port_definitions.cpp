// Port operations of the parameter matrix: element names, port order and the
// blocks of a mixed-mode matrix.

#include "libraries/sparameters/parameter_matrix.h"

#include "libraries/sparameters/matrix_points_p.h"
#include "libraries/sparameters/mixed_mode_rows_p.h"
#include "libraries/sparameters/port_operation_form_p.h"
#include "libraries/sparameters/scattering_form.h"
#include "libraries/support/errors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Row and column offsets of a block in a mixed-mode matrix of 2h ports.
void blockOffsets(PelzoParameterMatrix::MixedModeSubmatrix which, size_t h, size_t& row,
                  size_t& col) {
  // The first letter of a block selects its rows and the second its columns. With 4 ports (h = 2),
  // CD starts at row 2, column 0 and DC at row 0, column 2.
  row = (which == PelzoParameterMatrix::SubmatrixCD || which == PelzoParameterMatrix::SubmatrixCC)
            ? h
            : 0;
  col = (which == PelzoParameterMatrix::SubmatrixDC || which == PelzoParameterMatrix::SubmatrixCC)
            ? h
            : 0;
}

}  // namespace

// Time responses share the letter of T, so the letter alone does not identify the type. A code
// outside the list gives an empty string, not null, because getComponentName builds a std::string
// from it.
const char* PelzoParameterMatrix::getParameterTypeLetter(ParameterType type) {
  switch (type) {
    case ParameterS:
      return "S";
    case ParameterY:
      return "Y";
    case ParameterZ:
      return "Z";
    case ParameterH:
      return "H";
    case ParameterG:
      return "G";
    case ParameterT:
    case ParameterTime:
      return "T";
    case ParameterABCD:
      return "A";
  }
  return "";
}

// Turns zero-based indices into one-based text. With padding, both numbers get at least as many
// digits as num_ports has, so no separator is needed: row 0, column 10 of 12 ports gives "0111".
std::string PelzoParameterMatrix::formatComponentIndices(pelzo_int32 num_ports, pelzo_uint64 row,
                                                         pelzo_uint64 col, bool padded) {
  const std::string first = std::to_string(row + 1);
  const std::string second = std::to_string(col + 1);
  if (padded) {
    const size_t width = std::to_string(num_ports).size();
    auto pad = [width](const std::string& text) {
      return text.size() >= width ? text : std::string(width - text.size(), '0') + text;
    };
    return pad(first) + pad(second);
  }
  // The underscore keeps longer indices apart: row 0, column 10 gives "1_11" and row 10, column 0
  // gives "11_1"; both would read "111" without it.
  if (first.size() > 1 || second.size() > 1)
    return first + "_" + second;
  return first + second;
}

// In a mixed-mode matrix the name is built from the element's mapping, with its mode names and
// mode numbers; an element without a mapping falls back to its plain indices. The list is searched
// from the start on each call, so naming a whole matrix gets slow for many ports.
std::string PelzoParameterMatrix::getComponentName(ParameterType type,
                                                   PortDefinitionType definition,
                                                   const PortDefinitionMappings& mappings,
                                                   pelzo_int32 num_ports, pelzo_uint64 row,
                                                   pelzo_uint64 col, bool padded) {
  const std::string letter = getParameterTypeLetter(type);
  if (definition == PortDefinitionHybrid) {
    for (const PortDefinitionMapping& mapping : mappings) {
      if (mapping.row == row && mapping.col == col) {
        return letter + getCdsTypeName(mapping.row_type) + getCdsTypeName(mapping.col_type) +
               formatComponentIndices(num_ports, mapping.mode_row, mapping.mode_col, padded);
      }
    }
  }
  return letter + formatComponentIndices(num_ports, row, col, padded);
}

// new_order[i] is the one-based new position of the port now at index i. With {2, 3, 1}, port 1
// moves to position 2 and port 2 to position 3, so element (0, 1) moves to (1, 2), from entry 1 to
// entry 5 of its point. An order that is refused leaves the matrix unchanged.
void PelzoParameterMatrix::reorderPorts(const std::vector<pelzo_int32>& new_order) {
  PELZO_HARD_ASSERT(pelzo_int32(new_order.size()) == num_ports_);
  const size_t n = size_t(num_ports_);
  // A repeated entry would leave the elements of the port nobody maps to
  // stale, so the order must be a permutation.
  std::vector<bool> used(n, false);
  for (const pelzo_int32 port : new_order) {
    if (port < 1 || port > num_ports_ || used[size_t(port - 1)]) {
      PELZO_THROW_RUNTIME_ERROR("Invalid ports given for reordering");
    }
    used[size_t(port - 1)] = true;
  }
  // These types are reordered in their S form. The nested call sees ParameterS, for which
  // valuesFollowPorts is true, so it goes no deeper. H and G throw on this path, and *this is
  // assigned only after everything has succeeded.
  if (!SParametersPortForm::valuesFollowPorts(parameter_type_)) {
    *this = SParametersPortForm::throughScatteringForm(
        *this, {"cannot be reordered", "in the new port order"}, [&](PelzoParameterMatrix s) {
          s.reorderPorts(new_order);
          return s;
        });
    return;
  }
  const size_t points = matrixPointCount(*this);
  const size_t block = n * n;
  // Numbers are only moved, so this works in any data format as long as both vectors get the same
  // permutation. Starting from a copy keeps values after the last complete point in place, and an
  // empty second vector stays empty.
  auto reorder = [&](const std::vector<double>& values) {
    std::vector<double> moved(values);
    const size_t complete = std::min(points, values.size() / std::max<size_t>(block, 1));
    for (size_t p = 0; p < complete; ++p) {
      const double* from = values.data() + p * block;
      double* to = moved.data() + p * block;
      for (size_t l = 0; l < n; ++l) {
        const size_t new_row = size_t(new_order[l] - 1);
        for (size_t m = 0; m < n; ++m) to[size_t(new_order[m] - 1) + n * new_row] = from[m + n * l];
      }
    }
    return moved;
  };
  std::vector<double> first = reorder(re_magn_db_);
  std::vector<double> second = reorder(imag_angle_);
  re_magn_db_ = std::move(first);
  imag_angle_ = std::move(second);
}

void PelzoParameterMatrix::reducePorts(const std::vector<pelzo_int32>& new_order) {
  PELZO_HARD_ASSERT(!new_order.empty());
  if (pelzo_int32(new_order.size()) != num_ports_) {
    PELZO_THROW_RUNTIME_ERROR("Reducing ports is not implemented.");
  }
  reorderPorts(new_order);
}

// Cuts one quarter out of a mixed-mode matrix and returns it as a single-ended matrix with half
// the ports, the form in which replaceMixedModeSubmatrix takes it back.
PelzoParameterMatrix PelzoParameterMatrix::getMixedModeSubmatrix(MixedModeSubmatrix which) const {
  if (port_definition_type_ != PortDefinitionHybrid) {
    PELZO_THROW_LOGIC_ERROR("Cannot extract mixed-mode submatrix from single-ended matrix.");
  }
  if (num_ports_ < 4 || num_ports_ % 2 != 0) {
    PELZO_THROW_LOGIC_ERROR("Cannot extract mixed-mode submatrix: The number of ports is invalid.");
  }
  // Other types take the block from the S form and convert it back, so the block itself must have
  // a form of that type. A 6-port T matrix, for example, would leave a block of 3 ports and is
  // refused for the odd number.
  if (!SParametersPortForm::blocksKeepTheirForm(parameter_type_)) {
    return SParametersPortForm::throughScatteringForm(
        *this, {"cannot be split into mode blocks", "in this mode block"},
        [which](const PelzoParameterMatrix& s) { return s.getMixedModeSubmatrix(which); });
  }
  const size_t n = size_t(num_ports_);
  const size_t h = n / 2;
  size_t row_offset = 0;
  size_t col_offset = 0;
  blockOffsets(which, h, row_offset, col_offset);
  const size_t num_points = matrixPointCount(*this);
  const bool time = parameter_type_ == ParameterTime;
  // The copy loop below reads without bounds checks, so the exact sizes are asserted first. Time
  // data must come without a second vector.
  PELZO_HARD_ASSERT(re_magn_db_.size() == num_ports_ * num_ports_ * num_points);
  if (time) {
    PELZO_HARD_ASSERT(imag_angle_.empty());
  } else {
    PELZO_HARD_ASSERT(imag_angle_.size() == num_ports_ * num_ports_ * num_points);
  }

  PelzoParameterMatrix sub(*this);
  sub.num_ports_ = pelzo_int32(h);
  sub.port_definition_type_ = PortDefinitionSingleEnded;
  sub.port_definition_mappings_.clear();
  std::vector<double> first(h * h * num_points);
  std::vector<double> second(time ? 0 : h * h * num_points);
  for (size_t p = 0; p < num_points; ++p) {
    for (size_t j = 0; j < h; ++j) {
      for (size_t k = 0; k < h; ++k) {
        // For CD in a 4-port matrix, p = 1, j = 0 and k = 1 read index 1 + 4 * (2 + 4 * 1) = 25
        // and write index 1 + 2 * (0 + 2 * 1) = 5.
        const size_t from = (k + col_offset) + n * ((j + row_offset) + n * p);
        const size_t to = k + h * (j + h * p);
        first[to] = re_magn_db_[from];
        if (!time)
          second[to] = imag_angle_[from];
      }
    }
  }
  sub.re_magn_db_ = std::move(first);
  sub.imag_angle_ = std::move(second);
  return sub;
}

// Writes a half-size single-ended matrix over one block, as the counterpart of
// getMixedModeSubmatrix. The checks all come before the first write, so a refused block leaves the
// matrix unchanged.
void PelzoParameterMatrix::replaceMixedModeSubmatrix(const PelzoParameterMatrix& sub,
                                                     MixedModeSubmatrix which) {
  if (sub.port_definition_type_ != PortDefinitionSingleEnded) {
    PELZO_THROW_LOGIC_ERROR(
        "Cannot reintegrate mixed-mode submatrix: Submatrix must be in single-ended format.");
  }
  if (port_definition_type_ != PortDefinitionHybrid) {
    PELZO_THROW_LOGIC_ERROR("Cannot reintegrate mixed-mode submatrix into single-ended matrix.");
  }
  if (num_ports_ < 4) {
    PELZO_THROW_LOGIC_ERROR(
        "Cannot reintegrate mixed-mode submatrix: The number of ports is invalid.");
  }
  if (num_ports_ != 2 * sub.num_ports_) {
    PELZO_THROW_LOGIC_ERROR(
        "Cannot reintegrate mixed-mode submatrix: The number of ports in submatrix is invalid.");
  }
  const size_t num_points = matrixPointCount(*this);
  if (matrixPointCount(sub) != num_points) {
    PELZO_THROW_LOGIC_ERROR(
        "Cannot reintegrate mixed-mode submatrix: Mismatched number of points.");
  }
  if (sub.parameter_type_ != parameter_type_) {
    PELZO_THROW_LOGIC_ERROR("Cannot reintegrate mixed-mode submatrix: Mismatched parameter type.");
  }
  // The numbers are copied without conversion, so both matrices must store them in the same
  // format.
  if (sub.data_format_ != data_format_) {
    PELZO_THROW_LOGIC_ERROR("Cannot reintegrate mixed-mode submatrix: Mismatched format.");
  }
  if (!SParametersPortForm::blocksKeepTheirForm(parameter_type_)) {
    // The block's own S form goes into the S form of the whole.
    // H and G, the type of the whole too, have no S form: throughScatteringForm refuses them.
    const PelzoParameterMatrix sub_s =
        sub.parameter_type_ == ParameterH || sub.parameter_type_ == ParameterG
            ? sub
            : scatteringForm(sub);
    *this = SParametersPortForm::throughScatteringForm(
        *this, {"cannot be given a new mode block", "with the new mode block"},
        [&sub_s, which](PelzoParameterMatrix s) {
          s.replaceMixedModeSubmatrix(sub_s, which);
          return s;
        });
    return;
  }
  const size_t n = size_t(num_ports_);
  const size_t h = n / 2;
  size_t row_offset = 0;
  size_t col_offset = 0;
  blockOffsets(which, h, row_offset, col_offset);
  // Work on copies with checked access so that short vectors fail before
  // anything has changed.
  std::vector<double> first = re_magn_db_;
  std::vector<double> second = imag_angle_;
  for (size_t p = 0; p < num_points; ++p) {
    for (size_t j = 0; j < h; ++j) {
      for (size_t k = 0; k < h; ++k) {
        const size_t from = k + h * (j + h * p);
        const size_t to = (k + col_offset) + n * ((j + row_offset) + n * p);
        first.at(to) = sub.re_magn_db_.at(from);
        if (!second.empty())
          second.at(to) = sub.imag_angle_.at(from);
      }
    }
  }
  re_magn_db_ = std::move(first);
  imag_angle_ = std::move(second);
}

namespace {

using SParametersMixedMode::countModePorts;
using SParametersMixedMode::TransformRow;
using SParametersMixedMode::transformRows;

// X' = M X M^T (forward) or M^T X M (inverse) at every point. M is orthogonal
// and has at most two entries per row, so each element costs four products.
void transformPoints(std::vector<double>& values, size_t n, size_t points,
                     const std::vector<TransformRow>& rows, bool forward) {
  const size_t block = n * n;
  // One scratch block serves all points. The first product is completed in it before x is
  // overwritten, which is what lets the transform work in place. It is cleared for each point
  // because the loops add into it.
  std::vector<double> temp(block);
  for (size_t p = 0; p < points; ++p) {
    double* x = values.data() + p * block;
    std::fill(temp.begin(), temp.end(), 0.0);
    if (forward) {
      // temp = M X, then x = temp M^T.
      for (size_t i = 0; i < n; ++i) {
        for (int a = 0; a < rows[i].count; ++a) {
          const double m = rows[i].value[a];
          // Row i of M X is a weighted sum of whole rows of X: entries v at column a and w at
          // column b give v times row a plus w times row b.
          const double* src = x + n * rows[i].col[a];
          double* dst = temp.data() + n * i;
          for (size_t c = 0; c < n; ++c) dst[c] += m * src[c];
        }
      }
      for (size_t r = 0; r < n; ++r) {
        for (size_t j = 0; j < n; ++j) {
          double sum = 0.0;
          for (int b = 0; b < rows[j].count; ++b) {
            sum += temp[rows[j].col[b] + n * r] * rows[j].value[b];
          }
          x[j + n * r] = sum;
        }
      }
    } else {
      // temp = M^T X, then x = temp M.
      for (size_t i = 0; i < n; ++i) {
        for (int a = 0; a < rows[i].count; ++a) {
          const double m = rows[i].value[a];
          const double* src = x + n * i;
          // With M^T the roles swap: row i of X is spread over the rows named by col[a]. Several i
          // may add to the same target row.
          double* dst = temp.data() + n * rows[i].col[a];
          for (size_t c = 0; c < n; ++c) dst[c] += m * src[c];
        }
      }
      for (size_t r = 0; r < n; ++r) {
        double* out = x + n * r;
        std::fill(out, out + n, 0.0);
        for (size_t j = 0; j < n; ++j) {
          const double t = temp[j + n * r];
          for (int b = 0; b < rows[j].count; ++b) out[rows[j].col[b]] += t * rows[j].value[b];
        }
      }
    }
  }
}

}  // namespace

// Switches between single-ended and mixed-mode ports; between two mixed-mode definitions the old
// transform is undone before the new one is applied. Directly transformed data ends in
// real/imaginary format, while a call with nothing to convert returns early and leaves the format
// alone.
void PelzoParameterMatrix::convertPortDefinitionType(PortDefinitionType type,
                                                     const PortDefinitionMappings& mappings) {
  if (type == PortDefinitionSingleEnded) {
    PELZO_HARD_ASSERT(mappings.empty());
  } else if (type == PortDefinitionHybrid) {
    PELZO_HARD_ASSERT(pelzo_int32(mappings.size()) == getNumPorts() * getNumPorts());
  } else {
    return;
  }
  const size_t n = size_t(std::max(num_ports_, 0));
  const size_t points = matrixPointCount(*this);
  const bool time = parameter_type_ == ParameterTime;
  // Stores the number of mode pairs and checks the list against the port count: with 4 ports, 1
  // pair and 2 singles are accepted, 1 pair and 1 single are not.
  auto modeCounts = [n](const PortDefinitionMappings& list, size_t& pairs) {
    size_t singles = 0;
    countModePorts(list, pairs, singles);
    // A list whose counts do not add up to the ports would leave rows of the
    // transform empty.
    if (2 * pairs + singles != n) {
      PELZO_THROW_RUNTIME_ERROR("Invalid port mapping given for port definition conversion.");
    }
  };
  size_t from_pairs = 0;
  size_t to_pairs = 0;
  const bool undo = port_definition_type_ == PortDefinitionHybrid;
  const bool apply = type == PortDefinitionHybrid;
  if (!undo && !apply)
    return;
  if (undo)
    modeCounts(port_definition_mappings_, from_pairs);
  if (apply)
    modeCounts(mappings, to_pairs);
  // The text about the halves is passed only when all ports are paired, because only then are the
  // two halves exactly the differential and the common modes.
  if (!SParametersPortForm::valuesFollowPorts(parameter_type_)) {
    *this = SParametersPortForm::throughScatteringForm(
        *this,
        {"cannot be converted to other port definitions",
         apply ? "in mixed mode" : "in single-ended form",
         apply && 2 * to_pairs == n ? "here the differential modes to the common modes" : nullptr},
        [type, &mappings](PelzoParameterMatrix s) {
          s.convertPortDefinitionType(type, mappings);
          return s;
        });
    return;
  }

  std::vector<double> re, im;
  // The transform adds up elements of different ports, which works on real and imaginary parts but
  // not on magnitudes, dB values or angles. Time data is taken as stored.
  if (!time) {
    getReImValues(re, im);
  } else {
    re = re_magn_db_;
    if (!imag_angle_.empty())
      im = getImValues();
  }
  const size_t complete = std::min(points, re.size() / std::max<size_t>(n * n, 1));
  // The imaginary parts are transformed over the same points; a shorter second
  // vector would be written past its end.
  PELZO_HARD_ASSERT(im.empty() || im.size() >= complete * n * n);
  // The old modes are resolved first because the forward transform expects single-ended values.
  // transformRows gets only the port count and the number of pairs, so the order of entries in the
  // mappings does not affect the numbers.
  if (undo) {
    const std::vector<TransformRow> rows = transformRows(n, from_pairs);
    transformPoints(re, n, complete, rows, false);
    if (!im.empty())
      transformPoints(im, n, complete, rows, false);
  }
  if (apply) {
    const std::vector<TransformRow> rows = transformRows(n, to_pairs);
    transformPoints(re, n, complete, rows, true);
    if (!im.empty())
      transformPoints(im, n, complete, rows, true);
  }
  // The members change only here, so a check that fails above leaves the matrix as it was. The
  // format must change with the values, which may have been stored differently before.
  re_magn_db_ = std::move(re);
  imag_angle_ = std::move(im);
  data_format_ = FormatReIm;
  port_definition_type_ = type;
  port_definition_mappings_ = apply ? mappings : PortDefinitionMappings();
}

// An empty list stands for single-ended ports. A list of the wrong length throws a runtime error
// here, before it can reach the hard assertion of the other overload.
void PelzoParameterMatrix::convertPortDefinitionType(const PortDefinitionMappings& mappings) {
  if (!mappings.empty() && pelzo_int32(mappings.size()) != num_ports_ * num_ports_) {
    PELZO_THROW_RUNTIME_ERROR("Invalid port mapping given for port definition conversion.");
  }
  convertPortDefinitionType(mappings.empty() ? PortDefinitionSingleEnded : PortDefinitionHybrid,
                            mappings);
}

void PelzoParameterMatrix::convertToSingleEnded() {
  convertPortDefinitionType(PortDefinitionSingleEnded, PortDefinitionMappings());
}
