// Copies a CSV table of numbers and lists the files next to it.
//
//   orim --solver examples/csv_and_files.js <input.csv> <output.csv>
//
// Every column of the input becomes one vector; the copy holds the same
// numbers. Exits with 0 on success and 2 on wrong arguments.

if (Cli.getArgumentCount() != 2) {
  Out.error("Usage: csv_and_files.js <input.csv> <output.csv>");
  System.exit(2);
}

var input = Cli.getArgument(1);
var output = Cli.getArgument(2);

var columns = Util.loadDoubleVectorArrayFromCsvFile(input);
Util.saveDoubleVectorArrayToCsvFile(output, columns);
var rows = Util.createArrayFromDoubleVector(columns[0]).length;
Out.info("Copied " + columns.length + " columns of " + rows + " rows to " + output);

var folder = Fs.getAbsolutePath(input);
Out.warning("Files: " + Fs.getFilenamesFromDirectory(folder).join(", "));
// The names of the earlier script interface still work.
warn("Touchstone files: " + getFilesFromFolder(folder, "*.s2p").join(", "), true);

0;
