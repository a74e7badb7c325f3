// Reading the COM table into the working parameters.

#include "core/cat/cat_com_working_records.h"
#include "core/cat/cat_com_settings.h"
#include "libraries/support/errors.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Core;

// Checks the step that turns the text-based settings into the numbers the COM calculation works
// with. Sweeps become lists, rates are scaled to hertz, and derived values such as the sample
// interval and the signal level are worked out on the way. The same step is where unusable values
// are refused, with a message that names the parameter.
TEST(CatComReadParametersTest, Defaults) {
  const CatComParameters p = catComReadParameters(CatComSettings());
  EXPECT_EQ(p.g_dc_list, (std::vector<double>{-12, -6, 0}));
  ASSERT_EQ(p.c_minus1_list.size(), 4u);
  const double c_minus1[] = {-0.18, -0.12, -0.06, 0.0};
  // The values of a sweep come from floating-point steps of 0.06 and need not equal the decimal
  // literals to the last bit.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(p.c_minus1_list[i], c_minus1[i], 1e-15);
  EXPECT_EQ(p.c_plus1_list, (std::vector<double>{-0.38, -0.19, 0}));
  EXPECT_EQ(p.baud_rate, 12.890625e9);
  // The CTLE lists hold one entry for each g_DC value, three here, so that one index serves them
  // all.
  EXPECT_EQ(p.ctle_zero_list, (std::vector<double>(3, 3.22265625e9)));
  EXPECT_EQ(p.ctle_pole1_list, (std::vector<double>(3, 3.22265625e9)));
  EXPECT_EQ(p.ctle_pole2_list, (std::vector<double>(3, 1.2890625e10)));
  EXPECT_DOUBLE_EQ(p.c_d[0], 0.25e-12);
  EXPECT_DOUBLE_EQ(p.c_p[1], 0.18e-12);
  EXPECT_EQ(p.b_max_list, (std::vector<double>(14, 1.0)));
  EXPECT_DOUBLE_EQ(p.sample_interval_s, 1.0 / 12.890625e9 / 32);
  EXPECT_EQ(p.sigma_x, 1.0);  // two levels: +-1
  EXPECT_EQ(p.levels, 2);
  EXPECT_EQ(p.z_p_select, (std::vector<qint32>{1}));
  EXPECT_EQ(p.package_tl_gamma, (std::vector<double>{0, 0.001734, 0.0001455}));
}

TEST(CatComReadParametersTest, SweepsAndDfeLimits) {
  CatComSettings settings;
  settings.setParameterValueString("g_DC", "[0:0.4:1]");
  settings.setParameterValueString("c(1)", "[0:0.5:1]");
  settings.setParameterValueString("L", "4");
  settings.setParameterValueString("N_b", "3.7");
  settings.setParameterValueString("b_max(1)", "0.5");
  settings.setParameterValueString("b_max(2..N_b)", "0.2");
  const CatComParameters p = catComReadParameters(settings);
  ASSERT_EQ(p.g_dc_list.size(), 4u);
  // Four values come from [0:0.4:1]: 0, 0.4, 0.8 and 1.2, the last beyond the stated end. The c(1)
  // sweep lands on its end exactly.
  EXPECT_NEAR(p.g_dc_list[3], 1.2, 1e-12);
  EXPECT_EQ(p.c_plus1_list, (std::vector<double>{0, 0.5, 1}));
  EXPECT_EQ(p.ctle_zero_list.size(), 4u);
  // For L evenly spaced levels from -1 to 1 the RMS value is sqrt((L^2 - 1) / (3 (L - 1)^2)):
  // sqrt(15/27) for 4 levels, and 1 for the default 2.
  EXPECT_DOUBLE_EQ(p.sigma_x, std::sqrt(15.0 / 27.0));
  // N_b of 3.7 is cut to 3 taps. The first takes b_max(1) and the others share b_max(2..N_b).
  EXPECT_EQ(p.b_max_list, (std::vector<double>{0.5, 0.2, 0.2}));
}

TEST(CatComReadParametersTest, RefusesUnusableTables) {
  struct Case {
    const char* name;
    const char* value;
    const char* message;
  };
  // The limits also cover combinations. A g_DC sweep of 1000 values is allowed by itself, but with
  // the 4 values of c(-1) and the 3 of c(1) it gives 4 * 3 * 1000 = 12000 settings. The sweep
  // [5:1:-10] has a valid step and fails because it yields no value.
  const Case cases[] = {
      {"c(-1)", "[0:0:1]", "the sweep needs finite values and a step above 0"},
      {"c(1)", "[0:-1:5]", "the sweep needs finite values and a step above 0"},
      {"g_DC", "[0:1e-9:1]", "the sweep must give 1 to 10000 values"},
      {"g_DC", "[5:1:-10]", "the sweep must give 1 to 10000 values"},
      {"g_DC", "[nan:1:2]", "the sweep needs finite values and a step above 0"},
      {"L", "1", "the value must be between 2 and 16"},
      {"L", "1000", "the value must be between 2 and 16"},
      {"L", "2147483647", "the value must be between 2 and 16"},
      {"M", "0", "the value must be between 1 and 256"},
      {"M", "2147483647", "the value must be between 1 and 256"},
      {"z_p select", "[1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1]", "at most 16 entries are supported"},
      {"g_DC", "[0:1:999]",
       "the sweeps of c(-1), c(1) and g_DC give 12000 equalizer settings, at most 10000 are "
       "supported"},
      {"f_b", "0", "the value must be above 0"},
      {"R_0", "0", "the value must be above 0"},
      {"R_0", "-50", "the value must be above 0"},
      {"N_b", "-1", "the value must be between 0 and 10000"},
      {"N_b", "10001", "the value must be between 0 and 10000"},
      {"C_d", "[1]", "at least 2 entries are needed"},
      {"R_d", "[]", "at least 2 entries are needed"},
      {"package_tl_gamma0_a1_a2", "[0 1]", "at least 3 entries are needed"},
      {"Port Order", "[1 2 3]", "the value must name the ports 1 to 4, each once"},
      {"Port Order", "[4 4 4 4]", "the value must name the ports 1 to 4, each once"},
      {"z_p select", "[]", "at least 1 entry is needed"},
      {"z_p select", "[1 2]", "at least 2 entries are needed"},
  };
  for (const Case& c : cases) {
    CatComSettings settings;
    // Each case alters one entry of a fresh default table, so the refusal can only come from that
    // entry.
    settings.setParameterValueString(c.name, c.value);
    try {
      catComReadParameters(settings);
      ADD_FAILURE() << c.name << " " << c.value << " was accepted";
    } catch (const ERuntimeError& error) {
      // "z_p select" [1 2] names the first z_p list that is too short.
      const QString name = QString(c.value) == "[1 2]" ? "z_p (TX)" : c.name;
      // Selecting a second package case makes the z_p lists too short, so the message names the
      // list to extend and not the selection that was changed.
      EXPECT_EQ(QString::fromUtf8(error.what()),
                QString("Invalid COM parameter \"%1\": %2.").arg(name, c.message))
          << c.name << " " << c.value;
    }
  }
}
