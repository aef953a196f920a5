#!/usr/bin/env bash
# Making files smaller, like against like: the lossy work (images downsampled and recompressed)
# of `doc_reduce` (the optimizer's default settings) against Ghostscript's `-dPDFSETTINGS=/ebook`,
# and the lossless work of `doc_optimize` with every image kept as it is (no downsampling, the
# compression retained, nothing discarded) against `qpdf --object-streams=generate
# --recompress-flate --compression-level=9`; a lossy size is never set against a lossless one.
# On the corpus files of the large and images themes; every side runs on one thread. Prints each
# tool's total output size, wall seconds and processor seconds (user + system, from the child's
# resource usage as GNU time reads it), and our ratios to the peer doing the same work. A file any
# tool fails on is left out of every total. Our copies are also put through `qpdf --check` and
# their page counts compared, outside the timings: a size won by a broken copy is no size at all.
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

size_of() { stat -c %s "$1"; }
# Runs a command, output discarded; adds its wall and processor seconds to the variables named.
timed() {
  local wall_var=$1 cpu_var=$2
  shift 2
  /usr/bin/time -f '%e %U %S' -o "$scratch/time" "$@" >/dev/null 2>&1 || true
  read -r wall user sys < <(tail -n 1 "$scratch/time")
  printf -v "$wall_var" '%s' "$(echo "${!wall_var} + $wall" | bc)"
  printf -v "$cpu_var" '%s' "$(echo "${!cpu_var} + $user + $sys" | bc)"
}
lossless='{"downsample": false, "compression": "retain"}'


broken=0 pages_lost=0
in_total=0 ours_total=0 lossless_total=0 qpdf_total=0 gs_total=0 counted=0
ours_s=0 ours_c=0 lossless_s=0 lossless_c=0 qpdf_s=0 qpdf_c=0 gs_s=0 gs_c=0
for rel in "${files[@]}"; do
  src=$corpus/$rel
  [ -f "$src" ] || continue
  cp "$src" "$scratch/in.pdf"
  chmod u+w "$scratch/in.pdf"
  rm -f "$scratch"/out-*.pdf
  printf '[{"tool": "doc_open", "args": {"path": "in.pdf"}}, {"tool": "doc_reduce", "args": {"doc": 1, "path": "out-ours.pdf"}}]' \
    >"$scratch/steps.json"
  printf '[{"tool": "doc_open", "args": {"path": "in.pdf"}}, {"tool": "doc_optimize", "args": {"doc": 1, "path": "out-lossless.pdf", "color": %s, "gray": %s, "discard_thumbnails": false, "discard_alternate_images": false, "remove_invalid_links": false, "remove_unreferenced_dests": false}}]' \
    "$lossless" "$lossless" >"$scratch/lossless.json"
  f_ours_s=0 f_ours_c=0 f_lossless_s=0 f_lossless_c=0 f_qpdf_s=0 f_qpdf_c=0 f_gs_s=0 f_gs_c=0
  timed f_ours_s f_ours_c "$ours" run --script "$scratch/steps.json" --root "$scratch"
  timed f_lossless_s f_lossless_c "$ours" run --script "$scratch/lossless.json" --root "$scratch"
  timed f_qpdf_s f_qpdf_c qpdf --object-streams=generate --recompress-flate --compression-level=9 "$scratch/in.pdf" \
    "$scratch/out-qpdf.pdf"
  if [ "$have_gs" = 1 ]; then
    timed f_gs_s f_gs_c gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -dPDFSETTINGS=/ebook \
      -sOutputFile="$scratch/out-gs.pdf" "$scratch/in.pdf"
  fi
  if [ ! -s "$scratch/out-ours.pdf" ] || [ ! -s "$scratch/out-lossless.pdf" ] || [ ! -s "$scratch/out-qpdf.pdf" ] ||
    { [ "$have_gs" = 1 ] && [ ! -s "$scratch/out-gs.pdf" ]; }; then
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
  lossless_total=$((lossless_total + $(size_of "$scratch/out-lossless.pdf")))
  qpdf_total=$((qpdf_total + $(size_of "$scratch/out-qpdf.pdf")))
  [ "$have_gs" = 1 ] && gs_total=$((gs_total + $(size_of "$scratch/out-gs.pdf")))
  for v in ours_s ours_c lossless_s lossless_c qpdf_s qpdf_c gs_s gs_c; do
    f=f_$v
    printf -v "$v" '%s' "$(echo "${!v} + ${!f}" | bc)"
  done
  counted=$((counted + 1))
done

echo "optimize_bench: $counted files, $in_total bytes in; our lossy copies: $broken fail qpdf --check where the original passes, $pages_lost lost pages"
echo "  (one thread each side; lossy and lossless work are compared only with their own kind)"
printf '  %-32s %12s bytes %9.2f s wall %9.2f s processor\n' \
  "Vellumor doc_reduce, lossy" "$ours_total" "$ours_s" "$ours_c" \
  "Vellumor doc_optimize, lossless" "$lossless_total" "$lossless_s" "$lossless_c" \
  "qpdf, lossless" "$qpdf_total" "$qpdf_s" "$qpdf_c"
[ "$have_gs" = 1 ] && printf '  %-32s %12s bytes %9.2f s wall %9.2f s processor\n' "gs /ebook, lossy" "$gs_total" "$gs_s" "$gs_c"
ratio() { if [ "$(echo "$2 > 0" | bc)" = 1 ]; then echo "scale=3; $1 / $2" | bc; else echo "-"; fi; }
echo "  lossless against qpdf: size $(ratio "$lossless_total" "$qpdf_total"), wall $(ratio "$lossless_s" "$qpdf_s"), processor $(ratio "$lossless_c" "$qpdf_c")"
if [ "$have_gs" = 1 ] && [ "$gs_total" -gt 0 ]; then
  echo "  lossy against gs /ebook: size $(ratio "$ours_total" "$gs_total"), wall $(ratio "$ours_s" "$gs_s"), processor $(ratio "$ours_c" "$gs_c")"
fi
