#!/usr/bin/env bash
# Fails when a C++ source of the project differs from what .clang-format makes of it.
# Run tools/check-format.sh --fix to format them in place.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(find analysis app bench document fuzz instrument platform plotting printing tests tools \
  tracelib windows help -name '*.cpp' -o -name '*.h' 2>/dev/null | sort)
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
clang-format --dry-run --Werror "${files[@]}"
