
	var thru_uses_2line_structure = getDataBool(1);
	var thru_total_pn = null;
	var thru_2xthru_pn = null;
	var thru_dut_pn = null;
	if (thru_uses_2line_structure) {
		thru_total_pn = getDataPortNetwork(2);
		thru_2xthru_pn = getDataPortNetwork(3);
	} else {
		thru_dut_pn = getDataPortNetwork(4);
	}

	var eul_uses_2line_structure = getDataBool(5);
	var eul_total_pn = null;
	var eul_2xthru_pn = null;
	var eul_dut_pn = null;
	if (eul_uses_2line_structure) {
		eul_total_pn = getDataPortNetwork(6);
		eul_2xthru_pn = getDataPortNetwork(7);
	} else {
		eul_dut_pn = getDataPortNetwork(8);
	}

	var tmp_dir = getDataString(9);
	var settings = getDataEulFextSettings(10);

	if (thru_uses_2line_structure) {
		thru_dut_pn = EulFext.deembed(thru_total_pn, thru_2xthru_pn, settings);
		sendDataPortNetwork(thru_dut_pn, 1);  // send single-ended, it is better for exporting and plotting.

		if (thru_dut_pn.getNumPorts() >= 4) {
			thru_dut_pn.convertToDifferentialWithDefaultMapping();
		}
	}

	if (eul_uses_2line_structure) {
		eul_dut_pn = EulFext.deembed(eul_total_pn, eul_2xthru_pn, settings);
		sendDataPortNetwork(eul_dut_pn, 2);  // send single-ended, it is better for exporting and plotting.

		if (eul_dut_pn.getNumPorts() >= 4) {
			eul_dut_pn.convertToDifferentialWithDefaultMapping();
		}
	}

	var result = EulFext.calculateDkDf(thru_dut_pn, eul_dut_pn, settings, tmp_dir);  // This throws on error

	var smooth_pn = EulFext.calculateSmoothMatrix(settings, result, tmp_dir);  // This throws on error
	if (smooth_pn) {
		sendDataPortNetwork(smooth_pn, 3);
	}
	EulFext.calculateRoughnessLevel(thru_dut_pn, eul_dut_pn, smooth_pn, settings, result);  // This throws on error

	var rough_pn = EulFext.calculateRoughMatrix(settings, result, tmp_dir);  // This throws on error
	if (rough_pn) {
		sendDataPortNetwork(rough_pn, 4);
	}
	sendDataEulFextResult(result, 5);

	status = true;
