#!/usr/bin/env bash
# The whole self-test, several runs in a row beside stress-ng keeping every
# core busy, as on a user's busy machine. Prints each run's result, wall time,
# the load it ran under and the machine speed the self-test measured, then the
# median and best times.
#
# Usage: bench/selftest/selftest_under_load.sh QUILLFRAME [RUNS=5] [STRESS_WORKERS=nproc]
set -uo pipefail
app=${1:?usage: $0 QUILLFRAME [RUNS] [STRESS_WORKERS]}
runs=${2:-5}
workers=${3:-$(nproc)}
here=$(cd "$(dirname "$0")" && pwd)
check=$here/../../tests/fixtures/check-selftest.sh
command -v stress-ng >/dev/null || { echo "selftest_under_load: stress-ng is not installed" >&2; exit 1; }

stress-ng --cpu "$workers" --timeout 0 >/dev/null 2>&1 &
stress=$!
trap 'kill $stress 2>/dev/null; wait $stress 2>/dev/null' EXIT
sleep 20  # let the load average rise to the stress

echo "load: stress-ng --cpu $workers on $(nproc) processors; load average before the first run: $(cut -d' ' -f1-3 /proc/loadavg)"
times=()
failed=0
for ((i = 1; i <= runs; ++i)); do
  start=$(date +%s.%N)
  log=$(mktemp)
  # The load average sampled through the run; its mean is printed.
  ( while :; do cut -d' ' -f1 /proc/loadavg; sleep 10; done ) > "$log.load" &
  sampler=$!
  if "$check" "$app" run > "$log" 2>&1; then result="SELFTEST OK"; else result="FAILED"; failed=$((failed + 1)); fi
  kill $sampler 2>/dev/null; wait $sampler 2>/dev/null
  secs=$(awk -v a="$(date +%s.%N)" -v b="$start" 'BEGIN {print a - b}')
  times+=("$secs")
  load=$(awk '{s += $1; n++} END {if (n) printf "%.1f", s / n}' "$log.load")
  speed=$(grep -m1 '^machine speed: ' "$log" | sed 's/^machine speed: //')
  printf 'run %d: %s in %.0f s, mean load %s, machine speed %s\n' "$i" "$result" "$secs" "$load" "${speed:-?}"
  [[ $result == FAILED ]] && grep -E 'FAIL|check-selftest:' "$log" | head -n 5 | sed 's/^/    /'
  rm -f "$log" "$log.load"
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
best=$(head -n 1 <<< "$sorted")
median=$(sed -n "$(( (runs + 1) / 2 ))p" <<< "$sorted")
printf 'wall time: median %.0f s, best %.0f s; %d of %d runs passed\n' "$median" "$best" $((runs - failed)) "$runs"
exit $((failed > 0))
