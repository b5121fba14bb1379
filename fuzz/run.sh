#!/usr/bin/env bash
# Runs one fuzz target: fuzz/run.sh TARGET [SECONDS] [extra libFuzzer flags...]
#
# TARGET is a harness name without the fuzz_ prefix (daf_catalog,
# spk_chebyshev_payload, ...). The working corpus grows in
# build/fuzz/corpus/TARGET, starting from the generated seeds
# (build/fuzz/seeds/TARGET, written by fuzz/make_corpus.py); crashes, hangs and
# oversized allocations land in build/fuzz/findings/TARGET/, the log in
# build/fuzz/logs/TARGET.log.
#
# Allocations must stay proportional to the input: the harnesses abort on any
# single allocation above 16 x input + 64 KiB, and libFuzzer's own limits
# (-malloc_limit_mb, -rss_limit_mb) back that up.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="$ROOT/build/fuzz"
target="${1:?usage: fuzz/run.sh TARGET [SECONDS] [libFuzzer flags...]}"
seconds="${2:-600}"
shift $(( $# >= 2 ? 2 : 1 ))

binary="$OUT/bin/fuzz_$target"
[ -x "$binary" ] || "$ROOT/fuzz/build.sh"
[ -x "$binary" ] || { echo "error: no harness fuzz_$target" >&2; exit 1; }
if [ ! -d "$OUT/seeds/$target" ]; then
    "$ROOT/.venv/bin/python" "$ROOT/fuzz/make_corpus.py"
fi

case "$target" in
    nutation_series) max_len=131072 ;;
    naif_leap_seconds) max_len=16384 ;;
    *) max_len=65536 ;;
esac

dict=()
[ -f "$ROOT/fuzz/$target.dict" ] && dict=(-dict="$ROOT/fuzz/$target.dict")

mkdir -p "$OUT/corpus/$target" "$OUT/findings/$target" "$OUT/logs"
log="$OUT/logs/$target.log"
echo "fuzzing $target for $seconds s (log: $log)"
set +e
"$binary" "$OUT/corpus/$target" "$OUT/seeds/$target" \
    -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
    -rss_limit_mb=2048 -malloc_limit_mb=64 \
    -artifact_prefix="$OUT/findings/$target/" -print_final_stats=1 "${dict[@]}" "$@" >"$log" 2>&1
status=$?
set -e
grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)' "$log" || true
grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log" || true
ls "$OUT/findings/$target"
exit "$status"
