#pragma once
// The rational (pole/residue) model of a parameter matrix and the options of
// the fit that produces it.

#include "core/records/data_stream_encodable.h"

#include <QMetaType>
#include <QVector>

#include <complex>

namespace Core {

class FittingOptions : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;
  static constexpr char kChunkTypeName[] = "class Core::FittingOptions";

  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override { return 42; }

  bool operator==(const FittingOptions& other) const;
  bool operator!=(const FittingOptions& other) const { return !(*this == other); }

  qint32 num_poles_ = 100;  // even, at least 2
  qint32 poles_step_ = 20;  // poles added before each refit
  // The aux_ fields are carried and streamed so that stored records keep
  // their layout; nothing in the system reads them.
  qint32 aux_int_ = 500;
  double max_error_ = 0.01;
  bool aux_flag_a_ = true;
  bool fit_constant_term_ = false;
  bool enforce_passivity_ = false;
  qint32 max_passivity_iterations_ = 500;
  bool aux_flag_b_ = false;
  double aux_real_ = 100.0;
  bool aux_flag_c_ = false;
  bool aux_flag_d_ = false;
};

// N poles shared by all n x n elements; residues element-major (the N
// residues of element row * n + col together); one constant term per element.
class ParameterMatrixFittingParameters : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;
  static constexpr char kChunkTypeName[] = "class Core::ParameterMatrixFittingParameters";

  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  bool isEmpty() const {
    return poles_.isEmpty() && residues_.isEmpty() && constant_terms_.isEmpty();
  }
  bool operator==(const ParameterMatrixFittingParameters& other) const {
    return poles_ == other.poles_ && residues_ == other.residues_ &&
           constant_terms_ == other.constant_terms_;
  }
  bool operator!=(const ParameterMatrixFittingParameters& other) const { return !(*this == other); }

  QVector<std::complex<double>> poles_;
  QVector<std::complex<double>> residues_;
  QVector<double> constant_terms_;
};

}  // namespace Core

Q_DECLARE_METATYPE(Core::FittingOptions)
