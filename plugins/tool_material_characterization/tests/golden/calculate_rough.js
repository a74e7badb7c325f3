
	var tmp_dir = getDataString(1);
	var settings = getDataMaterialCharacterizationSettings(2);
	var result = getDataMaterialCharacterizationResult(3);
	var use_imlcrun = getDataBool(4);
	var rough_block = null;
	if (use_imlcrun) {
		rough_block = MaterialCharacterization.runImlcBinaryRough(tmp_dir, settings, result);  // This throws on error
	} else {
		rough_block = MaterialCharacterization.calculateRoughMatrix(settings, result);  // This throws on error
	}
	if (rough_block) {
		sendDataPortNetwork(rough_block, 1);
	}
	status = true;
