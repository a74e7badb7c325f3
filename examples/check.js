// Quality summary of one Touchstone file: passivity, causality and
// reciprocity, the through paths of a differential pair, the two halves of a
// 4-port and the pulse responses. The exit status is the passivity in whole
// percent (100 for a passive file).
//
//   ./run.sh --solver examples/check.js examples/coupled_pair.s4p ; echo $?
//   (-g after --solver when there is no display)

var file = Cli.getArgument(1);
var a = loadBlockFromFile(file);
var ports = a.getNumPorts();
var hz = Util.createArrayFromDoubleVector(a.getMatrixFreqDataHz());
Out.info(a.name + ": " + ports + " ports, " + hz.length + " points from " + hz[0] / 1e9 +
         " to " + hz[hz.length - 1] / 1e9 + " GHz");

// Causality is rated on the through paths: a file whose through paths carry nothing (a
// crosstalk file) has no causality figure, and the solver's error says why.
var passivity = a.checkQualityPassivity(true);
var causality = null, unrated = "";
try {
  causality = a.checkQualityCausality(true);
} catch (e) {
  unrated = e.message.replace(/^checkQualityCausality: /, "");
}
var reciprocity = a.checkQualityReciprocity(true);
Out.info("Passivity " + passivity + " %, causality " +
         (causality === null ? "not rated" : causality + " %") + ", reciprocity " + reciprocity +
         " %");
if (unrated)
  Out.info("Causality has no figure: " + unrated);

function lastDb(values) {
  var db = Util.createArrayFromDoubleVector(values);
  return Math.round(db[db.length - 1] * 100) / 100;
}

// In sequential order the pairs (1,2), (3,4), ... of the near side lead to the
// pairs of the far side, n/4 differential ports further on.
if (ports % 4 == 0) {
  var d = a.clone();
  d.convertToDifferentialWithDefaultMapping();
  var key = "SDD" + (ports / 4 + 1) + "1";
  Out.info(key + " at the last point: " + lastDb(d.getMatrixDbData()[key]) + " dB");
}

if (ports == 4) {
  var halves = Common.extractSubmatrices(a, true);
  Out.info("Halves: " + halves[0].name + ", " + halves[1].name);
}

var time = Common.calculateTimeParameters([a]);
Out.info("Pulse responses of " + time[0].name + ": " +
         Util.createArrayFromDoubleVector(time[0].getMatrixComponentReData(0, 0)).length +
         " samples per element");

Math.round(passivity);
