// Material characterization of a measured coupled pair: Dk and Df at 1 GHz, the suggested
// cut-off and the effective truncation frequency, then the smooth model of the line's
// stack-up, the roughness level that brings the measurement and the model together and the
// rough model with that level.
//
//   ./run.sh --solver -g examples/material_characterization.js examples/mc_pair.s4p
//   ./run.sh --solver -g examples/material_characterization.js examples/mc_line.s2p
//
// The models come from the built-in 2-D cross-section solver; given a working folder as the
// second argument they come from IMLCRun instead (its path is the setting
// "solver/material_characterization/imlcrun_binary"), run in that folder; their files are
// removed afterwards, and the folder too when nothing else is left in it. mc_pair.s4p (tools/make_example_networks.py) is 10 in of a stripline pair in a
// laminate of Dk 3.9 and Df 0.01 at 1 GHz, in odd/even port order as the default settings.

var input = loadBlockFromFile(Cli.getArgument(1));
var tmp_dir = Cli.getArgumentCount() >= 2 ? Cli.getArgument(2) : "";
var settings = new MaterialCharacterizationSettings();

// The analysis takes a single-ended 2-port (single mode: S21 with the stack-up) or a mixed-mode
// 4-port (dual mode, the settings' default: SDD21 and SCC21). The Material Characterization
// tool starts in single mode for both, so on a 4-port it shows other Df and roughness figures
// than this script until its mode is set to dual.
input.setPortOrderOddEven(settings.getPortOrderOddEven());
if (input.getNumPorts() >= 4) {
	settings.setTraceIsDifferential(true);
	input.convertToDifferentialWithDefaultMapping();
} else {
	settings.setTraceIsDifferential(false);
	settings.setSingleMode(true);
}

var result = MaterialCharacterization.calculateDkDf(input, settings);
Out.important("Dk: " + result.getDk() + ", Df: " + result.getDf());
Out.important("Suggested cut-off frequency: " + result.getSuggestedCutFreq() + " GHz");
Out.important("Effective truncation frequency: " + settings.getTruncationFrequency() / 1e9 + " GHz");

var smooth = null;
if (tmp_dir != "")
	smooth = MaterialCharacterization.runImlcBinarySmooth(tmp_dir, settings, result);
else
	smooth = MaterialCharacterization.calculateSmoothMatrix(settings, result);
MaterialCharacterization.calculateRoughnessLevel(input, smooth, settings, result);
Out.important("Roughness level: " + result.getRoughnessLevel());
Out.important("Dk: " + result.getDk() + ", Df: " + result.getDf() + " (with the roughness)");

var rough = null;
if (tmp_dir != "")
	rough = MaterialCharacterization.runImlcBinaryRough(tmp_dir, settings, result);
else
	rough = MaterialCharacterization.calculateRoughMatrix(settings, result);
Out.important("Smooth and rough models: " + rough.getNumPorts() + " ports");
if (tmp_dir != "")
	MaterialCharacterization.removeTemporaryDirectory(tmp_dir);
