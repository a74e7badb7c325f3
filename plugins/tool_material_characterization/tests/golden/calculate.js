
	var total_structure = getDataPortNetwork(1);
	var use_block_2x_thru = getDataBool(2);
	var block_2x_thru = null;
	if (use_block_2x_thru) {
		block_2x_thru = getDataPortNetwork(3);
	}
	var tmp_dir = getDataString(4);
	var settings = getDataMaterialCharacterizationSettings(5);
	var use_imlcrun = getDataBool(6);

	var input_pn = null;

	if (use_block_2x_thru) {
		var dut_block = MaterialCharacterization.deembed(total_structure, block_2x_thru, settings);
		sendDataPortNetwork(dut_block, 1);  // send single-ended, it is better for exporting and plotting.

		if (dut_block.getNumPorts() >= 4) {
			dut_block.convertToDifferentialWithDefaultMapping();
		}
		input_pn = dut_block;

	} else {
		input_pn = total_structure;
	}

	var result = MaterialCharacterization.calculateDkDf(input_pn, settings);  // This throws on error

	if (settings.getInputStackUpEnabled()) {
		var smooth_block = null;
		if (use_imlcrun) {
			smooth_block = MaterialCharacterization.runImlcBinarySmooth(tmp_dir, settings, result);  // This throws on error
		} else {
			smooth_block = MaterialCharacterization.calculateSmoothMatrix(settings, result);  // This throws on error
		}
		if (smooth_block) {
			sendDataPortNetwork(smooth_block, 3);
		}
		MaterialCharacterization.calculateRoughnessLevel(input_pn, smooth_block, settings, result);  // This throws on error

		var rough_block = null;
		if (use_imlcrun) {
			rough_block = MaterialCharacterization.runImlcBinaryRough(tmp_dir, settings, result);  // This throws on error
		} else {
			rough_block = MaterialCharacterization.calculateRoughMatrix(settings, result);  // This throws on error
		}
		if (rough_block) {
			sendDataPortNetwork(rough_block, 4);
		}
	}
	sendDataMaterialCharacterizationResult(result, 2);

	status = true;
