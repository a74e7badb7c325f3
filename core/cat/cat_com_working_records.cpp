/*
 * Turns the named settings of one COM calculation into a flat record of plain numbers, vectors and
 * expanded sweep lists. The single entry point fetches the entries by name, checks them one after
 * another, and then derives the time, frequency and capacitance values that depend on them. The
 * first unusable entry ends the run with a runtime error that names the parameter, so a caller
 * gets a whole record or none. The helpers keep no state between calls.
 */
#include "core/cat/cat_com_working_records.h"

#include "core/cat/cat_com_settings.h"
#include "libraries/support/errors.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace Core {

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("Core::CatComParameters", text);
}

// Being marked as never returning, it can end a check as a plain statement: code after a refused
// condition may rely on the condition having held.
[[noreturn]] void refuse(const char* name, const QString& reason) {
  PELZO_THROW_RUNTIME_ERROR(
      tr("Invalid COM parameter \"%1\": %2.").arg(QString::fromLatin1(name), reason));
}

std::vector<double> toStd(const QVector<double>& values) {
  return std::vector<double>(values.begin(), values.end());
}

// Values from the minimum by repeated addition of the step while below maximum + step; more
// than `limit` values stop the expansion early (the caller refuses such a sweep).
std::vector<double> expandSweep(const CatComSweep& sweep, size_t limit) {
  std::vector<double> values;
  // The bound is one step past the maximum, so a maximum that lies on the grid is kept: 0, step 1,
  // maximum 2 gives 0, 1, 2. Off the grid the last value passes the maximum: 1, step 2, maximum 4
  // gives 1, 3, 5. The size test lets through one value more than the limit, which is how the
  // caller recognises a sweep that is too long.
  for (double v = sweep.minimum; v < sweep.maximum + sweep.step && values.size() <= limit;
       v += sweep.step)
    values.push_back(v);
  return values;
}

// Finite values and a positive step are tested before expanding, because the loop relies on them
// to advance. A minimum at or above maximum + step, such as 5 with step 1 and maximum 1, expands
// to nothing and is refused as well.
std::vector<double> checkedSweep(const char* name, const CatComSweep& sweep) {
  if (!std::isfinite(sweep.minimum) || !std::isfinite(sweep.step) ||
      !std::isfinite(sweep.maximum) || !(sweep.step > 0.0))
    refuse(name, tr("the sweep needs finite values and a step above 0"));
  std::vector<double> values = expandSweep(sweep, kCatComMaxSweepValues);
  if (values.empty() || values.size() > size_t(kCatComMaxSweepValues))
    refuse(name, tr("the sweep must give 1 to 10000 values"));
  return values;
}

// Only a lower bound: a list longer than needed passes.
void checkEntries(const char* name, const QVector<double>& list, int needed) {
  if (list.size() < needed)
    refuse(name, tr("at least %1 entries are needed").arg(needed));
}

}  // namespace

CatComParameters catComReadParameters(const CatComSettings& settings) {
  const double f_b_gbd = settings.getParameterValue<double>(QStringLiteral("f_b"));
  const QVector<double> c_d = settings.getParameterValue<QVector<double>>(QStringLiteral("C_d"));
  const QVector<qint32> z_p_select =
      settings.getParameterValue<QVector<qint32>>(QStringLiteral("z_p select"));
  const QVector<double> z_p_tx =
      settings.getParameterValue<QVector<double>>(QStringLiteral("z_p (TX)"));
  const QVector<double> z_p_next =
      settings.getParameterValue<QVector<double>>(QStringLiteral("z_p (NEXT)"));
  const QVector<double> z_p_fext =
      settings.getParameterValue<QVector<double>>(QStringLiteral("z_p (FEXT)"));
  const QVector<double> z_p_rx =
      settings.getParameterValue<QVector<double>>(QStringLiteral("z_p (RX)"));
  const QVector<double> c_p = settings.getParameterValue<QVector<double>>(QStringLiteral("C_p"));
  const QVector<double> r_d = settings.getParameterValue<QVector<double>>(QStringLiteral("R_d"));

  CatComParameters p;
  p.r_0 = settings.getParameterValue<double>(QStringLiteral("R_0"));
  p.f_r = settings.getParameterValue<double>(QStringLiteral("f_r"));
  p.c_0 = settings.getParameterValue<double>(QStringLiteral("c(0)"));
  // The three sweeps stay local, since the record takes only their expanded lists.
  const CatComSweep c_minus1 = settings.getParameterValue<CatComSweep>(QStringLiteral("c(-1)"));
  const CatComSweep c_plus1 = settings.getParameterValue<CatComSweep>(QStringLiteral("c(1)"));
  const CatComSweep g_dc = settings.getParameterValue<CatComSweep>(QStringLiteral("g_DC"));
  p.a_v = settings.getParameterValue<double>(QStringLiteral("A_v"));
  p.a_fe = settings.getParameterValue<double>(QStringLiteral("A_fe"));
  p.a_ne = settings.getParameterValue<double>(QStringLiteral("A_ne"));
  // Read as integers for the range checks below; the record stores both as floating point.
  const qint32 levels = settings.getParameterValue<qint32>(QStringLiteral("L"));
  const qint32 samples_per_ui = settings.getParameterValue<qint32>(QStringLiteral("M"));
  p.n_b = settings.getParameterValue<double>(QStringLiteral("N_b"));
  p.b_max_1 = settings.getParameterValue<double>(QStringLiteral("b_max(1)"));
  p.b_max_rest = settings.getParameterValue<double>(QStringLiteral("b_max(2..N_b)"));
  p.sigma_rj = settings.getParameterValue<double>(QStringLiteral("sigma_RJ"));
  p.a_dd = settings.getParameterValue<double>(QStringLiteral("A_DD"));
  p.eta_0 = settings.getParameterValue<double>(QStringLiteral("eta_0"));
  p.snr_tx_db = settings.getParameterValue<double>(QStringLiteral("SNR_TX"));
  p.r_lm = settings.getParameterValue<double>(QStringLiteral("R_LM"));
  p.der_0 = settings.getParameterValue<double>(QStringLiteral("DER_0"));
  p.package_tl_tau = settings.getParameterValue<double>(QStringLiteral("package_tl_tau"));
  p.package_z_c = settings.getParameterValue<double>(QStringLiteral("package_Z_c"));
  const QVector<double> gamma =
      settings.getParameterValue<QVector<double>>(QStringLiteral("package_tl_gamma0_a1_a2"));

  // Refuse what the calculation cannot use before anything is expanded or allocated: a sweep
  // with a step of 0 never ends, and one that runs away from its maximum grows without bound.
  if (!(f_b_gbd > 0.0) || !std::isfinite(f_b_gbd))
    refuse("f_b", tr("the value must be above 0"));
  // The channels are read as S-parameters at R_0, which needs a reference to refer them to.
  if (!(p.r_0 > 0.0) || !std::isfinite(p.r_0))
    refuse("R_0", tr("the value must be above 0"));
  if (z_p_select.isEmpty())
    refuse("z_p select", tr("at least 1 entry is needed"));
  // Each entry is one whole COM calculation.
  if (z_p_select.size() > kCatComMaxPackageCases)
    refuse("z_p select", tr("at most %1 entries are supported").arg(kCatComMaxPackageCases));
  // Each package case needs its own length in all four lists, so none may be shorter than the
  // selection.
  checkEntries("z_p (TX)", z_p_tx, z_p_select.size());
  checkEntries("z_p (NEXT)", z_p_next, z_p_select.size());
  checkEntries("z_p (FEXT)", z_p_fext, z_p_select.size());
  checkEntries("z_p (RX)", z_p_rx, z_p_select.size());
  // The scaling loop below indexes entries 0 and 1 of C_p and C_d without a further test.
  checkEntries("C_d", c_d, 2);
  checkEntries("C_p", c_p, 2);
  checkEntries("R_d", r_d, 2);
  p.c_minus1_list = checkedSweep("c(-1)", c_minus1);
  p.c_plus1_list = checkedSweep("c(1)", c_plus1);
  p.g_dc_list = checkedSweep("g_DC", g_dc);
  // Every equalizer setting is one evaluation over the whole pulse response.
  const double combinations =
      double(p.c_minus1_list.size()) * double(p.c_plus1_list.size()) * double(p.g_dc_list.size());
  // The product is formed in double because three sweeps of 10000 values would give 1e12, beyond a
  // 32-bit integer. Sweeps of 21, 21 and 13 values give 5733 and pass.
  if (combinations > double(kCatComMaxEqualizerSettings))
    refuse("g_DC", tr("the sweeps of c(-1), c(1) and g_DC give %1 equalizer settings, at most %2 "
                      "are supported")
                       .arg(combinations, 0, 'g', 12)
                       .arg(kCatComMaxEqualizerSettings));
  // Each symbol level widens every amplitude distribution that the interference is folded
  // into, and each sample per UI is one more sampling phase over the whole pulse response.
  if (levels < 2 || levels > kCatComMaxLevels)
    refuse("L", tr("the value must be between 2 and %1").arg(kCatComMaxLevels));
  // The lower bound also protects the division that gives the sample interval.
  if (samples_per_ui < 1 || samples_per_ui > kCatComMaxSamplesPerUi)
    refuse("M", tr("the value must be between 1 and %1").arg(kCatComMaxSamplesPerUi));
  // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
  // Fractions pass and are cut to whole taps further down.
  if (!(p.n_b >= 0.0 && p.n_b <= 10000.0))
    refuse("N_b", tr("the value must be between 0 and 10000"));
  checkEntries("package_tl_gamma0_a1_a2", gamma, 3);
  // The THRU and its aggressors are 4-ports: the order names each of their ports once.
  QVector<qint32> ports = settings.getParameterValue<QVector<qint32>>(QStringLiteral("Port Order"));
  // Sorting a local copy turns the test into one comparison: 1, 3, 2, 4 passes, while 1, 1, 3, 4
  // does not. The order itself is not put into the record.
  std::sort(ports.begin(), ports.end());
  if (ports != QVector<qint32>{1, 2, 3, 4})
    refuse("Port Order", tr("the value must name the ports 1 to 4, each once"));

  // The table gives f_b in units of 1e9: 25 becomes 25e9, a unit interval of 40 ps and, with M =
  // 32, a sample interval of 1.25 ps.
  p.baud_rate = f_b_gbd * 1e9;
  const double f_b = p.baud_rate;
  p.ctle_zero = f_b / 4.0;
  p.ctle_pole1 = f_b / 4.0;
  p.ctle_pole2 = f_b;
  p.ui_s = 1.0 / f_b;
  p.samples_per_ui = samples_per_ui;
  p.sample_interval_s = 1.0 / f_b / samples_per_ui;
  p.levels = levels;
  const double l = levels;
  // The rms value of L equally likely, evenly spaced levels from -1 to 1: 1 for L = 2, about 0.745
  // for L = 4. The earlier check that L is at least 2 keeps the divisor above zero.
  p.sigma_x = std::sqrt((l * l - 1.0) / ((l - 1.0) * (l - 1.0) * 3.0));
  p.crosstalk_corner_multiple = {{4, 4, 4}};

  p.package_tl_gamma = toStd(gamma);
  p.r_d = toStd(r_d);
  // Only the lists are filled here; the single lengths z_p_tx_mm, z_p_next_mm, z_p_fext_mm and
  // z_p_rx_mm keep their default 0.
  p.z_p_tx_list = toStd(z_p_tx);
  p.z_p_next_list = toStd(z_p_next);
  p.z_p_fext_list = toStd(z_p_fext);
  p.z_p_rx_list = toStd(z_p_rx);
  p.c_p = toStd(c_p);
  p.c_d = toStd(c_d);
  for (int i = 0; i < 2; ++i) {
    p.c_p[i] *= 1e-9;
    p.c_d[i] *= 1e-9;
  }
  // These three lists run parallel to g_dc_list, so one index selects a gain together with its
  // poles and zero. Each repeats one value, as the corners do not depend on the gain.
  p.ctle_pole1_list.assign(p.g_dc_list.size(), p.ctle_pole1);
  p.ctle_pole2_list.assign(p.g_dc_list.size(), p.ctle_pole2);
  p.ctle_zero_list.assign(p.g_dc_list.size(), p.ctle_zero);
  p.z_p_select.assign(z_p_select.begin(), z_p_select.end());

  // The fraction is dropped, so 2.7 gives 2 taps and 0 gives an empty limit list. With 4 taps the
  // list is b_max(1) followed by b_max(2..N_b) three times.
  const int taps = static_cast<int>(p.n_b);
  p.b_max_list.assign(size_t(taps), p.b_max_1);
  if (p.n_b > 1.0 && p.b_max_1 != p.b_max_rest)
    for (int i = 1; i < taps; ++i) p.b_max_list[size_t(i)] = p.b_max_rest;
  return p;
}

}  // namespace Core
