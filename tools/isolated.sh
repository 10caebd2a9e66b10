#!/usr/bin/env bash
# Runs a command in namespaces of its own when the machine allows it: a network with only
# loopback (nothing a test sends leaves the machine) and a private instance of /dev/pts (the
# simulated instruments' pseudo-terminals are not visible to other programs, so that a device
# search running elsewhere on the machine cannot open and lock them). Falls back to what the
# machine allows, down to running the command as it is.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: tools/isolated.sh COMMAND [ARG...]" >&2; exit 2; }

inner='ip link set lo up || exit 1
if mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts /dev/pts 2>/dev/null; then
  mount --bind /dev/pts/ptmx /dev/ptmx 2>/dev/null || umount /dev/pts
fi
exec "$@"'

if command -v ip >/dev/null && unshare -rnm --propagation private true 2>/dev/null; then
  exec unshare -rnm --propagation private sh -c "$inner" sh "$@"
elif command -v ip >/dev/null && unshare -rn true 2>/dev/null; then
  exec unshare -rn sh -c 'ip link set lo up && exec "$@"' sh "$@"
fi
exec "$@"
