#!/usr/bin/env python3
"""Compares the page text of our extractor (quirelet-text) with pdftotext, word by word, over
the corpus's text/ and large/ folders.

    tools/text_compare.py TEXT_TOOL CORPUS_DIR [--mode raw|default|both] [--jobs N] [--timeout S]
                          [--folders text,large] [--tokens alnum|space] [--join-hyphens] [--json OUT]

A file's score is the share of pdftotext's words that our text has in the same order (matched
blocks of difflib's SequenceMatcher over the word lists, page by page). Words are either the
whitespace-separated tokens (--tokens space) or the runs of letters and digits, each CJK
character on its own (--tokens alnum, the default), which scores the text itself rather than how dot leaders and punctuation are
spaced. Bidirectional control characters, which pdftotext adds around right-to-left lines, are
removed first. pdftotext's default mode joins a word hyphenated at a line end ("parame-" and
"ters" read "parameters"); --join-hyphens does the same to our text before scoring that mode, so
that line breaks inside words are not counted against us. Prints one line per
file, the summary, and the files under 98%, worst first. With --mode both each file is scored
against both pdftotext modes (its default reading order and -raw content order).
"""
import argparse
import concurrent.futures
import difflib
import json
import re
import subprocess
import sys
from pathlib import Path

THRESHOLD = 98.0
PASSWORD_NOTE = re.compile(r'password that opens it: "([^"]*)"')


def passwords(corpus: Path):
    """The open passwords recorded in the manifest's notes, by relative path."""
    found = {}
    manifest = corpus / "manifest.tsv"
    if not manifest.exists():
        return found
    lines = manifest.read_text(encoding="utf-8", errors="replace").splitlines()
    header = lines[0].split("\t")
    for line in lines[1:]:
        fields = dict(zip(header, line.split("\t")))
        match = PASSWORD_NOTE.search(fields.get("notes", ""))
        if match:
            found[fields["path"]] = match.group(1)
    return found


def run(args, timeout):
    try:
        out = subprocess.run(args, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None
    if out.returncode != 0:
        return None
    return out.stdout.decode("utf-8", errors="replace")


BIDI_CONTROLS = re.compile("[\u200e\u200f\u202a-\u202e\u2066-\u2069]")
# CJK characters count one by one (their lines have no spaces); other letters and digits in runs.
CJK = "\u1100-\u11ff\u2e80-\u9fff\uac00-\ud7af\uf900-\ufaff\uff00-\uffef\U00020000-\U0003134f"
ALNUM = re.compile(f"[{CJK}]|[^\\W_{CJK}]+")


def pages_words(text, tokens):
    """Words of each page (pages split at form feeds)."""
    text = BIDI_CONTROLS.sub("", text)
    if tokens == "alnum":
        return [ALNUM.findall(page) for page in text.split("\f")]
    return [page.split() for page in text.split("\f")]


LINE_END_HYPHEN = re.compile(r"(?<=[^\W\d_])-\n(?=[^\W\d_])")


def join_hyphens(text):
    """A letter, a hyphen ending the line and a letter starting the next: one word, as pdftotext
    reads it in its default mode."""
    return LINE_END_HYPHEN.sub("", text)


def matched(ours, oracle):
    """(matched oracle words, oracle words) over all pages, pairing pages by position."""
    total = sum(len(p) for p in oracle)
    hits = 0
    for i, words in enumerate(oracle):
        if not words:
            continue
        mine = ours[i] if i < len(ours) else []
        matcher = difflib.SequenceMatcher(None, mine, words, autojunk=False)
        hits += sum(block.size for block in matcher.get_matching_blocks())
    return hits, total


def score_file(tool, path, password, modes, tokens, hyphens, timeout):
    ours_args = [tool] + (["--password", password] if password else []) + [str(path)]
    ours = run(ours_args, timeout)
    result = {"file": str(path), "ours_failed": ours is None}
    for mode in modes:
        oracle_args = ["pdftotext", "-enc", "UTF-8"] + (["-raw"] if mode == "raw" else [])
        if password:
            oracle_args += ["-upw", password]
        oracle = run(oracle_args + [str(path), "-"], timeout)
        if oracle is None:
            result[mode] = None
            continue
        mine = join_hyphens(ours or "") if hyphens and mode == "default" else (ours or "")
        hits, total = matched(pages_words(mine, tokens), pages_words(oracle, tokens))
        result[mode] = {"hits": hits, "total": total, "percent": 100.0 * hits / total if total else 100.0}
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("tool")
    parser.add_argument("corpus", type=Path)
    parser.add_argument("--mode", choices=["raw", "default", "both"], default="both")
    parser.add_argument("--jobs", type=int, default=8)
    parser.add_argument("--timeout", type=float, default=600)
    parser.add_argument("--folders", default="text,large")
    parser.add_argument("--tokens", choices=["alnum", "space"], default="alnum")
    parser.add_argument("--join-hyphens", action="store_true")
    parser.add_argument("--json", type=Path)
    args = parser.parse_args()

    modes = ["default", "raw"] if args.mode == "both" else [args.mode]
    secrets = passwords(args.corpus)
    files = sorted(p for folder in args.folders.split(",") for p in (args.corpus / folder).glob("*.pdf"))
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        futures = [pool.submit(score_file, args.tool, p, secrets.get(str(p.relative_to(args.corpus))), modes,
                               args.tokens, args.join_hyphens, args.timeout) for p in files]
        results = [f.result() for f in futures]

    for mode in modes:
        scored = [r for r in results if r.get(mode)]
        hits = sum(r[mode]["hits"] for r in scored)
        total = sum(r[mode]["total"] for r in scored)
        percents = sorted(r[mode]["percent"] for r in scored)
        below = sorted((r for r in scored if r[mode]["percent"] < THRESHOLD), key=lambda r: r[mode]["percent"])
        print(f"== pdftotext {mode}: {len(scored)} files scored, {len(results) - len(scored)} without oracle text")
        if total:
            print(f"   words matched overall: {100.0 * hits / total:.2f}% ({hits}/{total})")
            print(f"   median file: {percents[len(percents) // 2]:.2f}%, files >= {THRESHOLD}%: "
                  f"{len(scored) - len(below)}/{len(scored)}")
        for r in below:
            print(f"   {r[mode]['percent']:6.2f}%  {r[mode]['total']:7d} words  {r['file']}")
    failed = [r["file"] for r in results if r["ours_failed"]]
    if failed:
        print("our extractor failed on:")
        for f in failed:
            print("  ", f)
    if args.json:
        args.json.write_text(json.dumps(results, indent=1))
    return 0


if __name__ == "__main__":
    sys.exit(main())
