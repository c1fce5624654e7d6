#!/usr/bin/env bash
# The results report's opening on the largest model (300 nodes, 500 members,
# ten load cases, analysed), measured as whole processes: the probe starts
# the program, runs the report command (the check of the results, the
# display-contents dialog answered, the whole document built) and ends.
# With a second build folder, the two programs run in turn on the same
# project and settings, so that their times can be paired.
# Usage: tests/bench/report_opening.sh BUILD_DIR [OTHER_BUILD_DIR] [RUNS]
set -euo pipefail
BUILD="$(cd "${1:?build folder}" && pwd)"
OTHER="${2:+$(cd "$2" && pwd)}"
RUNS="${3:-10}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME="$WORK/config" QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
ZELKOVA_BENCH_MODEL="$WORK/project" "$BUILD/tests/bench_results_record" >/dev/null 2>&1
cd "$WORK/project"
"$BUILD/tests/zelkova-probe" analyse >/dev/null 2>&1
# Milliseconds of one report opening by the probe of build $1.
one() {
  local s e out
  s=$(date +%s%N)
  out=$("$1/tests/zelkova-probe" preview:10402 2>/dev/null)
  e=$(date +%s%N)
  grep -q '^preview=loaded' <<<"$out" || { echo "the report did not open with $1" >&2; exit 1; }
  echo $(((e - s) / 1000000))
}
summary() {
  local sorted
  sorted=($(printf '%s\n' "$@" | sort -n))
  echo "min ${sorted[0]} ms, median ${sorted[$(($# / 2))]} ms, max ${sorted[$(($# - 1))]} ms"
}
a=() b=()
for ((i = 0; i < RUNS; i++)); do
  a+=($(one "$BUILD"))
  [[ -n "$OTHER" ]] && b+=($(one "$OTHER"))
done
echo "report opening, $RUNS runs, $BUILD: $(summary "${a[@]}")"
[[ -n "$OTHER" ]] && echo "report opening, $RUNS runs, $OTHER: $(summary "${b[@]}")"
exit 0
