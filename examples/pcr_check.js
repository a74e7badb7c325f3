// Passivity, causality and reciprocity check of the network named on the
// command line, with the default settings (20 Gbps, 32 samples per UI, rise
// time 0.4 UI, Gaussian pulse). The check prints its estimates per element
// in millivolts; the percentages follow.
//
//   ./run.sh --solver -g examples/pcr_check.js examples/coupled_pair.s4p

var pn = loadBlockFromFile(Cli.getArgument(1));
var result = new PcrCheckInfo();
Pcr.calculateAll(pn, new PcrSettings(), result);
0;
