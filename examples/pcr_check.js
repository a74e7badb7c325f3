// Passivity, causality and reciprocity check of the network named on the
// command line, with the default settings (20 Gbps, 32 samples per UI, rise
// time 0.4 UI, Gaussian pulse). The check prints its estimates per element
// in millivolts; with the IEEE P370 ranges below 5 mV is Good, below 10 mV
// Acceptable, below 15 mV Inconclusive and otherwise Poor. The frequency-domain
// percentages of the file follow.
//
//   ./run.sh --solver -g examples/pcr_check.js examples/coupled_pair.s4p

var pn = loadBlockFromFile(Cli.getArgument(1));
var result = new PcrCheckInfo();
Pcr.calculateAll(pn, new PcrSettings(), result);
// The causality percentage rates the through paths: a file whose through paths carry nothing
// (a crosstalk file) has none, and the solver's error says why.
var passivity = pn.checkQualityPassivity(true);
var causality = null, unrated = "";
try {
  causality = pn.checkQualityCausality(true);
} catch (e) {
  unrated = e.message.replace(/^checkQualityCausality: /, "");
}
Out.info("\nPassivity " + passivity + " %, causality " +
         (causality === null ? "not rated" : causality + " %") + ", reciprocity " +
         pn.checkQualityReciprocity(true) + " %");
if (unrated)
  Out.info("Causality has no figure: " + unrated);
0;
