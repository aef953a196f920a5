#!/usr/bin/env bash
# Times our decoding of every DCT and CCITT image of a corpus file (bench_image_codecs, through
# the renderer's filter chain) against `pdfimages FILE PREFIX` on the same file, best of a few
# runs each, and prints the ratio ours/pdfimages. The files are those holding the corpus's
# largest DCT and CCITT images. pdfimages also parses the file and writes PNM files, so the
# ratio is an upper bound on ours.
#
#   bench/image_codecs_bench.sh BUILD_DIR [CORPUS_DIR] [RUNS]
# BUILD_DIR should be an optimised build (-DCMAKE_BUILD_TYPE=Release -DQUIRELET_BENCH=ON).
set -euo pipefail

build=${1:?usage: image_codecs_bench.sh BUILD_DIR [CORPUS_DIR] [RUNS]}
corpus=$(realpath "${2:-$(dirname "$0")/../../shared/corpus}")
runs=${3:-3}
bench="$build/bench/bench_image_codecs"
[[ -x $bench ]] || { echo "no $bench; build with -DQUIRELET_BENCH=ON first" >&2; exit 1; }
command -v pdfimages >/dev/null || { echo "pdfimages is not installed" >&2; exit 1; }
[[ -f $corpus/manifest.tsv ]] || { echo "no corpus at $corpus" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Seconds of the fastest of $runs runs of the command.
best_of() {
  local best=""
  for ((i = 0; i < runs; i++)); do
    local start end
    rm -rf "$scratch/out" && mkdir "$scratch/out"
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
    end=$(date +%s.%N)
    best=$(awk -v a="$start" -v b="$end" -v best="$best" 'BEGIN { t = b - a; if (best == "" || t < best) best = t; printf "%.4f", best }')
  done
  echo "$best"
}

# The corpus files of the largest DCT and CCITT images, as the benchmark finds them (its label,
# the eighth CSV column).
mapfile -t files < <(QUIRELET_CORPUS="$corpus" "$bench" --benchmark_filter='largest_of/(DCT|CCITT)' \
  --benchmark_min_time=0.01 --benchmark_format=csv 2>/dev/null | awk -F, 'NR > 1 { gsub(/"/, "", $8); print $8 }' | sort -u)

printf '%-55s %10s %12s %8s\n' file ours_s pdfimages_s ratio
for relative in "${files[@]}"; do
  file="$corpus/$relative"
  [[ -f $file ]] || continue
  # Mean seconds per decode of all the file's DCT and CCITT images, from the benchmark's CSV.
  ours=$(QUIRELET_CORPUS="$corpus" QUIRELET_IMAGE_BENCH_FILE="$file" "$bench" --benchmark_filter='^file_images$' \
    --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
    awk -F, '$1 ~ /_mean"?$/ { printf "%.4f", $3 / 1000 }')
  theirs=$(best_of pdfimages "$file" "$scratch/out/img")
  printf '%-55s %10s %12s %8.2f\n' "$relative" "$ours" "$theirs" "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { print a / b }')"
done
