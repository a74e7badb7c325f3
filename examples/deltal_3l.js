// Delta-L with three traces: the loss per inch of a pair of 10, 5 and 2 in
// from the three length differences (pairs L1-L2, L2-L3, L1-L3). Prints the
// trace, impedance and frequency tables as CSV; with an output folder also
// writes the uncertainty and insertion-loss plots (PNG and CSV) and the PDF
// report, which need the widget application (no -g; QT_QPA_PLATFORM=offscreen
// without a display).
//
//   ./run.sh --solver examples/deltal_3l.js examples /tmp/deltal_3l

var folder = Cli.getArgument(1);
var out = Cli.getArgumentCount() >= 2 ? Cli.getArgument(2) : "";
var lengths = [10, 5, 2];
var traces = [];
for (var i = 0; i < lengths.length; ++i)
  traces.push(loadBlockFromFile(folder + "/line_" + lengths[i] + "in.s4p"));

var results = DeltaL.calculateDeltaL3L(traces[0], traces[1], traces[2]);
var report = [4, 8, 12.89, 16, 28];
Out.important("Trace table:\n" + DeltaL.getTraceReportTableCsv(results, 10, 5, 2));
Out.important("Impedance table:\n" + DeltaL.getImpedanceReportTableCsv(traces));
Out.important("Frequency table:\n" + DeltaL.getFreqReportTableCsv(results, report, 10, 5, 2));

if (out) {
  DeltaL.saveUncertaintyPlot(out + "/uncertainty_L1-L2.png", results, report, 10, 5, 2, 0, 1000,
                             500, 100);
  DeltaL.saveInsertionLossPlot(out + "/insertion_loss.png", results, 10, 5, 2, 1000, 500, 100);
  DeltaL.saveUncertaintyPlotData(out + "/uncertainty_L1-L2.csv", results, report, 10, 5, 2, 0);
  DeltaL.saveInsertionLossPlotData(out + "/insertion_loss.csv", results, 10, 5, 2);
  DeltaL.savePdfReport(out + "/deltal_3l.pdf", traces, results, [], report, 10, 5, 2);
  Out.important("Written to " + out);
}
0;
