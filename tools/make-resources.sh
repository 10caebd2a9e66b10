#!/usr/bin/env bash
# Redraws every icon and image of the resource bundle into resources/ and writes a contact
# sheet of them. Usage: tools/make-resources.sh [sheet.png]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-resgen"
cmake -S "$root/tools/resgen" -B "$build" -G Ninja >/dev/null
if ! cmake --build "$build" >"$build/build.log" 2>&1; then
  cat "$build/build.log" >&2
  exit 1
fi
QT_QPA_PLATFORM=offscreen "$build/resgen" "$root/resources" "${1:-$build/sheet.png}"
