// The MaterialCharacterization namespace and its two script types inside a script engine.
#include "core/material_characterization/material_characterization.h"
#include "core/material_characterization/material_characterization_common.h"
#include "libraries/support/app_settings.h"
#include "plugins/script_material_characterization/plugin_script_material_characterization.h"
#include "plugins/script_material_characterization/script_material_characterization_result.h"
#include "plugins/script_material_characterization/script_material_characterization_settings.h"
#include "plugins/script_material_characterization/tests/fixtured_pair.h"
#include "solver/public/script_port_network.h"
#include "testing/fake_imlcrun/fake_imlcrun.h"
#include "testing/fake_imlcrun/fake_imlcrun_deck.h"
#include "testing/script_engine/script_plugin_test.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScriptEngine>
#include <QSettings>
#include <QTemporaryDir>

namespace {

using Core::MaterialCharacterizationResult;
using Core::MaterialCharacterizationSettings;

// Runs MaterialCharacterization scripts in an engine with the plugin loaded and compares what the
// script sees with the C++ records behind its objects. A test evaluates script text, then fetches
// the settings, result or network record through the fixture's helpers, so a change made on one
// side can be checked on the other. Errors are compared as text, because the message is what a
// script user gets. The later tests derive from this fixture, point the application settings at a
// stand-alone fake solver and inspect the files it leaves in a working folder. Script variables
// last for the whole test, so the order of the evaluated lines matters.
class ScriptMaterialCharacterizationTest
    : public orim_test::ScriptPluginTest<PluginScriptMaterialCharacterization> {
 protected:
  // Yields the record shared with the script object, not a snapshot: tests keep the pointer, write
  // fields through it and expect the script getters to follow. The cast gives null for a value of
  // another type, which becomes a null pointer here, so callers assert before they dereference.
  QSharedPointer<MaterialCharacterizationSettings> settings(const QString& expression) {
    auto* wrapper = qscriptvalue_cast<ScriptMaterialCharacterizationSettings*>(eval(expression));
    return wrapper != nullptr ? wrapper->getData() : nullptr;
  }
  QSharedPointer<MaterialCharacterizationResult> result(const QString& expression) {
    auto* wrapper = qscriptvalue_cast<ScriptMaterialCharacterizationResult*>(eval(expression));
    return wrapper != nullptr ? wrapper->getData() : nullptr;
  }
  // Gives the same shared network that the script variable wraps, so pointer equality can show
  // that a call kept the object and did not replace it.
  PortNetworkPtr network(const QString& expression) {
    auto* wrapper = qscriptvalue_cast<ScriptPortNetwork*>(eval(expression));
    return wrapper != nullptr ? wrapper->getData() : PortNetworkPtr();
  }
};

TEST_F(ScriptMaterialCharacterizationTest, PluginIdentityAndGlobals) {
  EXPECT_EQ(plugin_.getName(), "Material Characterization Functionality");
  EXPECT_EQ(plugin_.getKind(), "script");
  EXPECT_EQ(plugin_.getOrder(), 100);
  // For an undeclared plain name typeof yields 'undefined' instead of throwing, so a global that
  // was not registered fails here under its own name.
  for (const char* global :
       {"MaterialCharacterizationSettings", "getDataMaterialCharacterizationSettings",
        "sendDataMaterialCharacterizationSettings", "MaterialCharacterizationResult",
        "getDataMaterialCharacterizationResult", "sendDataMaterialCharacterizationResult",
        "MaterialCharacterization.calculateSmoothMatrix",
        "MaterialCharacterization.calculateRoughMatrix"})
    EXPECT_TRUE(eval(QStringLiteral("typeof %1 == 'function'").arg(global)).toBool()) << global;

  EXPECT_EQ(errorOf("MaterialCharacterizationSettings()"),
            "The specified object can be called with \"new\" only.");
  EXPECT_EQ(errorOf("MaterialCharacterizationResult()"),
            "The specified object can be called with \"new\" only.");
  EXPECT_EQ(errorOf("getDataMaterialCharacterizationSettings(99)"), "No such data ID: 99");
  EXPECT_EQ(errorOf("getDataMaterialCharacterizationResult(99)"), "No such data ID: 99");
  // With two arguments the message is about their number, not about an unknown ID.
  EXPECT_EQ(errorOf("getDataMaterialCharacterizationResult(1, 2)"),
            "Invalid number of arguments, exactly 1 arguments required.");
  // The object passed is a valid script wrapper of the other type, so this shows that the type is
  // checked and not merely that some object was given. The message names the position of the
  // argument.
  EXPECT_EQ(
      errorOf("sendDataMaterialCharacterizationSettings(new MaterialCharacterizationResult(), "
              "2)"),
      "Argument 1 is not a MaterialCharacterizationSettings object.");
}

TEST_F(ScriptMaterialCharacterizationTest, SettingsInTheUnitsOfTheirNames) {
  eval("var s = new MaterialCharacterizationSettings();");
  // Held for the rest of the test. It stays the record behind s, so fields written here are seen
  // by the getters without another lookup.
  const QSharedPointer<MaterialCharacterizationSettings> record = settings("s");
  ASSERT_TRUE(record);
  // The defaults of a new object, in the getters' units: 2e10 Hz is 20 GHz, and the DUT length of
  // 10 is in inches while the trace sizes below are in mil.
  EXPECT_EQ(eval("s.getTruncationFrequency()").toNumber(), 2e10);
  EXPECT_EQ(eval("s.getDutLength()").toNumber(), 10);
  EXPECT_FALSE(eval("s.isSingleMode()").toBool());
  EXPECT_TRUE(eval("s.getPortOrderOddEven()").toBool());

  // A setter stores its number with the fixed unit, whatever unit the field held.
  record->traceLongWidth_ = LengthValue{3, LengthMm};
  // The width field was just set to 3 mm. After setTraceWidthLong(5) it must read 5 mil; a setter
  // that replaced only the number would leave 5 mm.
  eval(
      "s.setTraceWidthLong(5); s.setDutLength(2.5); s.setTruncationFrequency(3e9);"
      "s.setSingleMode(true); s.setCopperConductivity(5.8e7); s.setTraceIsDifferential(false);"
      "s.setFixtureAutocorrection(true); s.setInputStackUpEnabled(false);");
  EXPECT_EQ(record->traceLongWidth_.value, 5);
  EXPECT_EQ(record->traceLongWidth_.unit, LengthMil);
  EXPECT_EQ(record->dutLength_.value, 2.5);
  EXPECT_EQ(record->dutLength_.unit, LengthIn);
  EXPECT_EQ(record->truncationFreq_.value, 3e9);
  EXPECT_EQ(record->truncationFreq_.unit, FrequencyHz);
  EXPECT_EQ(record->mode_, Core::MaterialCharacterizationMode::Single);
  EXPECT_EQ(record->copperConductivity_, 5.8e7);
  EXPECT_FALSE(record->traceIsDifferential_);
  EXPECT_TRUE(record->fixtureAutocorrection_);
  EXPECT_FALSE(record->inputStackUpEnabled_);
  // Single mode was switched on above, so this proves that false actively selects Dual and does
  // not just leave the mode alone.
  eval("s.setSingleMode(false);");
  EXPECT_EQ(record->mode_, Core::MaterialCharacterizationMode::Dual);

  // A getter converts the unit the record holds.
  struct Case {
    const char* getter;
    // A pointer to member lets one loop write a different field in each row, next to the name of
    // the getter that should read it.
    LengthValue MaterialCharacterizationSettings::*field;
    LengthValue stored;
    // In mil for the trace sizes and heights, in inches for getDutLength.
    double expected;
  };
  // The odd decimals come from a rounded factor of 39.370079 inches per metre: 0.254 mm gives
  // 0.000254 * 39.370079 * 1000 = 10.000000066 mil, and 254 mm gives 10.000000066 in. One inch is
  // exactly 1000 mil, and a value already in mil passes through unchanged. The row with a unit
  // cast from 7 expects 0, not the stored 2.
  const Case cases[] = {
      {"getTraceWidthLong",
       &MaterialCharacterizationSettings::traceLongWidth_,
       {0.254, LengthMm},
       10.000000066},
      {"getTraceWidthShort",
       &MaterialCharacterizationSettings::traceShortWidth_,
       {1, LengthIn},
       1000},
      {"getTraceThickness",
       &MaterialCharacterizationSettings::traceThickness_,
       {25.4, LengthUm},
       1.0000000066},
      {"getTraceSpacing", &MaterialCharacterizationSettings::traceSpacing_, {7, LengthMil}, 7},
      {"getAboveHeight", &MaterialCharacterizationSettings::aboveHeight_, {2, LengthUnit(7)}, 0},
      {"getBelowHeight",
       &MaterialCharacterizationSettings::belowHeight_,
       {0.001, LengthM},
       39.370079},
      {"getDutLength",
       &MaterialCharacterizationSettings::dutLength_,
       {254, LengthMm},
       10.000000066},
  };
  for (const Case& c : cases) {
    (*record).*c.field = c.stored;
    // The tolerance is tight enough to tell the rounded factor from an exact one: 10.000000066 and
    // 10 differ by 6.6e-8. Changing the conversion constant therefore fails this test.
    EXPECT_NEAR(eval(QStringLiteral("s.%1()").arg(c.getter)).toNumber(), c.expected, 1e-9)
        << c.getter;
  }
  record->truncationFreq_ = FrequencyValue{12.5, FrequencyGHz};
  EXPECT_EQ(eval("s.getTruncationFrequency()").toNumber(), 1.25e10);
  // As with lengths, a unit the conversion does not know reads as 0 rather than as the bare number
  // 12.5.
  record->truncationFreq_ = FrequencyValue{12.5, FrequencyUnit(4)};
  EXPECT_EQ(eval("s.getTruncationFrequency()").toNumber(), 0);
  record->portOrder_ = Core::PortNetwork::PortOrderSequential;
  EXPECT_FALSE(eval("s.getPortOrderOddEven()").toBool());
}

TEST_F(ScriptMaterialCharacterizationTest, ResultValues) {
  eval("var r = new MaterialCharacterizationResult();");
  const QSharedPointer<MaterialCharacterizationResult> record = result("r");
  ASSERT_TRUE(record);
  // The getter returns 0 for a level that was never set, so a script cannot tell that from a level
  // of 0. Only the record can, which is why the next check looks there.
  EXPECT_EQ(eval("r.getRoughnessLevel()").toNumber(), 0);
  EXPECT_FALSE(record->roughnessLevel_);
  // Setting 0 is the telling case: the record must now hold a level, and that level is 0. A setter
  // that treated 0 as "none" would fail.
  eval("r.setRoughnessLevel(0); r.setDk(3.9); r.setDf(0.012);");
  ASSERT_TRUE(record->roughnessLevel_);
  EXPECT_EQ(*record->roughnessLevel_, 0);
  EXPECT_EQ(record->dk_, 3.9);
  EXPECT_EQ(eval("r.getDf()").toNumber(), 0.012);

  record->suggestedCutFreq_ = FrequencyValue{12.5, FrequencyGHz};
  EXPECT_EQ(eval("r.getSuggestedCutFreqHz()").toNumber(), 1.25e10);
  // The record holds 12.5 GHz, so the plain getter gives 12.5 where the Hz getter gives 1.25e10.
  EXPECT_EQ(eval("r.getSuggestedCutFreq()").toNumber(), 12.5);
  record->suggestedCutFreq_ = FrequencyValue{12.5, FrequencyUnit(-1)};
  EXPECT_EQ(eval("r.getSuggestedCutFreqHz()").toNumber(), 0);

  // The two vectors differ in length on purpose, so a getter that took its length from the other
  // one would be caught.
  record->dkVector_ = {3.9, 3.8};
  record->dfVector_ = {0.01};
  // Joining length and elements into one string checks them in a single evaluation, and v stays
  // defined for the step below.
  EXPECT_EQ(eval("var v = r.getDkVector(); v.length + ':' + v[0] + ':' + v[1]").toString(),
            "2:3.9:3.8");
  // A copy: changing the array leaves the record alone.
  eval("v[0] = 1;");
  EXPECT_EQ(record->dkVector_[0], 3.9);
  EXPECT_EQ(eval("r.getDfVector().length").toInt32(), 1);
}

TEST_F(ScriptMaterialCharacterizationTest, EmptiedWrappersAndBadFiles) {
  // After clear() the wrappers are still script objects with callable methods but hold no record,
  // so each call below has to end in a script error and not in a null access.
  eval(
      "var s = new MaterialCharacterizationSettings(); var r = new "
      "MaterialCharacterizationResult(); s.clear(); r.clear();");
  // Getters, setters, a list getter and the file loader are mixed here, since each has to test for
  // the record itself.
  for (const char* call :
       {"s.getDutLength()", "s.setTraceWidthLong(3)", "s.isSingleMode()",
        "s.loadFromXmlFile('x.xml')", "r.getDk()", "r.setRoughnessLevel(2)", "r.getDkVector()"}) {
    const QString error = errorOf(call);
    EXPECT_TRUE(error.endsWith("Condition data_ failed.")) << call << ": " << error.toStdString();
  }
  // One message in full, to fix the prefix: the name of the called method comes first, then the
  // failed condition.
  EXPECT_EQ(errorOf("s.getDutLength()"), "getDutLength: Condition data_ failed.");

  // The length 3 differs from the default 10, so a failed load that reset the record would show.
  eval("var t = new MaterialCharacterizationSettings(); t.setDutLength(3);");
  QTemporaryDir dir;
  const QString missing = dir.filePath("none.xml");
  const QString error = errorOf(QStringLiteral("t.loadFromXmlFile('%1')").arg(missing));
  EXPECT_EQ(error, QStringLiteral("loadFromXmlFile: Error loading file \"%1\": The specified file "
                                  "doesn't exist.")
                       .arg(missing));
  EXPECT_EQ(eval("t.getDutLength()").toNumber(), 3);  // the record is left as it was

  // A saved file comes back whole.
  const QString file = dir.filePath("mc.xml");
  MaterialCharacterizationSettings saved;
  // Both values differ from what t holds now, sequential against odd/even and 5 in against 3 in,
  // so the comparison below can only pass if the load really replaced them.
  saved.portOrder_ = Core::PortNetwork::PortOrderSequential;
  saved.dutLength_ = LengthValue{5, LengthIn};
  // An empty string means that the save succeeded; otherwise it carries the error text.
  ASSERT_EQ(saved.saveToXmlFile(file), "");
  eval(QStringLiteral("t.loadFromXmlFile('%1');").arg(file));
  // The record is fetched again after the load and compared as a whole, which also covers fields
  // that this test never sets.
  EXPECT_EQ(*settings("t"), saved);
  EXPECT_FALSE(eval("t.getPortOrderOddEven()").toBool());
}

TEST_F(ScriptMaterialCharacterizationTest, ModelFunctionsCheckTheirArguments) {
  eval(
      "var s = new MaterialCharacterizationSettings(); var r = new "
      "MaterialCharacterizationResult(); var e = new MaterialCharacterizationSettings(); "
      "e.clear();");
  // An emptied settings object and an object of the wrong type must give the same message as null.
  // The frequency row sits on the limit: 1e7 Hz is exactly 10 MHz and is refused, because the
  // value must lie above it. NaN compares false with everything, so a check written as "width <=
  // 0" would let it through. The change to s persists, but the rows after it bring their own
  // settings.
  const struct {
    const char* script;
    const char* starts;
    const char* contains;
  } cases[] = {
      {"MaterialCharacterization.calculateSmoothMatrix(null, r)",
       "calculateSmoothMatrix: Error calculating smooth matrix.",
       "calculateSmoothMatrix expects a MaterialCharacterizationSettings object as its first "
       "argument."},
      {"MaterialCharacterization.calculateSmoothMatrix(e, r)",
       "calculateSmoothMatrix: Error calculating smooth matrix.",
       "calculateSmoothMatrix expects a MaterialCharacterizationSettings object as its first "
       "argument."},
      {"MaterialCharacterization.calculateSmoothMatrix(r, r)",
       "calculateSmoothMatrix: Error calculating smooth matrix.",
       "calculateSmoothMatrix expects a MaterialCharacterizationSettings object as its first "
       "argument."},
      {"MaterialCharacterization.calculateRoughMatrix(s, null)",
       "calculateRoughMatrix: Error calculating rough matrix.",
       "calculateRoughMatrix expects a MaterialCharacterizationResult object as its second "
       "argument."},
      {"s.setTruncationFrequency(1e7); MaterialCharacterization.calculateRoughMatrix(s, r)",
       "calculateRoughMatrix: Error calculating rough matrix.",
       "The truncation frequency must be above 10 MHz for the built-in cross-section solver."},
      // The reason a model cannot be built reaches the script, not only that it failed.
      {"var w = new MaterialCharacterizationSettings(); w.setTraceWidthLong(NaN);"
       "MaterialCharacterization.calculateSmoothMatrix(w, r)",
       "calculateSmoothMatrix: Error calculating smooth matrix.",
       "The trace long width must be greater than zero."},
      {"var c = new MaterialCharacterizationSettings(); c.setCopperConductivity(-1);"
       "MaterialCharacterization.calculateSmoothMatrix(c, r)",
       "calculateSmoothMatrix: Error calculating smooth matrix.",
       "The copper conductivity must be greater than zero."},
      {"var l = new MaterialCharacterizationSettings(); l.setDutLength(-1);"
       "MaterialCharacterization.calculateRoughMatrix(l, r)",
       "calculateRoughMatrix: Error calculating rough matrix.",
       "The DUT length must be greater than zero."},
  };
  for (const auto& c : cases) {
    const QString error = errorOf(c.script);
    EXPECT_TRUE(error.startsWith(c.starts)) << c.script << ": " << error.toStdString();
    EXPECT_TRUE(error.contains(c.contains)) << c.script << ": " << error.toStdString();
    // A bad argument must be explained in the function's own words. The wrapper's "Condition data_
    // failed." would mean that an emptied object got past the argument check.
    EXPECT_FALSE(error.contains("Condition ")) << c.script << ": " << error.toStdString();
  }
}

TEST_F(ScriptMaterialCharacterizationTest, PipelineFunctionsCheckTheirArguments) {
  // The network is cloned before clear(), so pn keeps its data while empty is a PortNetwork object
  // without a network.
  eval(
      "var s = new MaterialCharacterizationSettings(); var r = new "
      "MaterialCharacterizationResult(); var pn = loadBlockFromFile('" ORIM_SOURCE_DIR
      "/examples/sfd_total.s2p'); var empty = pn.clone(); empty.clear();");
  // The first row fixes the order of the checks: with three nulls, deembed complains about the
  // third argument, the settings. A new PortNetwork differs from null, as it holds a network
  // without parameter data and gets an extra clause. The quoted name is that of the first network,
  // and is empty when there is none.
  const struct {
    const char* script;
    const char* error;  // the whole script error
  } cases[] = {
      {"MaterialCharacterization.deembed(null, null, null)",
       "deembed: Error performing de-embedding. deembed expects a "
       "MaterialCharacterizationSettings object as its third argument."},
      {"MaterialCharacterization.deembed(pn, null, s)",
       "deembed: Error performing de-embedding. deembed expects a network as its second "
       "argument."},
      {"MaterialCharacterization.deembed(new PortNetwork(), pn, s)",
       "deembed: Error performing de-embedding. deembed expects a network as its first argument; "
       "the network holds no parameter data."},
      {"s.setTraceIsDifferential(true); MaterialCharacterization.deembed(pn, pn, s)",
       "deembed: Error performing de-embedding. The dual mode needs a 4-port total structure "
       "(one differential pair); this one has 2 ports."},
      {"MaterialCharacterization.calculateDkDf(null, s)",
       "calculateDkDf: Error calculating material characterization for \"\". calculateDkDf "
       "expects a network as its first argument."},
      {"MaterialCharacterization.calculateDkDf(pn, null)",
       "calculateDkDf: Error calculating material characterization for \"sfd_total.s2p\". "
       "calculateDkDf expects a MaterialCharacterizationSettings object as its second argument."},
      {"MaterialCharacterization.calculateDkDf(empty, s)",
       "calculateDkDf: Error calculating material characterization for \"\". calculateDkDf "
       "expects a network as its first argument."},
      {"MaterialCharacterization.calculateRoughnessLevel(empty, pn, s, r)",
       "calculateRoughnessLevel: Error calculating roughness level for \"\". "
       "calculateRoughnessLevel expects a network as its first argument."},
      {"MaterialCharacterization.calculateRoughnessLevel(pn, null, s, r)",
       "calculateRoughnessLevel: Error calculating roughness level for \"sfd_total.s2p\". "
       "calculateRoughnessLevel expects a network as its second argument."},
      {"MaterialCharacterization.calculateRoughnessLevel(pn, pn, s, null)",
       "calculateRoughnessLevel: Error calculating roughness level for \"sfd_total.s2p\". "
       "calculateRoughnessLevel expects a MaterialCharacterizationResult object as its fourth "
       "argument."},
  };
  for (const auto& c : cases) {
    const QString error = errorOf(c.script);
    // The error library joins the wrap message and its cause with ": ".
    EXPECT_EQ(error.simplified(), QString(c.error)) << c.script << ": " << error.toStdString();
    // One row switches s to a differential trace; a new object keeps that from reaching the rows
    // after it.
    eval("s = new MaterialCharacterizationSettings();");
  }
}

// Dk and Df of the example pair (Dk 3.9, Df 0.01): the settings show the effective truncation
// frequency afterwards.
TEST_F(ScriptMaterialCharacterizationTest, DkAndDfOfTheExamplePair) {
  // The loaded pair gets its port order and is converted to differential before the calculation. s
  // is passed in but also changed by the call, which the frequency check below relies on.
  eval(
      "var s = new MaterialCharacterizationSettings(); var pn = loadBlockFromFile('" ORIM_SOURCE_DIR
      "/examples/mc_pair.s4p'); pn.setPortOrderOddEven(true);"
      "pn.convertToDifferentialWithDefaultMapping();"
      "var r = MaterialCharacterization.calculateDkDf(pn, s);");
  const QSharedPointer<MaterialCharacterizationResult> record = result("r");
  ASSERT_TRUE(record);
  // The bounds accept a Dk from 3.84 to 3.96 and a Df from 0.008 to 0.012, as the values are
  // extracted from network data and not read back.
  EXPECT_NEAR(eval("r.getDk()").toNumber(), 3.9, 0.06);
  EXPECT_NEAR(eval("r.getDf()").toNumber(), 0.01, 0.002);
  EXPECT_GT(eval("r.getSuggestedCutFreq()").toNumber(), 0);
  EXPECT_EQ(eval("s.getTruncationFrequency()").toNumber(),
            settings("s")->truncationFreq_.valueIn(FrequencyHz));
  EXPECT_GT(eval("r.getDkVector().length").toInt32(), 0);
  // A result whose Dk is no material's gives no roughness level, in words, not a NaN level.
  EXPECT_EQ(errorOf("r.setDk(NaN); MaterialCharacterization.calculateRoughnessLevel(pn, pn, s, r)")
                .simplified(),
            "calculateRoughnessLevel: Error calculating roughness level for \"mc_pair.s4p\". The "
            "roughness level could not be determined: the result holds no Dk and Df of a "
            "material; calculate them first.");
  // The failed call must not leave a level behind: record is the same object that r wraps, and it
  // had none before.
  EXPECT_FALSE(record->roughnessLevel_);
}

// De-embedding a coupled pair between two 1 in fixture halves: the DUT comes back
// single-ended, and the script's total and thru objects show the networks cut to the
// suggested cut-off frequency.
TEST_F(ScriptMaterialCharacterizationTest, DeembeddingCutsTheScriptsNetworks) {
  const auto [total, thru] = fixturedPair(2000);
  // Wraps the existing shared networks instead of loading new ones, so cuts made by the script
  // call are visible through total and thru here.
  engine_->globalObject().setProperty("total",
                                      ScriptPortNetwork::toScriptValue(engine_.get(), total));
  engine_->globalObject().setProperty("thru",
                                      ScriptPortNetwork::toScriptValue(engine_.get(), thru));

  eval(
      "var s = new MaterialCharacterizationSettings(); "
      "var dut = MaterialCharacterization.deembed(total, thru, s);");
  const PortNetworkPtr dut = network("dut");
  ASSERT_TRUE(dut);
  EXPECT_EQ(dut->getName(), "dut");
  EXPECT_EQ(dut->getMatrix().getNumPorts(), 4);
  // The ports are single-ended even though the settings keep their default differential trace.
  EXPECT_EQ(dut->getMatrix().getPortDefinitionType(), PortDefinitionSingleEnded);
  // The same networks, now cut.
  EXPECT_EQ(network("total"), total);
  EXPECT_EQ(network("thru"), thru);
  // Read after the call, so this is the last frequency that survived the cut.
  const double cut_hz = total->getMatrix().getFreqValues(FrequencyHz).back();
  // Equality is allowed, so a cut that removes no point passes too. The checks that follow require
  // one common number of points in all three networks.
  EXPECT_LE(total->getMatrix().getNumFreqs(), 2000u);
  EXPECT_EQ(thru->getMatrix().getNumFreqs(), total->getMatrix().getNumFreqs());
  EXPECT_EQ(dut->getMatrix().getNumFreqs(), total->getMatrix().getNumFreqs());
  // Guards against cutting too deep: at least 10 GHz has to remain.
  EXPECT_GE(cut_hz, 10e9);
}

// The built-in models through the namespace: the result object collects the smooth line's RLGC
// data, the rough run sees the level set in between.
TEST_F(ScriptMaterialCharacterizationTest, BuiltInModelsOfASingleTrace) {
  // 1.2e7 Hz is 12 MHz, just above the 10 MHz limit of the built-in solver. The smooth run comes
  // before setRoughnessLevel, and the same r then carries the level into the rough run.
  eval(
      "var s = new MaterialCharacterizationSettings(); s.setTraceIsDifferential(false);"
      "s.setTruncationFrequency(1.2e7); var r = new MaterialCharacterizationResult();"
      "r.setDk(3.9); r.setDf(0.01);"
      "var smooth = MaterialCharacterization.calculateSmoothMatrix(s, r);"
      "r.setRoughnessLevel(10);"
      "var rough = MaterialCharacterization.calculateRoughMatrix(s, r);");
  const PortNetworkPtr smooth = network("smooth");
  const PortNetworkPtr rough = network("rough");
  ASSERT_TRUE(smooth && rough);
  EXPECT_EQ(smooth->getName(), "smooth");
  EXPECT_EQ(rough->getName(), "rough");
  EXPECT_EQ(smooth->getMatrix().getNumPorts(), 2);
  EXPECT_EQ(rough->getMatrix().getNumFreqs(), 6401u);
  // The result object is an output as well as an input: the smooth run stored its RLGC data in it,
  // with as many frequencies as the rough network has.
  ASSERT_TRUE(result("r")->smoothRlgcData_);
  EXPECT_EQ(result("r")->smoothRlgcData_->freq.size(), 6401);
}

// A private settings store for the process, with the fake configured as IMLCRun.
void useFakeImlcrun() {
  // Static, so that the folder with the settings file lasts until the process ends and not just
  // for one test.
  static QTemporaryDir folder;
  // Every test of the derived fixture calls this function, but the settings store is set up only
  // once.
  static bool done = false;
  if (!done) {
    done = true;
    QCoreApplication::setOrganizationName("Calvorin Test");
    QCoreApplication::setApplicationName("script_material_characterization_tests");
    // The names and the path have to be in place before AppSettings::init(), because QSettings
    // applies a new path only to objects created afterwards.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    const QString saved = QDir::currentPath();
    QDir::setCurrent(folder.path());  // no default configuration there
    AppSettings::init();
    // The working directory belongs to the whole process, so it is put back for code that uses
    // relative paths.
    QDir::setCurrent(saved);
  }
  // Outside the guard, so each test starts with the fake solver selected and the removal setting
  // at its default, whatever the test before it did.
  AppSettings::setValue(ImlcSettings::kBinary, QStringLiteral(FAKE_IMLCRUN_BINARY));
  AppSettings::remove(ImlcSettings::kRemoveTmpDir);
}

// A file that cannot be opened reads as empty, just like an empty file. Comparing two results is
// therefore not enough to prove that the files exist.
QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ScriptMaterialCharacterizationImlcTest : public ScriptMaterialCharacterizationTest {
 protected:
  void SetUp() override {
    ScriptMaterialCharacterizationTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the code below would go on with a half-built fixture.
    if (HasFatalFailure())
      return;
    useFakeImlcrun();
    ASSERT_TRUE(dir_.isValid());
    // Only a path at this point. The folder is not created here, so tests can check whether a call
    // created it.
    tmp_ = dir_.path() + "/work";
    eval(QStringLiteral("var tmp = '%1'; var s = new MaterialCharacterizationSettings();"
                        "var r = new MaterialCharacterizationResult(); r.setDk(3.9);"
                        "r.setDf(0.01);")
             .arg(tmp_));
  }
  // Also runs after a failed assertion, so a test that stops while removal is switched off does
  // not pass that setting on.
  void TearDown() override { AppSettings::remove(ImlcSettings::kRemoveTmpDir); }

  QTemporaryDir dir_;
  QString tmp_;
};

TEST_F(ScriptMaterialCharacterizationImlcTest, SmoothAndRoughModelsFromTheOutsideSolver) {
  // The level of 10 is set before the smooth run so that the deck check below can show it was
  // ignored.
  eval(
      "r.setRoughnessLevel(10); var smooth = MaterialCharacterization.runImlcBinarySmooth(tmp, "
      "s, r);");
  const PortNetworkPtr smooth = network("smooth");
  ASSERT_TRUE(smooth);
  EXPECT_EQ(smooth->getMatrix().getNumPorts(), 4);
  EXPECT_EQ(smooth->getMatrix().getPortDefinitionType(), PortDefinitionHybrid);
  // The smooth deck has the smooth level whatever the result holds.
  fake_imlcrun::Deck deck;
  ASSERT_EQ(fake_imlcrun::parseDeck(fileBytes(tmp_ + "/smooth.imp"), deck), "");
  EXPECT_NEAR(deck.numsph, 0.059, 1e-9);
  EXPECT_TRUE(QFile::exists(tmp_ + "/smooth_imlc.s4p"));
  // The folder is private: it may lie in the shared temporary folder.
  EXPECT_EQ(QFile::permissions(tmp_) & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                        QFileDevice::WriteOther | QFileDevice::ExeOther),
            QFileDevice::Permissions());

  // Uses the folder left by the smooth run, so an existing folder with the right permissions has
  // to be accepted.
  eval("var rough = MaterialCharacterization.runImlcBinaryRough(tmp, s, r);");
  ASSERT_TRUE(network("rough"));
  ASSERT_EQ(fake_imlcrun::parseDeck(fileBytes(tmp_ + "/rough.imp"), deck), "");
  // Level 10 gives about 79, against 46.778 for level 0 further down, so the level does reach the
  // rough deck.
  EXPECT_NEAR(deck.numsph, 79.0, 0.005);
  // A result without a level gives the deck of level 0.
  eval(
      "var r0 = new MaterialCharacterizationResult(); r0.setDk(3.9); r0.setDf(0.01);"
      "MaterialCharacterization.runImlcBinaryRough(tmp, s, r0);");
  // Kept in memory because the next run writes rough.imp again.
  const QByteArray without_level = fileBytes(tmp_ + "/rough.imp");
  eval("r0.setRoughnessLevel(0); MaterialCharacterization.runImlcBinaryRough(tmp, s, r0);");
  EXPECT_EQ(fileBytes(tmp_ + "/rough.imp"), without_level);
  // Parsing also rules out that the two byte arrays were equal only because both were empty.
  ASSERT_EQ(fake_imlcrun::parseDeck(without_level, deck), "");
  EXPECT_NEAR(deck.numsph, 46.778, 1e-9);

  // A single trace gives the single-ended 2-port.
  eval(
      "s.setTraceIsDifferential(false); var single = "
      "MaterialCharacterization.runImlcBinarySmooth(tmp, s, r);");
  ASSERT_TRUE(network("single"));
  EXPECT_EQ(network("single")->getMatrix().getNumPorts(), 2);
}

TEST_F(ScriptMaterialCharacterizationImlcTest, FailuresOfTheOutsideSolverRuns) {
  const struct {
    const char* script;
    const char* starts;
    const char* contains;
  } cases[] = {
      {"MaterialCharacterization.runImlcBinarySmooth('', s, r)",
       "runImlcBinarySmooth: Error calculating smooth matrix.",
       "runImlcBinarySmooth expects a working folder as its first argument."},
      {"MaterialCharacterization.runImlcBinaryRough(tmp, null, r)",
       "runImlcBinaryRough: Error calculating rough matrix.",
       "runImlcBinaryRough expects a MaterialCharacterizationSettings object as its second "
       "argument."},
      {"MaterialCharacterization.runImlcBinarySmooth(tmp, s, new "
       "MaterialCharacterizationSettings())",
       "runImlcBinarySmooth: Error calculating smooth matrix.",
       "runImlcBinarySmooth expects a MaterialCharacterizationResult object as its third "
       "argument."},
  };
  for (const auto& c : cases) {
    const QString error = errorOf(c.script);
    EXPECT_TRUE(error.startsWith(c.starts)) << c.script << ": " << error.toStdString();
    EXPECT_TRUE(error.contains(c.contains)) << c.script << ": " << error.toStdString();
  }
  // The rows above all fail on their arguments, and that has to happen before the working folder
  // is created.
  EXPECT_FALSE(QFile::exists(tmp_));

  // A folder that is not the user's alone is refused before anything is written into it.
  ASSERT_TRUE(QDir().mkpath(tmp_));
  // Gives other users write and search permission on the folder, the state that the run has to
  // refuse.
  QFile::setPermissions(tmp_, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner | QFileDevice::WriteOther |
                                  QFileDevice::ExeOther);
  const QString error = errorOf("MaterialCharacterization.runImlcBinarySmooth(tmp, s, r)");
  EXPECT_TRUE(error.contains("Could not create temporary directory")) << error.toStdString();
  EXPECT_FALSE(QFile::exists(tmp_ + "/smooth.imp"));
}

TEST_F(ScriptMaterialCharacterizationImlcTest, RemovingTheTemporaryFolder) {
  ASSERT_TRUE(QDir().mkpath(tmp_));
  // Four names that the solver runs use and one foreign file, made by hand so that no solver run
  // is needed. Opening for writing is enough to create each as an empty file.
  for (const char* name :
       {"smooth.imp", "smooth_imlc.s4p", "rough.imp", "rough_imlc.tab", "notes.txt"}) {
    QFile file(tmp_ + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  eval("MaterialCharacterization.removeTemporaryDirectory(tmp);");
  // Only the known files are deleted. The folder survives because the foreign file is still in it.
  EXPECT_EQ(QDir(tmp_).entryList(QDir::Files), QStringList({"notes.txt"}));
  // With the foreign file gone nothing else keeps the folder alive, so the next two calls differ
  // only in the setting.
  QFile::remove(tmp_ + "/notes.txt");
  QFile(tmp_ + "/smooth.imp").open(QIODevice::WriteOnly);
  // With the removal switched off the folder stays.
  AppSettings::setValue(ImlcSettings::kRemoveTmpDir, false);
  eval("MaterialCharacterization.removeTemporaryDirectory(tmp);");
  EXPECT_TRUE(QFile::exists(tmp_ + "/smooth.imp"));
  // Removing the key, rather than setting it to true, shows that removal is on by default.
  AppSettings::remove(ImlcSettings::kRemoveTmpDir);
  eval("MaterialCharacterization.removeTemporaryDirectory(tmp);");
  // Once its last known file is deleted the folder is empty, and this time it goes as well.
  EXPECT_FALSE(QFile::exists(tmp_));
}

}  // namespace
