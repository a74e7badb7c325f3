// Delta-L with one trace length (1L): every sub-folder of the given folder is
// a DUT of 4-port measurements of one trace length. Prints the loss
// statistics and the probe/via/trace impedance summary as CSV; with an output
// folder also writes every plot's CSV file, one DUT's plot images and the
// PDF report (these need the widget application: no -g).
//
//   QT_QPA_PLATFORM=offscreen ./run.sh --solver examples/deltal_1l.js \
//       testing/data/deltal_1l /tmp/deltal_1l

var folder = Cli.getArgument(1);
var out = Cli.getArgumentCount() >= 2 ? Cli.getArgument(2) : "";
var traceInches = 5;
var report = [4, 8, 12.89, 16, 28];

var input = DeltaL1L.loadDutFiles(folder, true, false, true);
var tdr = DeltaL1L.calculateTimeParametersFromDutFiles(input);
var duts = DeltaL1L.getDutNames(input);
Out.important("DUTs: " + duts.join(", "));
var tables = DeltaL1L.getTableCsvs(input, tdr, traceInches, report);
Out.important("Loss table:\n" + tables[0]);
Out.important("Impedance table:\n" + tables[1]);

if (out) {
  DeltaL1L.savePlotCsvs(out, input, tdr, traceInches, report);
  DeltaL1L.saveDutPlot(out + "/" + duts[0] + " - SDD21.png", input, duts[0], traceInches, 1200,
                       800, 300);
  DeltaL1L.saveTdrPlot(out + "/" + duts[0] + " - TDR.png", tdr, duts[0], 1200, 800, 300, 0, 5, 0,
                       0);
  DeltaL1L.savePdfReport(out + "/deltal_1l.pdf", input, tdr, traceInches, report);
  Out.important("Written to " + out);
}
0;
