#pragma once
// Everything one COM calculation of one THRU/NEXT/FEXT system yields: the headline figures,
// the frequency-domain curves, the bathtub curves and the named report rows, with the binary
// form in which the solver sends it back and the rows' CSV text.

#include "core/records/data_stream_encodable.h"
#include "libraries/support/units.h"

#include <QByteArray>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QVector>

#include <complex>
#include <limits>

class SafeDataStream;

namespace Core {

// Two bathtub branches, each a list of probabilities and a list of voltages in V:
// branch 1 probabilities, branch 1 voltages, branch 2 probabilities, branch 2 voltages.
struct CatComBathtub {
  QVector<double> lists[4];
  bool isEmpty() const {
    return lists[0].isEmpty() && lists[1].isEmpty() && lists[2].isEmpty() && lists[3].isEmpty();
  }
};

class CatComResult : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;
  static constexpr char kChunkTypeName[] = "class Core::CatComResult";

  void setFittedInsertionLoss(const QVector<std::complex<double>>& values) { fitted_il_ = values; }
  // Rows keep the order in which they were added.
  void addRow(const QString& name, const QString& value) { rows_.append({name, value}); }

  // One line of the row names and one of their values, every cell quoted, each line ended by
  // a line feed; no rows give a lone line feed.
  QByteArray toCsvText() const;

  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  double com_db_ = std::numeric_limits<double>::quiet_NaN();
  double fom_ = std::numeric_limits<double>::quiet_NaN();
  double snr_db_ = std::numeric_limits<double>::quiet_NaN();
  VoltageValue icn_{0.0, 2};
  QVector<double> ild_db_;
  QVector<double> ild_freqs_;
  QVector<double> icr_db_;
  QVector<double> icr_freqs_;
  QVector<std::complex<double>> fitted_il_;
  QVector<double> fitted_il_freqs_;
  CatComBathtub bathtub_isi_;
  CatComBathtub bathtub_xtalk_;
  CatComBathtub bathtub_isi_xtalk_;
  CatComBathtub bathtub_jitter_noise_;
  CatComBathtub bathtub_total_noise_;
  QVector<QPair<QString, QString>> rows_;
};

using CatComResultPtr = QSharedPointer<CatComResult>;

// A number with the given count of significant digits in the %g style (trailing zeros
// dropped, exponent form with a sign and two digits), as the report rows show them.
QString catComFormatNumber(double value, int digits);
// Every value with 6 significant digits, each followed by ";".
QString catComFormatTapList(const QVector<double>& values);

}  // namespace Core
