#include "plugins/script_tdr_tdt/tdt_report.h"

#include "core/tdr_tdt/tdr_tdt.h"
#include "libraries/support/csv.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/text_helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ScriptHelpers {

namespace {

// Free functions have no class to supply a translation context, so it is named here; texts are
// looked up under this exact string.
QString tr(const char* text) {
  return QCoreApplication::translate("ScriptTdrTdt", text);
}

QString native(const QString& path) {
  return QDir::toNativeSeparators(path);
}

void info(const QString& text) {
  emitMessageOutput(MessageLevel::Info, text);
}

// Only an open stop gets words: (0.5, 0) reads "0.5 ns to the end", while an open start prints as
// its number, so (0, 2) reads "0 ns to 2 ns".
QString windowText(double start, double stop) {
  return QStringLiteral("%1 ns to %2")
      .arg(formatTdtReportNumber(start),
           stop > 0.0 ? formatTdtReportNumber(stop) + " ns" : QStringLiteral("the end"));
}

// The file's curve in mV over its time axis in ns: the differential
// transmission of a differential file, else channel 1's curve, else channel 2's.
void fileCurve(const TdtReportFileData& file, QVector<double>& time_ns, QVector<double>& mv) {
  time_ns = file.result->getTime(TimeNs);
  if (file.differential)
    mv = file.result->getTdtDiffData();
  else if (file.result->hasTdtData(1))
    mv = file.result->getTdtData(1);
  else
    mv = file.result->getTdtData(2);
  if (mv.isEmpty())
    PELZO_THROW_LOGIC_ERROR(
        tr("The TDR/TDT result of file \"%1\" has no transmission curve on channel 1 or 2.")
            .arg(native(file.file_path)));
  // The factor 1000 turns the result's unit into mV. The vector detaches when written, so the
  // result keeps its own values and a later call does not scale twice.
  for (double& v : mv) v *= 1000.0;
}

// The peak of the curve within the window; a window without samples stops
// the report, naming the file and the window.
double windowPeak(const TdtReportFileData& file, QVector<double>& time_ns, QVector<double>& mv,
                  double start, double stop) {
  // Cuts the caller's vectors in place. For the FEXT curve this means that the file's record keeps
  // just the window, and that is what the PDF plots.
  applyTdtReportWindow(time_ns, mv, start, stop);
  if (mv.isEmpty())
    PELZO_THROW_LOGIC_ERROR(tr("The curve of file \"%1\" has no sample from %2.")
                                .arg(native(file.file_path), windowText(start, stop)));
  // A non-finite sample does not throw here: it comes back as NaN, and both callers turn that into
  // an unusable file.
  return peakByMagnitude(mv);
}

}  // namespace

// Examples: 12.345678 becomes "12.3457" and 1234567 becomes "1.23457e+06"; a NaN is printed as
// text too, so callers blank such cells themselves where they want them empty.
QString formatTdtReportNumber(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return QString::fromLatin1(text);
}

void applyTdtReportWindow(QVector<double>& time_ns, QVector<double>& values, double start,
                          double stop) {
  // With both bounds open the vectors are left exactly as they are; the loop below would also trim
  // them to the shorter of the two.
  if (!(start > 0.0) && !(stop > 0.0))
    return;
  const int n = std::min(time_ns.size(), values.size());
  QVector<double> kept_t, kept_v;
  for (int i = 0; i < n; ++i) {
    const double t = time_ns[i];
    // Both ends are inclusive: a window of 0.5 to 2 over the times 0, 0.5, 1, 2, 3 keeps 0.5, 1
    // and 2. An open start also keeps negative times.
    if ((start <= 0.0 || t >= start) && (stop <= 0.0 || t <= stop)) {
      kept_t.append(t);
      kept_v.append(values[i]);
    }
  }
  time_ns = kept_t;
  values = kept_v;
}

double peakByMagnitude(const QVector<double>& values) {
  // A value that is not a number loses every comparison, so a curve of NaN after a leading 0
  // would peak at 0: such a curve has no peak at all.
  if (values.isEmpty() ||
      !std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); }))
    return qQNaN();
  const double smallest = *std::min_element(values.begin(), values.end());
  const double largest = *std::max_element(values.begin(), values.end());
  // The sign is kept and a tie goes to the negative side: {-2, 5} gives 5, {-7, 5} gives -7 and
  // {-3, 3} gives -3.
  return std::fabs(largest) > std::fabs(smallest) ? largest : smallest;
}

void tdtReportStatistics(const QVector<double>& values, double& minimum, double& maximum,
                         double& average, double& standard_deviation) {
  // The outputs keep what the caller had in them. For a group without usable files that is the NaN
  // its statistics start with.
  if (values.isEmpty())
    return;
  minimum = *std::min_element(values.begin(), values.end());
  const double largest = *std::max_element(values.begin(), values.end());
  // For -8, -3 and 2 the minimum is -8 and the largest value 2; since 8 exceeds 2, the maximum is
  // reported as -8 as well.
  maximum = std::fabs(largest) > std::fabs(minimum) ? largest : minimum;
  double sum = 0.0;
  for (double v : values) sum += v;
  average = sum / values.size();
  double squares = 0.0;
  for (double v : values) squares += (average - v) * (average - v);
  // Divides by n, not n - 1: the values 2 and 4 have average 3, squares summing to 2 and a
  // deviation of 1. A single value gives 0.
  standard_deviation = std::sqrt(squares / values.size());
}

double getCompensatedYOffset(const QVector<double>& x_data, QVector<double>& y_data, double start,
                             double stop) {
  // The loop below indexes y with positions of x, so unequal lengths would read outside y.
  PELZO_HARD_ASSERT(x_data.size() == y_data.size());
  double sum = 0.0;
  int count = 0;
  for (int i = 0; i < x_data.size(); ++i) {
    const double x = x_data[i];
    // Zero is an ordinary bound here, not an open one as in applyTdtReportWindow: a range of 0 to
    // 0 averages just the samples at time 0.
    if (start <= x && x <= stop) {
      sum += y_data[i];
      ++count;
    }
    // Tested after the sum, so a sample exactly at stop still counts. Stopping here relies on
    // ascending times.
    if (x >= stop)
      break;
  }
  if (count == 0)
    return 0.0;
  // With x = 0, 1, 2, y = 1, 3, 5 and the range 0 to 1 the offset is 2 and y becomes -1, 1, 3. A
  // NaN inside the range spreads to the whole curve, whose peak is then NaN.
  const double offset = sum / count;
  for (double& y : y_data) y -= offset;
  return offset;
}

// Judges whatever result the files hold at the moment of the call, so it belongs between the two
// solver passes.
void TdtReportGroupData::calculateReliability(double start_ns, double stop_ns,
                                              double threshold_mv) {
  for (TdtReportFileData& file : files) {
    fileCurve(file, file.reliability_time_ns, file.reliability_mv);
    const double peak =
        windowPeak(file, file.reliability_time_ns, file.reliability_mv, start_ns, stop_ns);
    file.reliability_peak = peak;
    if (!std::isfinite(peak)) {
      // Nothing here sets the flag back to true, so this file also stays out of the FEXT
      // statistics, even when its FEXT peak is finite.
      file.usable = false;
      file.reliable = false;
      file.deviation_from_threshold = qQNaN();
      continue;
    }
    // A peak exactly at the threshold is reliable. The deviation is signed along the peak: with a
    // threshold of 5, a peak of 7 gives 2 and a peak of -7 gives -2.
    const double d = threshold_mv - std::fabs(peak);
    file.reliable = d >= 0.0;
    file.deviation_from_threshold = peak > 0.0 ? -d : d;
  }
}

void TdtReportGroupData::calculateFextStatistics(double cut_start_ns, double cut_stop_ns,
                                                 double comp_start_ns, double comp_stop_ns,
                                                 bool compensate) {
  QVector<double> values;
  for (TdtReportFileData& file : files) {
    fileCurve(file, file.fext_time_ns, file.fext_mv);
    // The offset comes from the full curve, before windowPeak cuts it, so the compensation range
    // may lie outside the cut window.
    if (compensate)
      file.dc_offset =
          getCompensatedYOffset(file.fext_time_ns, file.fext_mv, comp_start_ns, comp_stop_ns);
    file.fext_value = windowPeak(file, file.fext_time_ns, file.fext_mv, cut_start_ns, cut_stop_ns);
    if (!std::isfinite(file.fext_value))
      file.usable = false;
    // Asks the flag instead of the value, because the reliability step may already have ruled the
    // file out.
    if (file.usable)
      values.append(file.fext_value);
  }
  tdtReportStatistics(values, minimum, maximum, average, standard_deviation);
}

// The map keeps groups sorted by key, and files stay in the order they are added; both orders
// carry through to the rows of the reports.
void TdtReportData::addFile(const TdtReportFileData& file) {
  const QString key = file.manufacturer + file.material + file.coupon;
  auto it = groups.find(key);
  if (it == groups.end()) {
    TdtReportGroupData group;
    group.manufacturer = file.manufacturer;
    group.material = file.material;
    group.coupon = file.coupon;
    it = groups.insert(key, group);
  }
  it->files.append(file);
}

int TdtReportData::fileCount() const {
  int count = 0;
  for (const TdtReportGroupData& group : groups) count += group.files.size();
  return count;
}

TdtReportFileData parseTdtReportFileName(const QString& folder, const QString& file_name,
                                         bool& matched) {
  // The coupon part is greedy, so the last _SE_ or _DE_ separates it from the board.
  // "M1_FR4_L3_5H_10MIL_OC_SE_B1.s2p" gives M1, FR4, coupon "L3_5H_10MIL_OC_SE", board B1 and 2
  // ports.
  static const QRegularExpression name_pattern(
      QStringLiteral("^(?<manufacturer>[^_]+)_(?<material>[^_]+)_(?<coupon>(.*)_(?<portorder>SE|"
                     "DE))_(?<board>.*)\\.s(?<ports>[24])p$"),
      QRegularExpression::CaseInsensitiveOption);
  // Applied to the coupon part alone and not anchored at its start, so text may precede the layer.
  // The example above yields L3, 5H, 10MIL and OC.
  static const QRegularExpression coupon_pattern(
      QStringLiteral("(?<layer>L[^_]+)_(?<height>[^_]+H)_(?<spacing>[^_]+MIL)(?:_(?<ocwc>OC|WC))?_"
                     "(SE|DE)$"),
      QRegularExpression::CaseInsensitiveOption);
  TdtReportFileData file;
  file.file_name = file_name;
  file.file_path = folder + QStringLiteral("/") + file_name;
  const QRegularExpressionMatch match = name_pattern.match(file_name);
  matched = match.hasMatch();
  if (!matched)
    return file;
  // The patterns ignore case, so the text is raised to upper case before it is compared.
  const QString port_order = match.captured("portorder").toUpper();
  const int ports = match.captured("ports").toInt();
  // A .s2p file must be SE and a .s4p file DE. A contradiction stops the report instead of
  // skipping the file.
  if ((ports == 2 && port_order != "SE") || (ports == 4 && port_order != "DE"))
    PELZO_THROW_LOGIC_ERROR(
        tr("Port order for file \"%1\" does not match the needed number of ports.")
            .arg(native(file.file_path)));
  file.manufacturer = match.captured("manufacturer");
  file.material = match.captured("material");
  file.coupon = match.captured("coupon");
  file.board = match.captured("board");
  file.differential = port_order == "DE";
  // A coupon of another shape is still accepted; its layer, height and spacing then stay empty.
  const QRegularExpressionMatch coupon = coupon_pattern.match(file.coupon);
  if (coupon.hasMatch()) {
    file.layer = coupon.captured("layer");
    file.height = coupon.captured("height");
    file.spacing = coupon.captured("spacing");
    file.oc = coupon.captured("ocwc").toUpper() == "OC";
  }
  return file;
}

std::unique_ptr<TdtReportData> createTdtReportData(
    const QString& input_folder, const Core::TdrTdtSettings& settings_se,
    const Core::TdrTdtSettings& settings_diff, double cut_start_ns, double cut_stop_ns,
    double reliability_start_ns, double reliability_stop_ns, double reliability_threshold_mv,
    double comp_start_ns, double comp_stop_ns) {
  std::unique_ptr<TdtReportData> data(new TdtReportData());
  data->input_folder = input_folder;
  // Sorting by name without regard to case fixes the file order within a group, and with it the
  // row order and the plot colours.
  const QStringList names =
      QDir(input_folder).entryList(QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
  for (const QString& name : names) {
    bool matched = false;
    TdtReportFileData file = parseTdtReportFileName(input_folder, name, matched);
    if (!matched) {
      info(tr("Skipping file \"%1\", not matching pattern.").arg(native(file.file_path)));
      continue;
    }
    file.port_network = PortNetworkPtr(new Core::PortNetwork());
    const QString error = file.port_network->loadMatrixFromTouchstone(file.file_path);
    if (!error.isEmpty())
      PELZO_THROW_LOGIC_ERROR(
          tr("Error loading file \"%1\": %2").arg(native(file.file_path), error));
    data->addFile(file);
  }

  // Both passes take the line length of the differential settings; the
  // caller's records are left as they are.
  const TimeValue line = settings_diff.ideal_tx_line_length_;
  Core::TdrTdtSettings se = settings_se;
  Core::TdrTdtSettings diff = settings_diff;
  auto pass = [&](double extra_seconds) {
    for (TdtReportGroupData& group : data->groups)
      for (TdtReportFileData& file : group.files) {
        Core::TdrTdtSettings& settings = file.differential ? diff : se;
        // Set from the unchanged base length each time, so the passes do not add up: a 0.5 ns line
        // runs at 1.5 ns in the first pass and at 0.5 ns in the second.
        settings.ideal_tx_line_length_ = {Core::timeValueInSeconds(line) + extra_seconds, TimeS};
        QSharedPointer<Core::TdrTdtResult> result(new Core::TdrTdtResult());
        Core::calculateTdrTdt(file.port_network->getMatrix(), settings, *result);
        file.result = result;
      }
  };
  pass(1e-9);
  // Must come before the next pass, which replaces the result of each file.
  for (TdtReportGroupData& group : data->groups)
    group.calculateReliability(reliability_start_ns, reliability_stop_ns, reliability_threshold_mv);
  pass(0.0);
  // Copied after the second pass, so both maps share its results and carry the same verdicts and
  // usable flags; from here on their curves and statistics differ.
  data->compensated_groups = data->groups;
  for (TdtReportGroupData& group : data->groups)
    group.calculateFextStatistics(cut_start_ns, cut_stop_ns, comp_start_ns, comp_stop_ns, false);
  for (TdtReportGroupData& group : data->compensated_groups)
    group.calculateFextStatistics(cut_start_ns, cut_stop_ns, comp_start_ns, comp_stop_ns, true);
  for (const TdtReportGroupData& group : data->groups)
    for (const TdtReportFileData& file : group.files)
      if (!file.usable)
        emitMessageOutput(
            MessageLevel::Warning,
            tr("The curve of file \"%1\" holds values that are not numbers: the file is "
               "reported as unusable and left out of the statistics.")
                .arg(native(file.file_path)));
  return data;
}

QByteArray tdtVariationReportCsv(const TdtReportData& data) {
  const QStringList headers{"Filename",
                            "Manufacturer",
                            "Material",
                            "Layer",
                            "Height",
                            "Spacing",
                            "OC/WC",
                            "DE/SE",
                            "Board",
                            "FEXT (mV)",
                            "Comp. FEXT (mV)",
                            "Reliability",
                            "Deviation From Threshold",
                            "Avg. DC Offset"};
  QByteArray out;
  auto row = [&out](const QStringList& cells) {
    QByteArrayList quoted;
    for (const QString& cell : cells) quoted.append(csvQuoteField(cell));
    out += quoted.join(',') + '\n';
  };
  row(headers);
  for (auto it = data.groups.constBegin(); it != data.groups.constEnd(); ++it) {
    const TdtReportGroupData* compensated = nullptr;
    // The copy has the same keys and file order, so key and index k together find the compensated
    // twin of a file.
    const auto found = data.compensated_groups.constFind(it.key());
    if (found != data.compensated_groups.constEnd())
      compensated = &found.value();
    for (int k = 0; k < it->files.size(); ++k) {
      const TdtReportFileData& f = it->files[k];
      const TdtReportFileData* c = compensated != nullptr && k < compensated->files.size()
                                       ? &compensated->files[k]
                                       : nullptr;
      const QStringList fields{
          f.file_name, f.manufacturer, f.material,         f.layer,
          f.height,    f.spacing,      f.oc ? "OC" : "WC", f.differential ? "DE" : "SE",
          f.board};
      if (!f.usable) {
        // Nine name cells plus these five keep the row at the 14 columns of the header.
        row(fields + QStringList{QString(), QString(), "Unusable", QString(), QString()});
        continue;
      }
      const bool reliable = f.reliable.value_or(false);
      // Hides the group pointer of the same name for the rest of the loop body; c was taken from
      // that pointer above.
      const bool compensated = reliable && c != nullptr && c->usable;
      // A reliable row carries the compensated value and its offset, an unreliable one the
      // deviation instead; the plain FEXT value is in both.
      row(fields +
          QStringList{formatTdtReportNumber(f.fext_value),
                      compensated ? formatTdtReportNumber(c->fext_value) : QString(),
                      reliable ? "Reliable" : "Unreliable",
                      reliable ? QString() : formatTdtReportNumber(f.deviation_from_threshold),
                      compensated ? formatTdtReportNumber(c->dc_offset) : QString()});
    }
  }
  return out;
}

void saveTdtVariationReportCsv(const QString& path, const TdtReportData& data) {
  // The table is complete in memory before the target file is touched.
  const QByteArray bytes = tdtVariationReportCsv(data);
  const QString error = saveDataToFile(path, bytes.constData(), bytes.size());
  if (!error.isEmpty())
    PELZO_THROW_LOGIC_ERROR(tr("Cannot export CSV file: %1.").arg(error));
}

}  // namespace ScriptHelpers
