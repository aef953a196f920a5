#!/usr/bin/env bash
# Combine, extract and split of the largest corpus files: our page-organisation library
# (tools/quirelet-organize) against `qpdf --pages` / `qpdf --split-pages` and `mutool merge`,
# wall time and peak memory per task (median of RUNS runs), with our ratios to each peer. The
# last rows compare the size of a file combined with itself after our resource merging with
# qpdf's `--empty --pages a.pdf a.pdf`.
#   bench/organize_bench.sh BUILD_DIR [CORPUS_DIR] [RUNS]
set -euo pipefail
build=${1:?usage: organize_bench.sh BUILD_DIR [CORPUS_DIR] [RUNS]}
corpus=${2:-$(dirname "$0")/../../shared/corpus}
runs=${3:-3}
ours=$build/tools/quirelet-organize
[ -x "$ours" ] || { echo "organize_bench: $ours is not built" >&2; exit 0; }
[ -d "$corpus/large" ] || { echo "organize_bench: no corpus at $corpus" >&2; exit 0; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mapfile -t files < <(ls -S "$corpus"/large/*.pdf | head -n 3)

# median wall seconds and median peak KiB of a command run $runs times
measure() {
  local t=() m=() line
  for _ in $(seq "$runs"); do
    line=$( { /usr/bin/time -f '%e %M' "$@" >/dev/null 2>/dev/null; } 2>&1 | tail -n 1)
    t+=("${line% *}") m+=("${line#* }")
  done
  printf '%s %s\n' "$(printf '%s\n' "${t[@]}" | sort -g | sed -n "$(((runs + 1) / 2))p")" \
    "$(printf '%s\n' "${m[@]}" | sort -g | sed -n "$(((runs + 1) / 2))p")"
}

row() {  # row TASK FILE -- ours... -- peer-name peer...
  local task=$1 file=$2
  shift 3
  local mine=()
  while [ "$1" != "--" ]; do mine+=("$1"); shift; done
  shift
  read -r ot om < <(measure "${mine[@]}")
  while [ $# -gt 0 ]; do
    local name=$1 peer=()
    shift
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do peer+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    read -r pt pm < <(measure "${peer[@]}")
    awk -v task="$task" -v f="$(basename "$file")" -v n="$name" -v ot="$ot" -v pt="$pt" -v om="$om" -v pm="$pm" \
      'BEGIN { printf "%-8s %-44s %-6s ours %6.2fs %7.1fMB  peer %6.2fs %7.1fMB  time %.2fx  memory %.2fx\n",
               task, f, n, ot, om / 1024, pt, pm / 1024, (pt > 0 ? ot / pt : 0), (pm > 0 ? om / pm : 0) }'
  done
}

for f in "${files[@]}"; do
  row combine "$f" -- "$ours" combine "$scratch/c.pdf" "$f" "$f" \
    -- qpdf qpdf --empty --pages "$f" "$f" -- "$scratch/q.pdf" \
    -- mutool mutool merge -o "$scratch/m.pdf" "$f" "$f"
  row extract "$f" -- "$ours" extract "$scratch/e.pdf" "$f" 1 50 \
    -- qpdf qpdf --empty --pages "$f" 1-50 -- "$scratch/qe.pdf" \
    -- mutool mutool merge -o "$scratch/me.pdf" "$f" 1-50
  mkdir -p "$scratch/s" "$scratch/qs"
  row split "$f" -- "$ours" split "$scratch/s" "$f" 50 \
    -- qpdf qpdf --split-pages=50 "$f" "$scratch/qs/part.pdf"
  rm -rf "$scratch/s" "$scratch/qs"
  "$ours" combine "$scratch/c.pdf" "$f" "$f"
  qpdf --empty --pages "$f" "$f" -- "$scratch/q.pdf"
  awk -v f="$(basename "$f")" -v a="$(stat -c %s "$scratch/c.pdf")" -v b="$(stat -c %s "$scratch/q.pdf")" \
    'BEGIN { printf "dedupe   %-44s ours %.1fMB  qpdf %.1fMB  size %.2fx\n", f, a / 1048576, b / 1048576, a / b }'
done
