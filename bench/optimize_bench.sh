#!/usr/bin/env bash
# Making files smaller: `doc_reduce` (the optimizer's default settings) against
# `qpdf --object-streams=generate --recompress-flate --compression-level=9` and Ghostscript's
# `-dPDFSETTINGS=/ebook`, on the corpus files of the large and images themes. Prints each tool's
# total output size and wall seconds, and our ratios to each peer. A file any tool fails on is
# left out of every total. Our copies are also put through `qpdf --check` and their page counts
# compared, outside the timings: a size won by a broken copy is no size at all.
#   bench/optimize_bench.sh BUILD_DIR [CORPUS_DIR]
set -euo pipefail
build=${1:?usage: optimize_bench.sh BUILD_DIR [CORPUS_DIR]}
corpus=${2:-$(dirname "$0")/../../shared/corpus}
ours=$(realpath "$build/apps/quirelet-cli/Vellumor-cli" 2>/dev/null || true)
[ -x "$ours" ] || { echo "optimize_bench: Vellumor-cli is not built in $build" >&2; exit 0; }
[ -f "$corpus/manifest.tsv" ] || { echo "optimize_bench: no corpus at $corpus" >&2; exit 0; }
have_gs=1
command -v gs >/dev/null || have_gs=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# PDF files whose themes column names large or images.
mapfile -t files < <(awk -F'\t' 'NR > 1 && $1 ~ /\.pdf$/ && $6 ~ /(^|,)(large|images)(,|$)/ { print $1 }' "$corpus/manifest.tsv" | sort)

now() { date +%s.%N; }
size_of() { stat -c %s "$1"; }

broken=0 pages_lost=0
in_total=0 ours_total=0 qpdf_total=0 gs_total=0 ours_s=0 qpdf_s=0 gs_s=0 counted=0
for rel in "${files[@]}"; do
  src=$corpus/$rel
  [ -f "$src" ] || continue
  cp "$src" "$scratch/in.pdf"
  chmod u+w "$scratch/in.pdf"
  rm -f "$scratch"/out-*.pdf
  printf '[{"tool": "doc_open", "args": {"path": "in.pdf"}}, {"tool": "doc_reduce", "args": {"doc": 1, "path": "out-ours.pdf"}}]' \
    >"$scratch/steps.json"
  t0=$(now)
  "$ours" run --script "$scratch/steps.json" --root "$scratch" >/dev/null 2>&1 || true
  t1=$(now)
  qpdf --object-streams=generate --recompress-flate --compression-level=9 "$scratch/in.pdf" "$scratch/out-qpdf.pdf" \
    >/dev/null 2>&1 || true
  t2=$(now)
  if [ "$have_gs" = 1 ]; then
    gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -dPDFSETTINGS=/ebook -sOutputFile="$scratch/out-gs.pdf" \
      "$scratch/in.pdf" >/dev/null 2>&1 || true
  fi
  t3=$(now)
  if [ ! -s "$scratch/out-ours.pdf" ] || [ ! -s "$scratch/out-qpdf.pdf" ] || { [ "$have_gs" = 1 ] && [ ! -s "$scratch/out-gs.pdf" ]; }; then
    echo "skipped $rel (a tool wrote nothing)"
    continue
  fi
  # Damaged streams are kept as they are, so only an original that checks clean must give a clean copy.
  if qpdf --check "$scratch/in.pdf" >/dev/null 2>&1 && ! qpdf --check "$scratch/out-ours.pdf" >/dev/null 2>&1; then
    echo "qpdf --check passes on $rel but fails on our copy"
    broken=$((broken + 1))
  fi
  if [ "$(qpdf --show-npages "$scratch/in.pdf" 2>/dev/null)" != "$(qpdf --show-npages "$scratch/out-ours.pdf" 2>/dev/null)" ]; then
    echo "page count differs in our copy of $rel"
    pages_lost=$((pages_lost + 1))
  fi
  in_total=$((in_total + $(size_of "$scratch/in.pdf")))
  ours_total=$((ours_total + $(size_of "$scratch/out-ours.pdf")))
  qpdf_total=$((qpdf_total + $(size_of "$scratch/out-qpdf.pdf")))
  [ "$have_gs" = 1 ] && gs_total=$((gs_total + $(size_of "$scratch/out-gs.pdf")))
  ours_s=$(echo "$ours_s + $t1 - $t0" | bc)
  qpdf_s=$(echo "$qpdf_s + $t2 - $t1" | bc)
  gs_s=$(echo "$gs_s + $t3 - $t2" | bc)
  counted=$((counted + 1))
done

echo "optimize_bench: $counted files, $in_total bytes in; our copies: $broken fail qpdf --check where the original passes, $pages_lost lost pages"
printf '  %-12s %12s bytes %9.2f s\n' "Vellumor" "$ours_total" "$ours_s" "qpdf" "$qpdf_total" "$qpdf_s"
[ "$have_gs" = 1 ] && printf '  %-12s %12s bytes %9.2f s\n' "gs /ebook" "$gs_total" "$gs_s"
ratio() { echo "scale=3; $1 / $2" | bc; }
echo "  size ratio to qpdf $(ratio "$ours_total" "$qpdf_total"), wall ratio to qpdf $(ratio "$ours_s" "$qpdf_s")"
if [ "$have_gs" = 1 ] && [ "$gs_total" -gt 0 ]; then
  echo "  size ratio to gs $(ratio "$ours_total" "$gs_total"), wall ratio to gs $(ratio "$ours_s" "$gs_s")"
fi
