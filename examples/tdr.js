// Step responses of a 2-port seen by the TDR/TDT instrument: channel 1 drives
// port 1, channel 2 watches port 2. Prints the sample count, the impedance
// halfway through the window and the transmitted curves.
//
//   ./run.sh --solver -g examples/tdr.js examples/matched_line.s2p
//   (-v after --solver also shows the solver's info and dump log lines)

var pn = loadBlockFromFile(Cli.getArgument(1));
var settings = new TdrTdtSettings();
settings.setChannelPort(1, 1);
settings.setChannelPort(2, 2);
var result = TdrTdt.calculateTdrTdt(pn, settings);

var time = result.getTime();
var impedance = result.getTdrImpedance(1);
var middle = Math.floor(time.length / 2);
Out.important(pn.name + ": " + time.length + " samples over " + (time[time.length - 1] * 1e9) +
         " ns");
Out.important("Impedance at " + (time[middle] * 1e9) + " ns: " + impedance[middle].toFixed(3) +
         " ohm");
Out.important("getTdt(2): " + result.getTdt(2).length + " samples, final " +
         result.getTdt(2)[time.length - 1].toFixed(4) + " V");
Out.important("getTdt(3): " + result.getTdt(3).length + " samples");
0;
