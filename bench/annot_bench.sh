#!/usr/bin/env bash
# Adding 1,000 highlights to a 500-page document and saving it: ours (bench_annot, in one
# process, the document already in memory) against the same edit done with qpdf's JSON round
# trip: `qpdf --json-output` describes the file, a small Python step adds the highlight objects
# (dictionary and appearance stream, as ours writes them) and appends them to the pages' /Annots,
# and `qpdf --update-from-json` writes the new file. The peer's total includes its two process
# starts and the reading of the file it describes; its qpdf-only time is printed as well.
#
#   bench/annot_bench.sh BUILD_DIR
# BUILD_DIR should be an optimised build (-DCMAKE_BUILD_TYPE=Release -DQUIRELET_BENCH=ON) with
# bench_annot built. The result of the peer is checked with `qpdf --check` and must hold 1,000
# highlights, so a faster but incomplete edit cannot pass as the baseline.
set -euo pipefail

build=${1:?usage: annot_bench.sh BUILD_DIR}
bench="$build/bench/bench_annot"
[[ -x $bench ]] || { echo "no $bench; build the bench_annot target first" >&2; exit 1; }
command -v qpdf >/dev/null || { echo "qpdf is not installed" >&2; exit 1; }
command -v python3 >/dev/null || { echo "python3 is not installed" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The same document the benchmark builds: 500 blank Letter pages under one page tree node.
python3 - "$scratch/long.pdf" <<'EOF'
import sys
pages = 500
objects = []
kids = " ".join(f"{i + 2} 0 R" for i in range(pages))
objects.append(f"<< /Type /Pages /Kids [{kids}] /Count {pages} >>")
for _ in range(pages):
    objects.append("<< /Type /Page /Parent 1 0 R /MediaBox [0 0 612 792] >>")
objects.append("<< /Type /Catalog /Pages 1 0 R >>")
out = bytearray(b"%PDF-1.7\n")
offsets = []
for number, body in enumerate(objects, start=1):
    offsets.append(len(out))
    out += f"{number} 0 obj\n{body}\nendobj\n".encode()
xref = len(out)
out += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode()
for offset in offsets:
    out += f"{offset:010d} 00000 n \n".encode()
out += f"trailer\n<< /Size {len(objects) + 1} /Root {len(objects)} 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
open(sys.argv[1], "wb").write(out)
EOF

# The edit: for highlight i on page i mod 500, a highlight dictionary and its appearance (a
# multiplied yellow quadrilateral), new objects numbered after the file's last.
cat >"$scratch/add.py" <<'EOF'
import base64, json, sys
described = json.load(open(sys.argv[1]))
header, objects = described["qpdf"]
next_number = header["maxobjectid"] + 1
page_keys = [key for key, value in objects.items()
             if isinstance(value.get("value"), dict) and value["value"].get("/Type") == "/Page"]
page_keys.sort(key=lambda key: int(key.split()[0][4:]))
changed = {}
annots = {key: [] for key in page_keys}
for i in range(1000):
    page = page_keys[i % len(page_keys)]
    y = 100 + (i % 20) * 30
    appearance = f"obj:{next_number} 0 R"
    annotation = f"obj:{next_number + 1} 0 R"
    next_number += 2
    drawing = f"/GS0 gs 1 0.9 0 rg 72 {y + 12} m 400 {y + 12} l 400 {y} l 72 {y} l h f\n"
    changed[appearance] = {"stream": {
        "dict": {"/Type": "/XObject", "/Subtype": "/Form", "/BBox": [72, y, 400, y + 12],
                 "/Resources": {"/ExtGState": {"/GS0": {"/Type": "/ExtGState", "/BM": "/Multiply"}}}},
        "data": base64.b64encode(drawing.encode()).decode()}}
    changed[annotation] = {"value": {
        "/Type": "/Annot", "/Subtype": "/Highlight", "/Rect": [72, y, 400, y + 12],
        "/Contents": "u:", "/T": "u:bench", "/M": "u:D:20251218000000Z",
        "/CreationDate": "u:D:20251218000000Z", "/NM": f"u:bench-{i}", "/P": page[4:], "/F": 4,
        "/C": [1, 0.9, 0], "/CA": 1, "/QuadPoints": [72, y + 12, 400, y + 12, 72, y, 400, y],
        "/AP": {"/N": appearance[4:]}}}
    annots[page].append(annotation[4:])
for page in page_keys:
    value = dict(objects[page]["value"])
    value["/Annots"] = annots[page]
    changed[page] = {"value": value}
json.dump({"qpdf": [header, changed]}, open(sys.argv[2], "w"))
EOF

seconds_of() {  # command... ; wall seconds of one run
  local start end
  start=$(date +%s.%N)
  "$@"
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }'
}

describe() { qpdf --json-output "$scratch/long.pdf" "$scratch/long.json"; }
edit() { python3 "$scratch/add.py" "$scratch/long.json" "$scratch/edit.json"; }
update() { qpdf --update-from-json="$scratch/edit.json" "$scratch/long.pdf" "$scratch/marked.pdf"; }

best_describe=9 best_edit=9 best_update=9
for _ in 1 2 3; do
  best_describe=$(awk -v a="$best_describe" -v b="$(seconds_of describe)" 'BEGIN { print (b < a ? b : a) }')
  best_edit=$(awk -v a="$best_edit" -v b="$(seconds_of edit)" 'BEGIN { print (b < a ? b : a) }')
  best_update=$(awk -v a="$best_update" -v b="$(seconds_of update)" 'BEGIN { print (b < a ? b : a) }')
done

qpdf --check "$scratch/marked.pdf" >/dev/null || { echo "qpdf's edited file does not pass qpdf --check" >&2; exit 1; }
highlights=$(qpdf --json-output --json-key=qpdf "$scratch/marked.pdf" - | grep -c '"/Subtype": "/Highlight"' || true)
[[ $highlights -eq 1000 ]] || { echo "qpdf's edited file holds $highlights highlights, not 1000" >&2; exit 1; }

ours_ms=$("$bench" --benchmark_filter=AddHighlightsAndSave --benchmark_format=csv 2>/dev/null |
  awk -F, '$1 == "\"AddHighlightsAndSave\"" { printf "%.3f", $3 }')
qpdf_ms=$(awk -v a="$best_describe" -v b="$best_update" 'BEGIN { printf "%.3f", (a + b) * 1000 }')
peer_ms=$(awk -v a="$best_describe" -v b="$best_edit" -v c="$best_update" 'BEGIN { printf "%.3f", (a + b + c) * 1000 }')
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
printf '%-10s %10s %18s %13s %12s %16s\n' highlights ours_ms qpdf_round_trip_ms qpdf_only_ms ratio_trip ratio_qpdf_only
printf '%-10s %10s %18s %13s %12s %16s\n' 1000 "$ours_ms" "$peer_ms" "$qpdf_ms" "$(ratio "$ours_ms" "$peer_ms")" \
  "$(ratio "$ours_ms" "$qpdf_ms")"
