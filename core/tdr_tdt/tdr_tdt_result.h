#pragma once
// The responses of one TDR/TDT run and every curve derived from them: the
// single-ended, differential and common-mode voltages at the source ports,
// their impedance and reflection profiles, and the transmitted voltages.
//
// The tdr and tdt series are per unit source; the getters apply the signed
// source amplitudes kept in amplitudes_. The impedance profiles are formed
// against the reference the reflections were taken at: the matrix's own,
// twice it for the differential pair and half of it for its common mode.

#include "core/records/data_stream_encodable.h"
#include "libraries/support/units.h"

#include <QMap>
#include <QMetaType>
#include <QVector>

namespace Core {

class TdrTdtResult : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 2;
  // Version 1 carried no reference: its matrices were referred to 50 ohm.
  static constexpr qint32 kOldestVersion = 1;
  static constexpr char kChunkTypeName[] = "class Core::TdrTdtResult";

  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  bool operator==(const TdrTdtResult& other) const;
  bool operator!=(const TdrTdtResult& other) const { return !(*this == other); }

  // time_ in one of the TimeUnit codes.
  QVector<double> getTime(TimeUnit unit) const;

  // Voltage at a source's port (1 or 2) with both sources driving; any other
  // number is a soft assertion and gives an empty curve.
  QVector<double> getTdrSeData(int source_no) const;
  // Profiles of getTdrSeData against the source's own signed amplitude and
  // the reference.
  QVector<double> getTdrSeImpedance(int source_no, bool stop_above_300) const;
  QVector<double> getTdrSeReflection(int source_no) const;

  // Differential and common-mode forms of a differential run. Empty when a
  // series they combine is missing; otherwise over the shortest series.
  QVector<double> getTdrDiffData() const;
  QVector<double> getTdrCommData() const;
  QVector<double> getTdrDiffImpedance() const;  // twice the reference, stops above 300 ohm
  QVector<double> getTdrCommImpedance() const;  // half the reference, stops above 300 ohm

  void setTdtData(qint32 key, const QVector<double>& curve) { tdt_.insert(key, curve); }
  QVector<double> getTdtData(qint32 key) const { return tdt_.value(key); }
  bool hasTdtData(qint32 key) const { return !tdt_.value(key).isEmpty(); }
  QVector<double> getTdtDiffData() const;
  QVector<double> getTdtCommData() const;

  QVector<double> time_;  // seconds
  QVector<double> tdr11_;
  QVector<double> tdr12_;
  QVector<double> tdr21_;
  QVector<double> tdr22_;
  QVector<double> source1_waveform_;
  QVector<double> source2_waveform_;
  // Single-ended: channel -> voltage. Differential: 1 T1, 2 T2, 3 T3, 4 T4.
  QMap<qint32, QVector<double>> tdt_;
  QVector<double> amplitudes_;  // signed A1, A2 in volts
  // Single-ended reference of the matrix the responses came from, in ohms.
  double reference_impedance_ = 50.0;

 private:
  double amplitude(int index) const {
    return index < amplitudes_.size() ? amplitudes_[index] : 0.0;
  }
};

}  // namespace Core

Q_DECLARE_METATYPE(Core::TdrTdtResult)
