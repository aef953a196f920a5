#!/usr/bin/env bash
# The work of the page text layout per glyph, counted in instructions under valgrind's callgrind
# (valgrind must be installed): one layout of each synthetic page of bench_text_layout at 1k,
# 10k, 100k and 1M glyphs, only the layout's own call counted. Unlike its time, the count does
# not move with other load on the machine nor with how much of a page the caches hold, so it
# shows whether the layout's work grows faster than its pages: the figure to compare is the
# count per glyph at 1M ÷ at 1k. Prints a table and keeps it as JSON in
# BUILD_DIR/compare/text_layout_work-STAMP.json.
#   bench/text_layout_work_bench.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: text_layout_work_bench.sh BUILD_DIR}
once=$build/bench/text_layout_once
[ -x "$once" ] || { echo "text_layout_work: $once is not built" >&2; exit 0; }
command -v valgrind >/dev/null || { echo "text_layout_work: valgrind is not installed" >&2; exit 0; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
shapes=(scattered_dots dots_on_one_page dense_columns long_line rotated_runs)
sizes=(1000 10000 100000 1000000)

count_one() {  # count_one SHAPE SIZE: writes the instructions of the layout's call to a file
  local shape=$1 size=$2 entry='quirelet::render::layout_text_lines*'
  # The rotated page goes through the page assembly, which lays out each direction.
  [ "$shape" = rotated_runs ] && entry='quirelet::render::assemble_page_text*'
  valgrind --tool=callgrind --toggle-collect="$entry" --callgrind-out-file="$scratch/$shape.$size.out" \
    "$once" "$shape" "$size" >"$scratch/$shape.$size.glyphs" 2>/dev/null
  awk '/^totals:/ { print $2 }' "$scratch/$shape.$size.out" >"$scratch/$shape.$size.count"
}
export -f count_one
export once scratch
for shape in "${shapes[@]}"; do for size in "${sizes[@]}"; do echo "$shape $size"; done; done |
  xargs -P "$(nproc)" -n 2 bash -c 'count_one "$0" "$1"'

stamp=$(date +%Y%m%dT%H%M%S)
mkdir -p "$build/compare"
json=$build/compare/text_layout_work-$stamp.json
python3 - "$scratch" "$json" "${shapes[@]}" -- "${sizes[@]}" <<'PY'
import json, pathlib, sys
scratch, out = pathlib.Path(sys.argv[1]), sys.argv[2]
split = sys.argv.index("--")
shapes, sizes = sys.argv[3:split], [int(s) for s in sys.argv[split + 1:]]
rows = []
print(f"{'page':18}" + "".join(f"{size:>12,}" for size in sizes) + f"{'1M / 1k':>10}   (instructions per glyph)")
for shape in shapes:
    per_glyph = {}
    for size in sizes:
        glyphs = int((scratch / f"{shape}.{size}.glyphs").read_text())
        per_glyph[size] = int((scratch / f"{shape}.{size}.count").read_text()) / glyphs
    ratio = per_glyph[sizes[-1]] / per_glyph[sizes[0]]
    print(f"{shape:18}" + "".join(f"{per_glyph[size]:12.0f}" for size in sizes) + f"{ratio:10.2f}")
    rows.append({"page": shape, "instructions_per_glyph": {str(s): v for s, v in per_glyph.items()}, "ratio": ratio})
pathlib.Path(out).write_text(json.dumps(rows, indent=2) + "\n")
print(f"kept in {out}")
PY
