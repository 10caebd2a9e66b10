#!/usr/bin/env bash
# Runs the suites that wait on time, child processes, sockets or pseudo-terminals (ctest label
# "timing") ROUNDS times on two cores while a busy loop runs on every core, as on a small,
# loaded machine. Reports each failing suite with its output and ends with status 1 if any
# failed. For developers; CI does not run it.
#
#     tools/stress-tests.sh [ROUNDS] [BUILD]        (defaults: 5 rounds, build/)
#     STRESS_TESTS='tst_devcon|tst_ethernet' tools/stress-tests.sh 20   # a regex instead of the label
#     STRESS_CORES=4,5 STRESS_BUSY='2-7' tools/stress-tests.sh         # other cores (taskset lists)
set -uo pipefail
rounds=${1:-5}
build=${2:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
[ -d "$build" ] || { echo "stress-tests: $build: not built (run make build first)" >&2; exit 2; }
cores=${STRESS_CORES:-0,1}
selection=(-L timing)
[ -n "${STRESS_TESTS:-}" ] && selection=(-R "$STRESS_TESTS")
logs=$(mktemp -d "${TMPDIR:-/tmp}/stress-tests.XXXXXX")

busy=()
stop_busy() { [ ${#busy[@]} -gt 0 ] && kill "${busy[@]}" 2>/dev/null; wait 2>/dev/null; }
trap stop_busy EXIT
busy_cores=${STRESS_BUSY:-0-$(($(nproc) - 1))}
for part in ${busy_cores//,/ }; do
  for ((cpu = ${part%-*}; cpu <= ${part#*-}; cpu++)); do
    taskset -c "$cpu" sh -c 'while :; do :; done' &
    busy+=($!)
  done
done

failed=0
for ((round = 1; round <= rounds; round++)); do
  log="$logs/round-$round.log"
  start=$(date +%s)
  (cd "$build" && QT_QPA_PLATFORM=offscreen taskset -c "$cores" bash "$root/tools/isolated.sh" \
     ctest "${selection[@]}" -j 2 --output-on-failure) >"$log" 2>&1
  status=$?
  took=$(( $(date +%s) - start ))
  if [ $status -eq 0 ]; then
    echo "round $round: passed (${took}s)"
  else
    failed=$((failed + 1))
    echo "round $round: FAILED (${took}s): $(grep -E '^[[:space:]]*[0-9]+ - ' "$log" | sed 's/^ *//' | tr '\n' ' ')"
    sed -n '/The following tests FAILED/,$p' "$log"
    # the output of each failing suite, as ctest printed it
    awk '/\*\*\*Failed|\*\*\*Timeout|\*\*\*Exception/{show=1} /^ *[0-9]+\/[0-9]+ Test/{if(!/Failed|Timeout|Exception/)show=0} show' "$log" | head -n 400
  fi
done
echo "$((rounds - failed)) of $rounds rounds passed; logs in $logs"
[ $failed -eq 0 ]
