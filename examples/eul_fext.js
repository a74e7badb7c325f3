// EUL FEXT analysis of a THRU and an EUL structure: Dk of core and prepreg and Df at 1 GHz, from
// the THRU's loss and the far-end crosstalk (FEXT) of the EUL structure, searched against models
// of IMLCRun, the outside field solver; then the THRU's smooth model, the roughness level and
// the rough model with that level.
//
//   ./run.sh --solver -g examples/eul_fext.js examples/eul_thru.s2p examples/eul_fext.s4p [folder]
//
// IMLCRun's path is the setting "solver/material_characterization/imlcrun_binary", and
// "solver/material_characterization/use_imlcrun" must be true: the built-in cross-section solver
// has no EUL FEXT models. IMLCRun runs in the folder (default "eul_fext_work" below the current
// folder); its model files are removed afterwards, and the folder too when nothing else is left
// in it. eul_thru.s2p (a 10 in single-ended THRU) and eul_fext.s4p (a 3 in EUL pair, odd/even
// ports) are models of the default stack-up with core Dk 3.62, prepreg Dk 3.98 and Df 0.01 at
// 1 GHz, written by testing/fake_imlcrun/make_eul_fext_examples from the test stand-in
// of IMLCRun.

var thru = loadBlockFromFile(Cli.getArgument(1));
var eul = loadBlockFromFile(Cli.getArgument(2));
var tmp_dir = Cli.getArgumentCount() >= 3 ? Cli.getArgument(3) : "eul_fext_work";
var settings = new EulFextSettings();

// A 4-port THRU is a differential pair in the settings' port order (odd/even unless changed).
settings.setThruIsDifferential(thru.getNumPorts() >= 4);

var result = EulFext.calculateDkDf(thru, eul, settings, tmp_dir);
Out.important("Dk core: " + result.getDkCoreAt1GHz() + ", Dk prepreg: " + result.getDkPrepregAt1GHz() +
	", Df: " + result.getDfAt1GHz());

var smooth = EulFext.calculateSmoothMatrix(settings, result, tmp_dir);
EulFext.calculateRoughnessLevel(thru, eul, smooth, settings, result);
Out.important("Roughness level: " + result.getRoughnessLevel());

var rough = EulFext.calculateRoughMatrix(settings, result, tmp_dir);
Out.important("Smooth and rough models: " + smooth.getNumPorts() + " and " + rough.getNumPorts() + " ports");
EulFext.removeTemporaryDirectory(tmp_dir);
