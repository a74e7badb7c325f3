#!/usr/bin/env bash
# Peak memory of the solver on inputs that once took gigabytes, measured by
# hand (never by CI):
#   bench/memory_peaks.sh [build/orim]
# Prints the peak resident size of each run beside the size of its input;
# the script's own result (an error text or a count) shows what it did.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
orim="${1:-$root/build/orim}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One line of 100 001 fields, then 2 000 one-field lines (200 KB): a text
# table padded to its widest row would hold 200 million cells.
python3 - "$work/wide.csv" <<'PY'
import sys
with open(sys.argv[1], "w") as f:
    f.write("x," * 100000 + "x\n" + "x\n" * 2000)
PY
# 100 MB of "!" comment lines before a one-port data line.
python3 - "$work/comments.s1p" <<'PY'
import sys
with open(sys.argv[1], "w") as f:
    line = "!" + "c" * 99 + "\n"
    f.write("# GHz S RI R 50\n")
    f.write(line * 1000000)
    f.write("1 0.5 0\n2 0.25 0\n")
PY

cat > "$work/table.js" <<'JS'
try {
  Out.info("rows: " + Util.loadString2DArrayFromCsvFile(Cli.getArgument(1)).length);
} catch (error) {
  Out.info("refused: " + error);
}
JS
cat > "$work/touchstone.js" <<'JS'
var block = loadBlockFromFile(Cli.getArgument(1));
Out.info("points: " + Util.createArrayFromDoubleVector(block.getMatrixFreqDataHz()).length);
JS
echo "0;" > "$work/zero.js"

# The solver writes its messages to stream files in the current folder.
cd "$work"
run() {
  local name="$1" script="$2" input="$3"
  local size=0
  [ -n "$input" ] && size=$(stat -c %s "$input")
  local kb
  /usr/bin/time -o "$work/peak" -f "%M" "$orim" --solver -g "$script" $input >/dev/null 2>&1 || true
  kb=$(tail -1 "$work/peak")
  local said=""
  [ -f stderr_solver.txt ] && said=$(tail -1 stderr_solver.txt | cut -c1-100)
  printf "%-32s input %10d B  peak %7.1f MiB  | %s\n" "$name" "$size" \
    "$(echo "$kb / 1024" | bc -l)" "$said"
}

run "start-up only (0;)" "$work/zero.js" ""
run "text table, one wide line" "$work/table.js" "$work/wide.csv"
run "Touchstone, 100 MB of comments" "$work/touchstone.js" "$work/comments.s1p"

# The IL/RL Envelope tool's PDF report of 100 checked networks, in the workbench process
# (the benchmark beside orim, run alone).
bench="$(dirname "$orim")/bench/orim_bench"
if [ -x "$bench" ]; then
  /usr/bin/time -o "$work/peak" -f "%M" env QT_QPA_PLATFORM=offscreen "$bench" \
    --benchmark_filter=BM_CatILRLPdfReport >/dev/null 2>&1 || true
  printf "%-32s peak %7.1f MiB\n" "IL/RL PDF of 100 networks" \
    "$(echo "$(tail -1 "$work/peak") / 1024" | bc -l)"
fi
