
	var settings = getDataUsbCableSettings(1);
	var input_pn = getDataPortNetwork(2);

	var result = UsbCable.calculateUsb31TypeC([input_pn], settings);  // This throws on error
	if (result) {
		sendDataUsbCableResult(result, 1);
	}
	status = true;
