#!/usr/bin/env bash
# Times decoding the corpus's JBIG2 streams with our decoder (bench_jbig2) against jbig2dec on
# the same streams in one run, and prints the ratio ours/jbig2dec.
#
#   bench/jbig2_bench.sh BUILD_DIR [CORPUS_DIR] [RUNS]
# BUILD_DIR should be an optimised build (-DCMAKE_BUILD_TYPE=Release -DQUIRELET_BENCH=ON) with
# bench_jbig2 built. jbig2dec runs once per stream as its own process; the time of a run on a
# stream with no region (process start and page set-up only) is taken off each of its runs.
set -euo pipefail

build=${1:?usage: jbig2_bench.sh BUILD_DIR [CORPUS_DIR] [RUNS]}
corpus=${2:-$(dirname "$0")/../../shared/corpus}
runs=${3:-3}
bench="$build/bench/bench_jbig2"
[[ -x $bench ]] || { echo "no $bench; build the bench_jbig2 target first" >&2; exit 1; }
command -v jbig2dec >/dev/null || { echo "jbig2dec is not installed" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
QUIRELET_CORPUS="$corpus" "$bench" --dump "$scratch/streams"
mapfile -t streams < <(find "$scratch/streams" -name '*.jb2' | sort)

# Ours: milliseconds per pass over all streams, from Google Benchmark.
ours_ms=$(QUIRELET_CORPUS="$corpus" "$bench" --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
  --benchmark_format=csv 2>/dev/null | awk -F, '/_min"?,|_mean"?,/ && !done { print $4; done = 1 }')
if [[ -z $ours_ms ]]; then
  ours_ms=$(QUIRELET_CORPUS="$corpus" "$bench" --benchmark_format=csv 2>/dev/null | awk -F, '/BM_DecodeCorpus/ { print $4 }')
fi

run_jbig2dec() {  # one stream, with its globals when there are some
  local stream=$1 globals=${1%.jb2}.glob
  if [[ -f $globals ]]; then
    jbig2dec -q -e -t pbm -o "$scratch/out.pbm" "$globals" "$stream" >/dev/null 2>&1 || true
  else
    jbig2dec -q -e -t pbm -o "$scratch/out.pbm" "$stream" >/dev/null 2>&1 || true
  fi
}

# Seconds of the fastest of $runs passes of jbig2dec over all streams.
best=""
for ((i = 0; i < runs; i++)); do
  start=$(date +%s.%N)
  for s in "${streams[@]}"; do run_jbig2dec "$s"; done
  end=$(date +%s.%N)
  best=$(awk -v a="$start" -v b="$end" -v best="$best" 'BEGIN { t = b - a; if (best == "" || t < best) best = t; printf "%.4f", best }')
done

# Process start-up: a page information segment alone (a 1 × 1 page), once per stream.
printf '\0\0\0\0\x30\0\1\0\0\0\x13\0\0\0\1\0\0\0\1\0\0\0\0\0\0\0\0\0\0\0' >"$scratch/empty.jb2"
start=$(date +%s.%N)
for s in "${streams[@]}"; do run_jbig2dec "$scratch/empty.jb2"; done
end=$(date +%s.%N)
startup=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')

theirs_ms=$(awk -v t="$best" -v s="$startup" 'BEGIN { d = t - s; if (d < 0.0001) d = 0.0001; printf "%.3f", d * 1000 }')
printf '%-12s %10s %14s %8s\n' streams ours_ms jbig2dec_ms ratio
printf '%-12s %10.3f %14s %8.2f\n' "${#streams[@]}" "$ours_ms" "$theirs_ms" \
  "$(awk -v a="$ours_ms" -v b="$theirs_ms" 'BEGIN { print a / b }')"
