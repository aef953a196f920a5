#!/usr/bin/env bash
# Times `Vellumor-cli run doc_info` and `run text_extract` on the largest corpus files against
# pdfinfo and pdftotext on the same files in one run, and prints each ratio ours/theirs.
#
#   bench/tool_run_bench.sh CLI [CORPUS_DIR] [FILES] [RUNS]
# CLI should come from an optimised build (build/release/apps/quirelet-cli/Vellumor-cli). Each
# command runs RUNS times per file as its own process; the fastest run counts.
set -euo pipefail

cli=${1:?usage: tool_run_bench.sh CLI [CORPUS_DIR] [FILES] [RUNS]}
corpus=${2:-$(dirname "$0")/../../shared/corpus}
count=${3:-5}
runs=${4:-3}
command -v pdfinfo >/dev/null && command -v pdftotext >/dev/null || { echo "poppler-utils is not installed" >&2; exit 1; }

fastest() {  # fastest RUNS command... -> seconds of the fastest run
  local best=""
  for ((i = 0; i < runs; i++)); do
    local start end took
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    took=$(echo "$end - $start" | bc -l)
    if [[ -z $best ]] || (($(echo "$took < $best" | bc -l))); then best=$took; fi
  done
  echo "$best"
}

printf '%-48s %9s %9s %6s %9s %9s %6s\n' file doc_info pdfinfo ratio text pdftotext ratio
find "$corpus" -name '*.pdf' -not -path '*/encrypted/*' -printf '%s %p\n' | sort -rn | head -n "$count" |
  while read -r _ file; do
    folder=$(dirname "$file")
    name=$(basename "$file")
    # doc_info needs an open document: a two-step script opens it first.
    script=$(mktemp --suffix=.json)
    printf '[{"tool":"doc_open","args":{"path":"%s"}},{"tool":"doc_info","args":{"doc":1}}]' "$name" >"$script"
    ours_info=$(fastest "$cli" run --root "$folder" --script "$script")
    printf '[{"tool":"doc_open","args":{"path":"%s"}},{"tool":"text_extract","args":{"doc":1}}]' "$name" >"$script"
    ours_text=$(fastest "$cli" run --root "$folder" --script "$script")
    rm -f "$script"
    their_info=$(fastest pdfinfo "$file")
    their_text=$(fastest pdftotext "$file" -)
    printf '%-48s %9.3f %9.3f %6.2f %9.3f %9.3f %6.2f\n' "${name:0:48}" "$ours_info" "$their_info" \
      "$(echo "$ours_info / $their_info" | bc -l)" "$ours_text" "$their_text" "$(echo "$ours_text / $their_text" | bc -l)"
  done
