#!/bin/bash
# Compares the pictures of trace windows and report pages of two builds, byte for byte:
#
#     tools/compare-renders.sh BASE_REV
#
# builds render_views of BASE_REV in a temporary worktree (its program is kept in
# ${OVIX_RENDER_CACHE:-~/.cache/ovix-renders}/SHA, so a second comparison against the same
# revision builds nothing there), builds render_views of this working tree in ./build, renders
# the same inputs with both (the corpus of other makers' .sor files when it is there, and the
# project's own .sor and .tzk files under fuzz/seeds) and `cmp`s every PNG. Lists each picture
# that differs or that only one build made; exit status 0 when all are identical.
# Builds and renders run on the cores RENDER_CORES names (a taskset list; all by default), with
# RENDER_JOBS build jobs (the number of cores by default).
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 BASE_REV" >&2
    exit 2
fi

root=$(cd "$(dirname "$0")/.." && pwd)
base_sha=$(git -C "$root" rev-parse --verify "$1^{commit}")
cache=${OVIX_RENDER_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/ovix-renders}
corpus=${OVIX_CORPUS_DIR:-$root/../shared/corpus}
cores=(taskset -c "${RENDER_CORES:-0-$(($(nproc) - 1))}")
jobs=${RENDER_JOBS:-$(nproc)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

build_render_views() { # SOURCE BUILD_DIR
    cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    "${cores[@]}" cmake --build "$2" -j "$jobs" --target render_views >"$work/build.log" 2>&1 || {
        tail -n 30 "$work/build.log" >&2
        echo "$1: render_views could not be built" >&2
        exit 1
    }
}

base_program=$cache/$base_sha/render_views
if [ ! -x "$base_program" ]; then
    tree=$work/base
    git -C "$root" worktree add --detach "$tree" "$base_sha" >/dev/null 2>&1
    cleanup_tree() { git -C "$root" worktree remove --force "$tree" >/dev/null 2>&1 || true; }
    trap 'cleanup_tree; rm -rf "$work"' EXIT
    build_render_views "$tree" "$tree/build"
    mkdir -p "$cache/$base_sha"
    cp "$tree/build/bin/render_views" "$base_program.part" 2>/dev/null ||
        cp "$tree/build/render_views" "$base_program.part"
    mv "$base_program.part" "$base_program"
    cleanup_tree
fi

build_render_views "$root" "$root/build"
current_program=$root/build/bin/render_views
[ -x "$current_program" ] || current_program=$root/build/render_views

inputs=()
for f in "$corpus"/sor/example*.sor "$root"/fuzz/seeds/sorreader/*.sor "$root"/fuzz/seeds/tzkreader/*.tzk; do
    [ -f "$f" ] && inputs+=("$f")
done
if [ -z "$(ls "$corpus"/sor/example*.sor 2>/dev/null)" ]; then
    echo "$corpus: no corpus; only the project's own files are compared" >&2
fi

render() { # PROGRAM OUTDIR
    QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 "${cores[@]}" "$1" "$2" "${inputs[@]}" \
        2>"$2.log" || {
        cat "$2.log" >&2
        echo "$1: the pictures could not all be made" >&2
        exit 1
    }
}
render "$base_program" "$work/base-renders"
render "$current_program" "$work/current-renders"

differ=0
count=0
while IFS= read -r name; do
    count=$((count + 1))
    if [ ! -f "$work/base-renders/$name" ]; then
        echo "only in the current build: $name"
        differ=$((differ + 1))
    elif [ ! -f "$work/current-renders/$name" ]; then
        echo "only in $1: $name"
        differ=$((differ + 1))
    elif ! cmp -s "$work/base-renders/$name" "$work/current-renders/$name"; then
        echo "differs: $name"
        differ=$((differ + 1))
    fi
done < <( (cd "$work/base-renders" && ls; cd "$work/current-renders" && ls) | sort -u)

if [ -n "${OVIX_RENDERS_KEEP:-}" ]; then
    mkdir -p "$OVIX_RENDERS_KEEP"
    cp -r "$work/base-renders" "$work/current-renders" "$OVIX_RENDERS_KEEP"/
fi
if [ "$differ" -ne 0 ]; then
    echo "$differ of $count pictures differ from $1" >&2
    exit 1
fi
echo "all $count pictures are identical to $1"
