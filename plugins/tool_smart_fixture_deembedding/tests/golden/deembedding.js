var input_pn = getDataPortNetwork(1);
var params = getDataVariant(2);
var result_pns = SmartFixtureDeembedding.calculateFixtureDeembedding(input_pn, params);  // This throws on error
for (var i = 0; i < result_pns.length; ++i) {
	sendDataPortNetwork(result_pns[i], i);
}
status = true;
