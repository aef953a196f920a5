#!/usr/bin/env bash
# Times document inspection of the corpus's large documents with our inspector
# (tools/quirelet-inspect) against `pdfinfo` + `pdffonts` on the same file, best of a few runs
# per file, and prints the ratio ours/poppler.
#
#   bench/inspection_bench.sh BUILD_DIR [CORPUS_DIR] [RUNS]
# BUILD_DIR should be an optimised build (-DCMAKE_BUILD_TYPE=Release) with quirelet-inspect built.
set -euo pipefail

build=${1:?usage: inspection_bench.sh BUILD_DIR [CORPUS_DIR] [RUNS]}
corpus=${2:-$(dirname "$0")/../../shared/corpus}
runs=${3:-3}
tool="$build/tools/quirelet-inspect"
[[ -x $tool ]] || { echo "no $tool; build the quirelet-inspect target first" >&2; exit 1; }
for oracle in pdfinfo pdffonts; do
  command -v "$oracle" >/dev/null || { echo "$oracle is not installed (poppler-utils)" >&2; exit 1; }
done

# Seconds of the fastest of $runs runs of the command.
best_of() {
  local best=""
  for ((i = 0; i < runs; i++)); do
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
    end=$(date +%s.%N)
    best=$(awk -v a="$start" -v b="$end" -v best="$best" 'BEGIN { t = b - a; if (best == "" || t < best) best = t; printf "%.4f", best }')
  done
  echo "$best"
}

# poppler needs two programs for what one inspection gathers.
poppler() { pdfinfo "$1" && pdffonts "$1"; }

# The corpus keeps its long documents for benchmarks in large/.
mapfile -t files < <(find "$corpus/large" -name '*.pdf' -printf '%s %p\n' | sort -rn | cut -d' ' -f2-)
printf '%-55s %10s %10s %8s\n' file ours_s poppler_s ratio
total_ours=0
total_theirs=0
for file in "${files[@]}"; do
  ours=$(best_of "$tool" "$file")
  theirs=$(best_of poppler "$file")
  printf '%-55s %10s %10s %8.2f\n' "$(basename "$file")" "$ours" "$theirs" "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { print a / b }')"
  total_ours=$(awk -v a="$total_ours" -v b="$ours" 'BEGIN { print a + b }')
  total_theirs=$(awk -v a="$total_theirs" -v b="$theirs" 'BEGIN { print a + b }')
done
printf '%-55s %10.4f %10.4f %8.2f\n' total "$total_ours" "$total_theirs" "$(awk -v a="$total_ours" -v b="$total_theirs" 'BEGIN { print a / b }')"
