#!/usr/bin/env bash
# Runs every fuzz target in a folder for a bounded time each, as many at once as the machine has
# cores (each target runs on one). A target fuzz_X starts from the seed files in fuzz/seeds/X/
# when that folder exists (new inputs go to a temporary folder), and takes extra libFuzzer flags
# from fuzz/X.options when that file exists. fuzz/X.shared names folders of the shared files
# beside the project (../shared, or $OVIX_SHARED_DIR), one a line, that are read as further seeds
# when they exist; they are read in place, never copied into the project. A target that fails
# has its whole output printed; the run then ends with its status.
set -euo pipefail
bin=${1:?folder of the fuzz targets}
seconds=${2:-60}
jobs=${FUZZ_JOBS:-$(nproc)}
root=$(cd "$(dirname "$0")/.." && pwd)
shared=${OVIX_SHARED_DIR:-"$root/../shared"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shopt -s nullglob

# Runs one target; its output goes to $work/NAME.log, its status to $work/NAME.status.
fuzz_one() {
  local target=$1 name short corpus extra=() dirs=() folder status
  name=$(basename "$target")
  short=${name#fuzz_}
  corpus="$work/$name.corpus"
  mkdir -p "$corpus"
  dirs=("$corpus")
  [ -d "$root/fuzz/seeds/$short" ] && dirs+=("$root/fuzz/seeds/$short")
  if [ -f "$root/fuzz/$short.shared" ]; then
    while read -r folder; do
      [ -n "$folder" ] && [ -d "$shared/$folder" ] && dirs+=("$shared/$folder")
    done < "$root/fuzz/$short.shared"
  fi
  [ -f "$root/fuzz/$short.options" ] && read -r -a extra < "$root/fuzz/$short.options"
  set +e
  "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 -timeout=10 \
    ${extra[@]+"${extra[@]}"} "${dirs[@]}" >"$work/$name.log" 2>&1
  status=$?
  set -e
  echo "$status" >"$work/$name.status"
  rm -rf "$corpus"
}

targets=()
for target in "$bin"/fuzz_*; do
  [ -x "$target" ] && targets+=("$target")
done
echo "fuzzing ${#targets[@]} targets for ${seconds}s each, $jobs at a time"
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_one "$target" &
  running=$((running + 1))
done
wait || true

failed=0
for target in "${targets[@]}"; do
  name=$(basename "$target")
  status=$(cat "$work/$name.status" 2>/dev/null || echo 1)
  if [ "$status" -eq 0 ]; then
    echo "$name: $(tail -n 1 "$work/$name.log")"
  else
    echo "$name failed (status $status):" >&2
    cat "$work/$name.log" >&2
    failed=$status
  fi
done
exit "$failed"
