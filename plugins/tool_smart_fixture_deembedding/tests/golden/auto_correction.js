var total_matrix = getDataPortNetwork(1);
var settings = getDataVariant(2);
var result_settings = SmartFixtureDeembedding.autoCorrectFixture(total_matrix, settings);  // This throws on error
sendDataVariant(result_settings, 1);
status = true;
