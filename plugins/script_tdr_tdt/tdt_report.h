#pragma once
// The data of the TDT variation report: the coupon files of a folder matched
// by name, their TDR/TDT results, reliability verdicts and FEXT values, and
// the FEXT statistics of each coupon group; and its CSV form.

#include "core/port_network/port_network.h"
#include "core/tdr_tdt/tdr_tdt_result.h"
#include "core/tdr_tdt/tdr_tdt_settings.h"

#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QVector>

#include <memory>
#include <optional>

namespace ScriptHelpers {

struct TdtReportFileData {
  QString file_name;
  QString file_path;
  PortNetworkPtr port_network;
  QString manufacturer;
  QString material;
  QString coupon;
  bool differential = false;
  QString board;
  QString layer;
  QString height;
  QString spacing;
  bool oc = false;
  QSharedPointer<Core::TdrTdtResult> result;
  QVector<double> fext_time_ns;
  QVector<double> fext_mv;
  double fext_value = qQNaN();
  double dc_offset = 0.0;
  QVector<double> reliability_time_ns;
  QVector<double> reliability_mv;
  double reliability_peak = qQNaN();
  std::optional<bool> reliable;
  double deviation_from_threshold = 0.0;
  // False when a window of the file's curve holds a value that is not finite (data that are
  // NaN or infinite): the report names the file as unusable and leaves it out of the
  // statistics.
  bool usable = true;
};

struct TdtReportGroupData {
  QString manufacturer;
  QString material;
  QString coupon;
  QVector<TdtReportFileData> files;
  double maximum = qQNaN();
  double minimum = qQNaN();
  double average = qQNaN();
  double standard_deviation = qQNaN();

  void calculateReliability(double start_ns, double stop_ns, double threshold_mv);
  void calculateFextStatistics(double cut_start_ns, double cut_stop_ns, double comp_start_ns,
                               double comp_stop_ns, bool compensate);
};

struct TdtReportData {
  QString input_folder;
  QMap<QString, TdtReportGroupData> groups;  // by manufacturer + material + coupon
  QMap<QString, TdtReportGroupData> compensated_groups;

  void addFile(const TdtReportFileData& file);
  int fileCount() const;
};

// The fields a coupon file's name carries; `matched` false for a name that
// is not a coupon file. Throws (ELogicError) for a name whose port order does
// not fit its port count.
TdtReportFileData parseTdtReportFileName(const QString& folder, const QString& file_name,
                                         bool& matched);

// Loads the folder's coupon files and runs both passes on copies of the
// settings; throws on the first failing file.
std::unique_ptr<TdtReportData> createTdtReportData(
    const QString& input_folder, const Core::TdrTdtSettings& settings_se,
    const Core::TdrTdtSettings& settings_diff, double cut_start_ns, double cut_stop_ns,
    double reliability_start_ns, double reliability_stop_ns, double reliability_threshold_mv,
    double comp_start_ns, double comp_stop_ns);

// The mean of y over start <= x <= stop (up to the first x >= stop),
// subtracted from the whole curve and returned; 0 and no change when no
// sample lies in the range.
double getCompensatedYOffset(const QVector<double>& x_data, QVector<double>& y_data, double start,
                             double stop);

// Keeps the samples in [start, stop]; a bound of 0 or less is open.
void applyTdtReportWindow(QVector<double>& time_ns, QVector<double>& values, double start,
                          double stop);

// The first largest value when its magnitude exceeds that of the first
// smallest, else the smallest; NaN for no values or when one of them is not
// finite.
double peakByMagnitude(const QVector<double>& values);

// Minimum, maximum (by magnitude, as the peak), average and population
// standard deviation of the values; nothing changes for no values.
void tdtReportStatistics(const QVector<double>& values, double& minimum, double& maximum,
                         double& average, double& standard_deviation);

// C's %g with 6 significant digits.
QString formatTdtReportNumber(double value);

// The 14-column table, header row first. An unusable file's row says
// "Unusable" in the reliability column and leaves the value columns empty.
QByteArray tdtVariationReportCsv(const TdtReportData& data);
void saveTdtVariationReportCsv(const QString& path, const TdtReportData& data);

}  // namespace ScriptHelpers
