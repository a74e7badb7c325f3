
	var tmp_dir = getDataString(1);
	var settings = getDataEulFextSettings(2);
	var result = getDataEulFextResult(3);
	var rough_block = EulFext.calculateRoughMatrix(settings, result, tmp_dir);  // This throws on error
	if (rough_block) {
		sendDataPortNetwork(rough_block, 1);
	}
	status = true;
