#!/usr/bin/env bash
# DOCX export of the corpus text document with the most pages (Vellumor-cli run: doc_open then
# doc_export_office) against `pdftotext -layout` of the same file: wall time and peak memory,
# median of RUNS runs, and our ratio to the peer. A second row times doc_open alone, so the
# export's own share can be read off.
#   bench/export_bench.sh BUILD_DIR [CORPUS_DIR] [RUNS]
set -euo pipefail
build=${1:?usage: export_bench.sh BUILD_DIR [CORPUS_DIR] [RUNS]}
corpus=${2:-$(dirname "$0")/../../shared/corpus}
runs=${3:-3}
ours=$build/apps/quirelet-cli/Vellumor-cli
[ -x "$ours" ] || { echo "export_bench: $ours is not built" >&2; exit 0; }
[ -f "$corpus/manifest.tsv" ] || { echo "export_bench: no corpus at $corpus" >&2; exit 0; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
file=$(awk -F'\t' 'NR > 1 && $6 ~ /(^|,)text(,|$)/ { print $7 "\t" $1 }' "$corpus/manifest.tsv" | sort -rn | head -n 1 | cut -f2)
cp "$corpus/$file" "$scratch/in.pdf"
printf '[{"tool": "doc_open", "args": {"path": "in.pdf"}}]' >"$scratch/open.json"
printf '[{"tool": "doc_open", "args": {"path": "in.pdf"}}, {"tool": "doc_export_office", "args": {"doc": 1, "path": "out.docx"}}]' >"$scratch/export.json"

measure() {
  local t=() m=() line
  for _ in $(seq "$runs"); do
    /usr/bin/time -f '%e %M' -o "$scratch/time" "$@" >/dev/null 2>&1 || true
    line=$(tail -n 1 "$scratch/time")
    t+=("${line% *}") m+=("${line#* }")
  done
  printf '%s %s\n' "$(printf '%s\n' "${t[@]}" | sort -g | sed -n "$(((runs + 1) / 2))p")" \
    "$(printf '%s\n' "${m[@]}" | sort -g | sed -n "$(((runs + 1) / 2))p")"
}

read -r pt pm < <(measure pdftotext -layout "$scratch/in.pdf" "$scratch/out.txt")
for task in export open; do
  read -r ot om < <(measure "$ours" run --script "$scratch/$task.json" --root "$scratch")
  awk -v task="$task" -v f="$(basename "$file")" -v ot="$ot" -v pt="$pt" -v om="$om" -v pm="$pm" \
    'BEGIN { printf "%-7s %-40s ours %6.2fs %7.1fMB  pdftotext -layout %6.2fs %7.1fMB  time %.2fx  memory %.2fx\n",
             task, f, ot, om / 1024, pt, pm / 1024, (pt > 0 ? ot / pt : 0), (pm > 0 ? om / pm : 0) }'
done
ls -l "$scratch/out.docx" | awk '{ print "docx bytes", $5 }'
