#!/usr/bin/env bash
# Builds orim (installing what is missing) and runs it with the given arguments.
#   ./run.sh                       the workbench
#   ./run.sh --solver file.js ...  the script solver
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/tools/setup.sh" orim >&2
exec "$root/build/orim" "$@"
