#!/usr/bin/env bash
# Times `Vellumor-cli run doc_info` and `run text_extract` on the largest corpus files against
# pdfinfo and pdftotext on the same files in one run, and prints each ratio ours/theirs, of wall
# time and of processor time (user + system of the child, as GNU time reads its resource usage).
# Every side reads on one thread, save that text_extract may use a few workers on long
# documents: its processor-time ratio is the fair one.
#
#   bench/tool_run_bench.sh BUILD_DIR|CLI [CORPUS_DIR] [FILES] [RUNS]
# The program should come from an optimised build (`./dev bench` passes build/bench). Each
# command runs RUNS times per file as its own process, taking turns with its peer; the median
# run counts.
set -euo pipefail

cli=${1:?usage: tool_run_bench.sh BUILD_DIR|CLI [CORPUS_DIR] [FILES] [RUNS]}
[ -d "$cli" ] && cli=$cli/apps/quirelet-cli/Vellumor-cli
[ -x "$cli" ] || { echo "tool_run_bench: $cli is not built" >&2; exit 0; }
corpus=${2:-$(dirname "$0")/../../shared/corpus}
count=${3:-5}
runs=${4:-3}
command -v pdfinfo >/dev/null && command -v pdftotext >/dev/null || { echo "poppler-utils is not installed" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=bench/lib/timing.sh
source "$(dirname "$0")/lib/timing.sh"

printf '%-40s %8s %8s %6s %6s   %8s %8s %6s %6s\n' file doc_info pdfinfo wall cpu text pdftotext wall cpu
find "$corpus" -name '*.pdf' -not -path '*/encrypted/*' -printf '%s %p\n' | sort -rn | head -n "$count" |
  while read -r _ file; do
    folder=$(dirname "$file")
    name=$(basename "$file")
    # doc_info needs an open document: a two-step script opens it first.
    printf '[{"tool":"doc_open","args":{"path":"%s"}},{"tool":"doc_info","args":{"doc":1}}]' "$name" >"$scratch/info.json"
    printf '[{"tool":"doc_open","args":{"path":"%s"}},{"tool":"text_extract","args":{"doc":1}}]' "$name" >"$scratch/text.json"
    read -r oi_wall oi_cpu _ ti_wall ti_cpu _ < <(pair "$cli" run --root "$folder" --script "$scratch/info.json" :: pdfinfo "$file")
    read -r ot_wall ot_cpu _ tt_wall tt_cpu _ < <(pair "$cli" run --root "$folder" --script "$scratch/text.json" :: pdftotext "$file" -)
    printf '%-40s %8.3f %8.3f %6s %6s   %8.3f %8.3f %6s %6s\n' "${name:0:40}" "$oi_wall" "$ti_wall" \
      "$(ratio "$oi_wall" "$ti_wall")" "$(ratio "$oi_cpu" "$ti_cpu")" "$ot_wall" "$tt_wall" \
      "$(ratio "$ot_wall" "$tt_wall")" "$(ratio "$ot_cpu" "$tt_cpu")"
  done
echo "(seconds are wall times, medians of $runs runs; wall and cpu are ratios ours/theirs of wall and of processor time)"
