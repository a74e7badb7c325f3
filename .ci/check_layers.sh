#!/usr/bin/env bash
# Fails when a source includes a folder that stands above its own in the layer
# order: platform, support, math, sparameters, core, common, script API (and
# the workbench's public API and plugin_tools), plugins and script globals,
# applications. Tests sit at their module's layer; testing/ and bench/ are
# fixtures outside the order.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
git grep -n '#include "[a-z_]*/' -- '*.h' '*.cpp' '*.h.in' ':!testing/' ':!bench/' | awk '
function rank(p) {
  if (p ~ /^platform\//) return 0
  if (p ~ /^libraries\/support/) return 1
  if (p ~ /^libraries\/math\//) return 2
  if (p ~ /^libraries\/sparameters\//) return 3
  if (p ~ /^core\//) return 4
  if (p ~ /^common\//) return 5
  if (p ~ /^(solver\/public|ide\/public|plugin_tools)\//) return 6
  if (p ~ /^(plugins|solver\/script_base)\//) return 7
  if (p ~ /^(solver|ide)\//) return 8
  if (p ~ /^app\//) return 9
  return -1
}
{
  file = $0; sub(/:.*/, "", file)
  inc = $0; sub(/^[^"]*"/, "", inc); sub(/".*/, "", inc)
  if (inc ~ /^testing\//) next
  from = rank(file); to = rank(inc)
  if (from >= 0 && to > from) { print "layer violation: " $0; bad = 1 }
}
END { exit bad }'
