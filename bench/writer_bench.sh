#!/usr/bin/env bash
# Times load + full save of the corpus's large documents with our writer (tools/quirelet-save)
# against `qpdf in.pdf out.pdf`, best of a few runs per file, and prints the ratio ours/qpdf.
#
#   bench/writer_bench.sh BUILD_DIR [CORPUS_DIR] [RUNS]
# BUILD_DIR should be an optimised build (-DCMAKE_BUILD_TYPE=Release) with quirelet-save built.
set -euo pipefail

build=${1:?usage: writer_bench.sh BUILD_DIR [CORPUS_DIR] [RUNS]}
corpus=${2:-$(dirname "$0")/../../shared/corpus}
runs=${3:-3}
tool="$build/tools/quirelet-save"
[[ -x $tool ]] || { echo "no $tool; build the quirelet-save target first" >&2; exit 1; }
command -v qpdf >/dev/null || { echo "qpdf is not installed" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Seconds of the fastest of $runs runs of the command.
best_of() {
  local best=""
  for ((i = 0; i < runs; i++)); do
    local start end
    start=$(date +%s.%N)
    local status=0
    "$@" >/dev/null 2>&1 || status=$?
    # qpdf exits with 3 when it wrote the file but had warnings.
    if ((status != 0 && status != 3)); then echo "failed ($status): $*" >&2; return 1; fi
    end=$(date +%s.%N)
    best=$(awk -v a="$start" -v b="$end" -v best="$best" 'BEGIN { t = b - a; if (best == "" || t < best) best = t; printf "%.4f", best }')
  done
  echo "$best"
}

# The corpus keeps its long documents for benchmarks in large/.
mapfile -t files < <(find "$corpus/large" -name '*.pdf' -printf '%s %p\n' | sort -rn | cut -d' ' -f2-)
printf '%-55s %10s %10s %8s\n' file ours_s qpdf_s ratio
total_ours=0
total_qpdf=0
for file in "${files[@]}"; do
  ours=$(best_of "$tool" "$file" "$scratch/ours.pdf")
  theirs=$(best_of qpdf "$file" "$scratch/qpdf.pdf")
  printf '%-55s %10s %10s %8.2f\n' "$(basename "$file")" "$ours" "$theirs" "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { print a / b }')"
  total_ours=$(awk -v a="$total_ours" -v b="$ours" 'BEGIN { print a + b }')
  total_qpdf=$(awk -v a="$total_qpdf" -v b="$theirs" 'BEGIN { print a + b }')
done
printf '%-55s %10.4f %10.4f %8.2f\n' total "$total_ours" "$total_qpdf" "$(awk -v a="$total_ours" -v b="$total_qpdf" 'BEGIN { print a / b }')"
