// Smart fixture de-embedding of a total structure with the halves of a 2x-thru:
// splits the 2x-thru, removes the halves from the total and writes the device
// to dut.s2p (or the file given third); then shows how the SmartFixtureDeembedding
// functions report bad input.
//
//   ./run.sh --solver -g examples/sfd.js examples/sfd_2xthru.s2p examples/sfd_total.s2p
//
// The example files (tools/make_example_networks.py) hold 55 ohm fixture halves
// of 150 ps around a 45 ohm line of 300 ps.

var thru = loadBlockFromFile(Cli.getArgument(1));
var total = loadBlockFromFile(Cli.getArgument(2));
var output = Cli.getArgumentCount() >= 3 ? Cli.getArgument(3) : "dut.s2p";

var left = new PortNetwork();
var right = new PortNetwork();
var dut = SmartFixtureDeembedding.calculate(thru, total, left, right, false, false, 0);
dut.saveMatrixToTouchstone(output);
Out.important(dut.name + ": " + dut.getNumPorts() + " ports, written to " + output);

function report(what, call) {
  try {
    call();
    Out.important(what + ": no error");
  } catch (e) {
    Out.important(what + ": " + e);
  }
}

// An object that holds no network.
report("empty block", function() {
  SmartFixtureDeembedding.extractSmartFixture({}, 0, true);
});
// No total structure; anything that is no settings value reads as default settings.
report("no total", function() {
  SmartFixtureDeembedding.calculateFixtureDeembedding(null, {});
});
// Too few points for the time-domain extraction.
var coarse = thru.clone();
coarse.interpolateMatrix(1e9, 13e9, 13, "linear");
report("13 points", function() {
  SmartFixtureDeembedding.extractSmartFixture(coarse, 0, true);
});
0;
