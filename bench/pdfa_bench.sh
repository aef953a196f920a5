#!/usr/bin/env bash
# Converting to PDF/A-2b: `pdfa_convert` and a full save against Ghostscript's
# `-dPDFA=2 -dPDFACompatibilityPolicy=1 -sColorConversionStrategy=RGB` on the largest files of
# the corpus's pdfa theme. Prints each tool's wall seconds per file, the totals and our ratio.
#   bench/pdfa_bench.sh BUILD_DIR [CORPUS_DIR] [COUNT]
set -euo pipefail
build=${1:?usage: pdfa_bench.sh BUILD_DIR [CORPUS_DIR] [COUNT]}
corpus=${2:-$(dirname "$0")/../../shared/corpus}
count=${3:-5}
ours=$(realpath "$build/apps/quirelet-cli/Vellumor-cli" 2>/dev/null || true)
[ -x "$ours" ] || { echo "pdfa_bench: Vellumor-cli is not built in $build" >&2; exit 0; }
[ -f "$corpus/manifest.tsv" ] || { echo "pdfa_bench: no corpus at $corpus" >&2; exit 0; }
command -v gs >/dev/null || { echo "pdfa_bench: no Ghostscript" >&2; exit 0; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

mapfile -t files < <(awk -F'\t' 'NR > 1 && $6 ~ /(^|,)pdfa(,|$)/ { print $2 "\t" $1 }' "$corpus/manifest.tsv" |
  sort -rn | head -n "$count" | cut -f2)

now() { date +%s.%N; }
ours_s=0 gs_s=0
for rel in "${files[@]}"; do
  cp "$corpus/$rel" "$scratch/in.pdf"
  chmod u+w "$scratch/in.pdf"
  printf '[{"tool": "doc_open", "args": {"path": "in.pdf"}}, {"tool": "pdfa_convert", "args": {"doc": 1}}, {"tool": "doc_save", "args": {"doc": 1, "path": "ours.pdf"}}]' \
    >"$scratch/steps.json"
  t0=$(now)
  "$ours" run --script "$scratch/steps.json" --root "$scratch" >/dev/null 2>&1 || echo "ours failed on $rel"
  t1=$(now)
  gs -q -dNOPAUSE -dBATCH -dSAFER -dPDFA=2 -dPDFACompatibilityPolicy=1 -sColorConversionStrategy=RGB \
    -sDEVICE=pdfwrite -sOutputFile="$scratch/gs.pdf" "$scratch/in.pdf" >/dev/null 2>&1 || echo "gs failed on $rel"
  t2=$(now)
  a=$(echo "$t1 - $t0" | bc -l) b=$(echo "$t2 - $t1" | bc -l)
  printf '%-60s ours %6.3fs  gs %6.3fs\n' "$rel" "$a" "$b"
  ours_s=$(echo "$ours_s + $a" | bc -l) gs_s=$(echo "$gs_s + $b" | bc -l)
done
printf 'total: ours %.3fs, Ghostscript %.3fs, ours / Ghostscript = %.3f\n' "$ours_s" "$gs_s" "$(echo "$ours_s / $gs_s" | bc -l)"
