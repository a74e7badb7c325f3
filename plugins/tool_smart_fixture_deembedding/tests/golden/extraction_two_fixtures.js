var input_datas = [];
input_datas[input_datas.length] = {
	block: getDataPortNetwork(2),
	type: getDataInt32(3),
	tdr_method: getDataBool(4),
	start_msg: getDataString(5),
	stop_msg: getDataString(6)
}
input_datas[input_datas.length] = {
	block: getDataPortNetwork(7),
	type: getDataInt32(8),
	tdr_method: getDataBool(9),
	start_msg: getDataString(10),
	stop_msg: getDataString(11)
}
for (var i = 0; i < input_datas.length; ++i) {
	Out.info(input_datas[i].start_msg);
	var result = SmartFixtureDeembedding.extractSmartFixture(input_datas[i].block, input_datas[i].type, input_datas[i].tdr_method);  // This throws on error
	if (result[0]) {
		sendDataPortNetwork(result[0], 2*i);
	}
	if (result[1]) {
		sendDataPortNetwork(result[1], 2*i+1);
	}
	Out.info(input_datas[i].stop_msg);
}
status = true;
