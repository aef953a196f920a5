#!/usr/bin/env bash
# Times `Vellumor-cli run` doc_combine, doc_split and page_extract on the largest corpus files
# against qpdf doing the same work (`--pages`, `--split-pages`) in one run, and prints each
# ratio ours/theirs.
#
#   bench/page_tools_bench.sh CLI [CORPUS_DIR] [FILES] [RUNS]
# CLI should come from an optimised build (build/release/apps/quirelet-cli/Vellumor-cli). Each
# command runs RUNS times per file as its own process; the fastest run counts.
#   combine: the file joined with itself into one new file;
#   split:   one file per page (doc_split every 1, qpdf --split-pages);
#   extract: the first ten pages (or every page of a shorter file) into one new file.
set -euo pipefail

cli=${1:?usage: page_tools_bench.sh CLI [CORPUS_DIR] [FILES] [RUNS]}
corpus=${2:-$(dirname "$0")/../../shared/corpus}
count=${3:-5}
runs=${4:-3}
command -v qpdf >/dev/null || { echo "qpdf is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fastest() {  # fastest command... -> seconds of the fastest of RUNS runs
  local best=""
  for ((i = 0; i < runs; i++)); do
    rm -rf "$work/out" && mkdir -p "$work/out"
    local start end took
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    took=$(echo "$end - $start" | bc -l)
    if [[ -z $best ]] || (($(echo "$took < $best" | bc -l))); then best=$took; fi
  done
  echo "$best"
}

ratio() { echo "$1 / $2" | bc -l; }

# Times our script, after one run that must succeed: a failing tool would otherwise look fast.
ours() {
  rm -rf "$work/out" && mkdir -p "$work/out"
  "$cli" run --script "$script" >/dev/null 2>"$work/err" || { echo "$name: $(cat "$work/err")" >&2; echo nan; return; }
  fastest "$cli" run --script "$script"
}

printf '%-40s %5s %8s %8s %6s %8s %8s %6s %8s %8s %6s\n' file pages combine qpdf ratio split qpdf ratio \
  extract qpdf ratio
find "$corpus" -name '*.pdf' -not -path '*/encrypted/*' -printf '%s %p\n' | sort -rn | head -n "$count" |
  while read -r _ file; do
    name=$(basename "$file")
    pages=$(qpdf --show-npages "$file" 2>/dev/null || echo 0)
    last=$((pages < 10 ? pages : 10))
    extract_pages=$(seq -s, 1 "$last")
    script="$work/script.json"

    printf '[{"tool":"doc_combine","args":{"paths":["%s","%s"],"out":"%s/out/c.pdf"}}]' "$file" "$file" "$work" >"$script"
    ours_combine=$(ours)
    their_combine=$(fastest qpdf --empty --pages "$file" "$file" -- "$work/out/c.pdf")

    printf '[{"tool":"doc_open","args":{"path":"%s"}},{"tool":"doc_split","args":{"doc":1,"every":1,"out_dir":"%s/out"}}]' \
      "$file" "$work" >"$script"
    ours_split=$(ours)
    their_split=$(fastest qpdf --split-pages "$file" "$work/out/p-%d.pdf")

    printf '[{"tool":"doc_open","args":{"path":"%s"}},{"tool":"page_extract","args":{"doc":1,"pages":[%s],"out":"%s/out/e.pdf"}}]' \
      "$file" "$extract_pages" "$work" >"$script"
    ours_extract=$(ours)
    their_extract=$(fastest qpdf --empty --pages "$file" "1-$last" -- "$work/out/e.pdf")

    printf '%-40s %5s %8.3f %8.3f %6.2f %8.3f %8.3f %6.2f %8.3f %8.3f %6.2f\n' "${name:0:40}" "$pages" \
      "$ours_combine" "$their_combine" "$(ratio "$ours_combine" "$their_combine")" \
      "$ours_split" "$their_split" "$(ratio "$ours_split" "$their_split")" \
      "$ours_extract" "$their_extract" "$(ratio "$ours_extract" "$their_extract")"
  done
