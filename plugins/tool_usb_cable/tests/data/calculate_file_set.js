
	var settings = getDataUsbCableSettings(1);
	var num_pns = getDataInt32(2);
	var input_pns = [];

	for (var i = 0; i < num_pns; ++i) {
		input_pns[input_pns.length] = getDataPortNetwork(i + 3);
	}

	var result = UsbCable.calculateUsb31TypeC(input_pns, settings);  // This throws on error
	if (result) {
		sendDataUsbCableResult(result, 1);
	}
	status = true;
