// In-place parameter-type conversion of the matrix. Every pair goes through S
// with the plain conversion functions; the matrix is replaced only once the
// last step has succeeded.

#include "libraries/sparameters/parameter_matrix.h"

#include "libraries/sparameters/pelzo_parameter_conversions.h"
#include "libraries/support/errors.h"

#include <string>
#include <utility>

namespace {

const char* typeName(ParameterType type) {
  switch (type) {
    case ParameterS:
      return "S";
    case ParameterY:
      return "Y";
    case ParameterZ:
      return "Z";
    case ParameterT:
      return "T";
    case ParameterABCD:
      return "ABCD";
    default:
      return "";
  }
}

bool isConvertible(ParameterType type) {
  return type == ParameterS || type == ParameterY || type == ParameterZ || type == ParameterT ||
         type == ParameterABCD;
}

// S parameters of `matrix`, whose values are of type `from`.
PelzoParameterMatrixPtr toS(const PelzoParameterMatrix& matrix, ParameterType from) {
  PelzoParameterMatrixPtr sp_matrix;
  switch (from) {
    case ParameterY:
      sp_matrix.reset(pelzoYParameterMatrixToS(&matrix));
      break;
    case ParameterZ:
      sp_matrix.reset(pelzoZParameterMatrixToS(&matrix));
      break;
    case ParameterT:
      sp_matrix.reset(pelzoTParameterMatrixToS(&matrix));
      break;
    case ParameterABCD:
      sp_matrix.reset(pelzoABCDParameterMatrixToS(&matrix));
      break;
    default:
      sp_matrix.reset(matrix.clone());
      break;
  }
  PELZO_HARD_ASSERT(sp_matrix);
  return sp_matrix;
}

// Parameters of type `to` from the S matrix `s`. Y and ABCD take the matrix's
// own reference impedance, so a 75 or 100 ohm file converts consistently with
// its way back to S.
PelzoParameterMatrixPtr fromS(const PelzoParameterMatrix& s, ParameterType to) {
  switch (to) {
    case ParameterY: {
      PelzoParameterMatrixPtr yp_matrix(pelzoSParameterMatrixToY(&s, s.getRefImpedanceOhms()));
      PELZO_HARD_ASSERT(yp_matrix);
      return yp_matrix;
    }
    case ParameterZ: {
      PelzoParameterMatrixPtr zp_matrix(pelzoSParameterMatrixToZ(&s));
      PELZO_HARD_ASSERT(zp_matrix);
      return zp_matrix;
    }
    case ParameterT: {
      PelzoParameterMatrixPtr tp_matrix(pelzoSParameterMatrixToT(&s));
      PELZO_HARD_ASSERT(tp_matrix);
      return tp_matrix;
    }
    case ParameterABCD: {
      PelzoParameterMatrixPtr ap_matrix(pelzoSParameterMatrixToABCD(&s, s.getRefImpedanceOhms()));
      PELZO_HARD_ASSERT(ap_matrix);
      return ap_matrix;
    }
    default: {
      PelzoParameterMatrixPtr sp_matrix(s.clone());
      PELZO_HARD_ASSERT(sp_matrix);
      return sp_matrix;
    }
  }
}

}  // namespace

void PelzoParameterMatrix::convertParameterType(ParameterType target) {
  const ParameterType from = parameter_type_;
  const char* const time_message = "Conversion to/from Time parameters is not supported.";
  if (from == ParameterTime)
    PELZO_THROW_RUNTIME_ERROR(time_message);
  // Unknown codes convert to nothing.
  if (from > ParameterTime || target > ParameterTime || target == from)
    return;
  if (target == ParameterTime)
    PELZO_THROW_RUNTIME_ERROR(time_message);

  if (from == ParameterH || from == ParameterG) {
    if (target == ParameterH || target == ParameterG)
      PELZO_THROW_RUNTIME_ERROR("Not implemented.");
    PELZO_THROW_RUNTIME_ERROR(std::string("Conversion from ") + (from == ParameterH ? "H" : "G") +
                              " to S, Y, Z, T, ABCD matrix is not supported.");
  }
  if (target == ParameterH || target == ParameterG) {
    PELZO_THROW_RUNTIME_ERROR(std::string("Conversion from ") + typeName(from) +
                              " to H or G matrix is not supported.");
  }
  if (!isConvertible(from) || !isConvertible(target))
    return;

  PelzoParameterMatrixPtr result;
  if (from == ParameterS) {
    result = fromS(*this, target);
  } else {
    PelzoParameterMatrixPtr s = toS(*this, from);
    result = target == ParameterS ? std::move(s) : fromS(*s, target);
  }
  *this = std::move(*result);
  parameter_type_ = target;
}
