#!/usr/bin/env bash
# Installs the missing Debian packages of tools/debian-packages.txt and
# configures and builds the project into build/.
#   tools/setup.sh [ninja targets...]
# ORIM_SETUP_PACKAGES_ONLY=1 stops after the packages; ORIM_CMAKE_ARGS (for
# example -DORIM_WARNINGS_AS_ERRORS=ON) are passed to a fresh configure.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

mapfile -t wanted < <(grep -v '^\s*#' tools/debian-packages.txt | sed 's/\s.*//' | grep -v '^$')
missing=()
for pkg in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if ((${#missing[@]})); then
  echo "Installing missing packages: ${missing[*]}" >&2
  # sudo resets the environment, so the non-interactive front end is passed on
  # the command line; otherwise a debconf question would wait for an answer.
  sudo_cmd=(env DEBIAN_FRONTEND=noninteractive)
  if [[ $(id -u) -ne 0 ]]; then
    if command -v sudo >/dev/null; then sudo_cmd=(sudo env DEBIAN_FRONTEND=noninteractive); else
      echo "error: packages missing (${missing[*]}) and no root rights to install them." >&2
      exit 1
    fi
  fi
  if [[ -z "$(ls -A /var/lib/apt/lists 2>/dev/null | grep -v -e lock -e partial -e auxfiles)" ]]; then
    "${sudo_cmd[@]}" apt-get update -q || { echo "error: apt-get update failed." >&2; exit 1; }
  fi
  if ! "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"; then
    # Package lists may be stale: refresh them once and try again.
    "${sudo_cmd[@]}" apt-get update -q || true
    "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" || {
      echo "error: could not install: ${missing[*]}" >&2
      exit 1
    }
  fi
fi

if [[ -n "${ORIM_SETUP_PACKAGES_ONLY:-}" ]]; then
  exit 0
fi

if [[ ! -f build/build.ninja || -n "${ORIM_CMAKE_ARGS:-}" ]]; then
  # shellcheck disable=SC2086  # the arguments are meant to split
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${ORIM_CMAKE_ARGS:-}
fi
cmake --build build -- "$@"
