// Reflection coefficient of a resistive load on a 50-ohm line,
// gamma = (Z - Z0) / (Z + Z0), for a few loads. The script's last value is
// the solver's exit status: 0 when every load gives the expected result.
//
//   ./run.sh --solver -g examples/reflection.js ; echo $?

var z0 = 50.0;
var loads = [
  { z: 50.0, gamma: 0.0 },     // matched
  { z: 150.0, gamma: 0.5 },
  { z: 1e12, gamma: 1.0 },     // nearly open
  { z: 0.0, gamma: -1.0 }      // short
];

function reflection(z) {
  return (z - z0) / (z + z0);
}

var failures = 0;
for (var i = 0; i < loads.length; ++i) {
  var gamma = reflection(loads[i].z);
  Out.info("Z = " + loads[i].z + " ohm: gamma = " + gamma);
  if (Math.abs(gamma - loads[i].gamma) > 1e-9)
    ++failures;
}
failures;
