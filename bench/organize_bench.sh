#!/usr/bin/env bash
# Combine, extract and split of the largest corpus files: our page-organisation library
# (tools/quirelet-organize) and the product's own commands (`Vellumor-cli combine`, `extract`,
# `split`) against `qpdf --pages` / `qpdf --split-pages` and `mutool merge`. Every side runs on
# one thread. Per task: wall time, processor time (user + system, from the child's resource
# usage as GNU time reads it) and peak memory, each the median of RUNS runs taken in turns with
# the peer's (ours, peer, peer, ours, ...), with our ratios to each peer. The last rows compare
# the size of a file combined with itself after our resource merging with qpdf's
# `--empty --pages a.pdf a.pdf`.
#   bench/organize_bench.sh BUILD_DIR [CORPUS_DIR] [RUNS]
set -euo pipefail
build=${1:?usage: organize_bench.sh BUILD_DIR [CORPUS_DIR] [RUNS]}
corpus=${2:-$(dirname "$0")/../../shared/corpus}
runs=${3:-3}
ours=$build/tools/quirelet-organize
cli=$build/apps/quirelet-cli/Vellumor-cli
[ -x "$ours" ] || { echo "organize_bench: $ours is not built" >&2; exit 0; }
[ -x "$cli" ] || { echo "organize_bench: $cli is not built" >&2; exit 0; }
[ -d "$corpus/large" ] || { echo "organize_bench: no corpus at $corpus" >&2; exit 0; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mapfile -t files < <(ls -S "$corpus"/large/*.pdf | head -n 3)

# shellcheck source=bench/lib/timing.sh
source "$(dirname "$0")/lib/timing.sh"

row() {  # row TASK FILE :: ours-name ours... :: peer-name peer... (qpdf itself takes "--")
  local task=$1 file=$2
  shift 3
  local mine_name=$1 mine=()
  shift
  while [ "$1" != "::" ]; do mine+=("$1"); shift; done
  shift
  while [ $# -gt 0 ]; do
    local name=$1 peer=()
    shift
    while [ $# -gt 0 ] && [ "$1" != "::" ]; do peer+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    read -r ot oc om pt pc pm < <(pair "${mine[@]}" :: "${peer[@]}")
    awk -v task="$task" -v f="$(basename "$file")" -v o="$mine_name" -v n="$name" -v ot="$ot" -v pt="$pt" \
      -v oc="$oc" -v pc="$pc" -v om="$om" -v pm="$pm" \
      'BEGIN { printf "%-8s %-40s %-8s/%-6s ours %6.2fs cpu %6.2fs %7.1fMB  peer %6.2fs cpu %6.2fs %7.1fMB  time %.2fx  cpu %.2fx  memory %.2fx\n",
               task, f, o, n, ot, oc, om / 1024, pt, pc, pm / 1024, (pt > 0 ? ot / pt : 0), (pc > 0 ? oc / pc : 0),
               (pm > 0 ? om / pm : 0) }'
  done
}

for f in "${files[@]}"; do
  row combine "$f" :: library "$ours" combine "$scratch/c.pdf" "$f" "$f" \
    :: qpdf qpdf --empty --pages "$f" "$f" -- "$scratch/q.pdf" \
    :: mutool mutool merge -o "$scratch/m.pdf" "$f" "$f"
  row combine "$f" :: cli "$cli" combine "$f" "$f" --out "$scratch/cc.pdf" \
    :: qpdf qpdf --empty --pages "$f" "$f" -- "$scratch/q.pdf"
  row extract "$f" :: library "$ours" extract "$scratch/e.pdf" "$f" 1 50 \
    :: qpdf qpdf --empty --pages "$f" 1-50 -- "$scratch/qe.pdf" \
    :: mutool mutool merge -o "$scratch/me.pdf" "$f" 1-50
  row extract "$f" :: cli "$cli" extract "$f" --pages "$(seq -s, 1 50)" --out "$scratch/ce.pdf" \
    :: qpdf qpdf --empty --pages "$f" 1-50 -- "$scratch/qe.pdf"
  mkdir -p "$scratch/s" "$scratch/qs" "$scratch/cs"
  row split "$f" :: library "$ours" split "$scratch/s" "$f" 50 \
    :: qpdf qpdf --split-pages=50 "$f" "$scratch/qs/part.pdf"
  row split "$f" :: cli "$cli" split "$f" --every 50 --out-dir "$scratch/cs" \
    :: qpdf qpdf --split-pages=50 "$f" "$scratch/qs/part.pdf"
  # One page per part: the cost per part, not per page, is what this row shows.
  row split1 "$f" :: cli "$cli" split "$f" --every 1 --out-dir "$scratch/cs" \
    :: qpdf qpdf --split-pages=1 "$f" "$scratch/qs/part.pdf"
  rm -rf "$scratch/s" "$scratch/qs" "$scratch/cs"
  "$ours" combine "$scratch/c.pdf" "$f" "$f"
  qpdf --empty --pages "$f" "$f" -- "$scratch/q.pdf"
  awk -v f="$(basename "$f")" -v a="$(stat -c %s "$scratch/c.pdf")" -v b="$(stat -c %s "$scratch/q.pdf")" \
    'BEGIN { printf "dedupe   %-44s ours %.1fMB  qpdf %.1fMB  size %.2fx\n", f, a / 1048576, b / 1048576, a / b }'
done
