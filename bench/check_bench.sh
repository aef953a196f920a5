#!/usr/bin/env bash
# The batch check of the whole corpus folder (`Vellumor-cli check`, one child per file, default
# time limit) against the same files put through `qpdf --check` and `pdfinfo` one after another,
# each peer with the same per-file limit. Prints wall seconds of each and our ratio to each peer
# and to both together.
# With REPORT the check's JSON report is kept there.
#   bench/check_bench.sh BUILD_DIR [CORPUS_DIR] [REPORT]
set -euo pipefail
build=${1:?usage: check_bench.sh BUILD_DIR [CORPUS_DIR] [REPORT]}
corpus=${2:-$(dirname "$0")/../../shared/corpus}
ours=$build/apps/quirelet-cli/Vellumor-cli
limit=20
[ -x "$ours" ] || { echo "check_bench: $ours is not built" >&2; exit 0; }
[ -f "$corpus/manifest.tsv" ] || { echo "check_bench: no corpus at $corpus" >&2; exit 0; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
report=${3:-$scratch/report.json}
mapfile -d '' -t files < <(find "$corpus" -type f -iname '*.pdf' -print0 | sort -z)

now() { date +%s.%N; }
seconds() { echo "$2 - $1" | bc; }

start=$(now)
"$ours" check "$corpus" --json "$report" 2>"$scratch/summary" || true
ours_s=$(seconds "$start" "$(now)")

peer() {  # peer NAME COMMAND...: the command on every file, one after another
  local name=$1
  shift
  local begin
  begin=$(now)
  for file in "${files[@]}"; do timeout -s KILL "$limit" "$@" "$file" >/dev/null 2>&1 || true; done
  seconds "$begin" "$(now)"
}
qpdf_s=$(peer qpdf qpdf --check)
pdfinfo_s=$(peer pdfinfo pdfinfo)

printf 'files: %d\n' "${#files[@]}"
printf 'summary: %s\n' "$(tail -n 1 "$scratch/summary")"
printf '%-28s %10.2f s\n' "Vellumor-cli check" "$ours_s" "qpdf --check (each file)" "$qpdf_s" \
  "pdfinfo (each file)" "$pdfinfo_s"
printf 'ratio to qpdf --check:     %.2f\n' "$(echo "$ours_s / $qpdf_s" | bc -l)"
printf 'ratio to pdfinfo:          %.2f\n' "$(echo "$ours_s / $pdfinfo_s" | bc -l)"
printf 'ratio to both together:    %.2f\n' "$(echo "$ours_s / ($qpdf_s + $pdfinfo_s)" | bc -l)"
