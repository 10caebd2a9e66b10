#!/usr/bin/env bash
# Runs every fuzz target in a folder for a bounded time each. A target fuzz_X starts from the
# seed files in fuzz/seeds/X/ when that folder exists (new inputs go to a temporary folder),
# and takes extra libFuzzer flags from fuzz/X.options when that file exists. fuzz/X.shared
# names folders of the shared files beside the project (../shared, or $OVIX_SHARED_DIR), one a
# line, that are read as further seeds when they exist; they are read in place, never copied
# into the project.
set -euo pipefail
bin=${1:?folder of the fuzz targets}
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
shared=${OVIX_SHARED_DIR:-"$root/../shared"}
shopt -s nullglob
for target in "$bin"/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  short=${name#fuzz_}
  corpus=$(mktemp -d)
  dirs=("$corpus")
  [ -d "$root/fuzz/seeds/$short" ] && dirs+=("$root/fuzz/seeds/$short")
  if [ -f "$root/fuzz/$short.shared" ]; then
    while read -r folder; do
      [ -n "$folder" ] && [ -d "$shared/$folder" ] && dirs+=("$shared/$folder")
    done < "$root/fuzz/$short.shared"
  fi
  extra=()
  [ -f "$root/fuzz/$short.options" ] && read -r -a extra < "$root/fuzz/$short.options"
  echo "fuzzing $name for ${seconds}s (${#dirs[@]} corpus folders)"
  set +e
  "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 -timeout=10 \
    ${extra[@]+"${extra[@]}"} "${dirs[@]}" 2>&1 | tail -n 3
  status=${PIPESTATUS[0]}
  set -e
  rm -rf "$corpus"
  [ "$status" -eq 0 ] || { echo "$name failed" >&2; exit "$status"; }
done
