#!/usr/bin/env bash
# Runs every fuzz target in a folder for a bounded time each.
set -euo pipefail
bin=${1:?folder of the fuzz targets}
seconds=${2:-30}
shopt -s nullglob
for target in "$bin"/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus=$(mktemp -d)
  echo "fuzzing $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 "$corpus" 2>&1 | tail -n 3
  rm -rf "$corpus"
done
