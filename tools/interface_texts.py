#!/usr/bin/env python3
"""Lists the interface texts the window program asks the catalogs for.

A text counts when it stands as a string literal (adjacent literals joined) inside the
arguments of a call to `tr`, `tr_ctx` (the context and the text) or `plural` (the two English
forms, kept as one "one|other" key) or of the screens' `counted`/`count_line` helpers, or as the undo history's label templates, or as the label of a command table row: the menus and the
command palette translate those labels by their English text, or as the name, the
description, the category title or the status label of an accessibility checker rule. Texts the code picks from tables
and hands to `tr` through a variable are not seen here; they are program texts all the same
(see `program_literals`), so a catalog may carry them.

Usage: interface_texts.py <source dir>     prints one key a line: context TAB text, the way a
                                           catalog line starts (context empty for plain texts)
"""
import os
import re
import sys

SIMPLE_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "0": "\0", "\\": "\\", '"': '"', "'": "'", "?": "?",
                  "a": "\a", "b": "\b", "f": "\f", "v": "\v"}
SOURCE_SUFFIXES = (".cpp", ".hpp", ".inc")
CALL = re.compile(r"(?:(?<![\w.>:])(?:ui::)?(tr|tr_ctx|plural|counted|count_line)|\b(set_status_with))\s*\(")
# Tables whose labels the panels show through `tr`: the tools panel's tree and the side-panel
# rail. Their other literals are identifiers, icon names and release tags.
LABEL_TABLES = ("lib/engine/src/tool_info.cpp", "lib/ui/src/panels/side_panel_kind.cpp")
NOT_A_LABEL = re.compile(r"^(M\d+|[A-Z][a-z]+[A-Z]\w*)$|^[^A-Z]")
# The undo history's label templates: the table of "{name}" forms, and the "Undo {action}" /
# "Redo {action}" titles, which are put together from the verb.
HISTORY_LABELS = "lib/ui/src/commands/history_labels.cpp"
HISTORY_TITLES = ("Undo {action}", "Redo {action}")
# The disambiguating contexts the catalog format names; a catalog may carry them for texts the
# screens show in more than one sense.
CONTEXTS = ("action wizard", "calendar date", "certificate", "comment menu", "signature pad")
# The accessibility checker's rule table: the panel names each finding by the rule's name, the
# second text of its row; the options dialog labels each rule's check box with its description,
# the third, and lists the categories by their titles; the findings end in the status label.
RULE_TABLE = "lib/a11y/src/rules.cpp"
RULE_ROW = re.compile(r'\{"[a-z-]+",\s*"((?:\\.|[^"\\])*)",\s*"((?:\\.|[^"\\])*)",\s*C::')
CATEGORY_TITLE = re.compile(r'case Rule(?:Category|Status)::\w+: return "((?:\\.|[^"\\])*)";')
COMMAND_ROW = re.compile(r'^\s*\{(?:"[^"]*"|std::nullopt),\s*"([^"]+)",\s*"((?:\\.|[^"\\])*)"', re.M)


def decode_literal(body):
    out, i = [], 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            out.append(c)
            i += 1
            continue
        e = body[i + 1]
        if e in "uU":
            width = 4 if e == "u" else 8
            out.append(chr(int(body[i + 2:i + 2 + width], 16)))
            i += 2 + width
        elif e == "x":
            digits = re.match(r"[0-9a-fA-F]+", body[i + 2:]).group(0)
            out.append(chr(int(digits, 16)))
            i += 2 + len(digits)
        else:
            out.append(SIMPLE_ESCAPES.get(e, e))
            i += 2
    return "".join(out)


def tokens(text):
    """The file as (kind, value, offset): kind is "str" (one literal, decoded), or a single
    punctuation character; comments, character literals and everything else are dropped."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            i = text.find("\n", i)
            i = n if i < 0 else i
        elif text.startswith("/*", i):
            i = text.find("*/", i + 2)
            i = n if i < 0 else i + 2
        elif c == "'":
            # A digit separator (1'000) or a character literal.
            m = None if i > 0 and text[i - 1].isalnum() else re.match(r"'(\\.|[^'\\\n])*'", text[i:])
            i += m.end() if m else 1
        elif c == '"' and text[max(0, i - 1):i] == "R" and re.match(r'"([^(\s]*)\(', text[i:]):
            delimiter = re.match(r'"([^(\s]*)\(', text[i:]).group(1)
            end = text.find(")" + delimiter + '"', i)
            out.append(("str", text[i + 2 + len(delimiter):end], i))
            i = end + len(delimiter) + 2
        elif c == '"':
            m = re.match(r'"((?:\\.|[^"\\\n])*)"', text[i:])
            if not m:
                i += 1
                continue
            out.append(("str", decode_literal(m.group(1)), i))
            i += m.end()
        elif c in "(),;?:{}[]":
            out.append((c, c, i))
            i += 1
        elif c.isspace():
            i += 1
        else:
            out.append(("x", c, i))
            i += 1
    return out


def joined_strings(toks):
    """Each run of adjacent literals as one text, with the index of the token after the run."""
    i = 0
    while i < len(toks):
        if toks[i][0] == "str":
            j, value = i, ""
            while j < len(toks) and toks[j][0] == "str":
                value += toks[j][1]
                j += 1
            yield i, value
            i = j
        else:
            i += 1


def call_arguments(toks, start):
    """The top-level arguments of the call whose "(" is toks[start], each a token list."""
    depth, args, current = 0, [], []
    for k in range(start, len(toks)):
        kind = toks[k][0]
        if kind in "([{":
            depth += 1
            if depth == 1:
                continue
        elif kind in ")]}":
            depth -= 1
            if depth == 0:
                args.append(current)
                return args
        elif kind == "," and depth == 1:
            args.append(current)
            current = []
            continue
        elif kind == ";":
            return None
        current.append(toks[k])
    return None


def argument_texts(arg):
    """The texts an argument can take: its literals, outside any nested call (a ternary such as
    `open ? "Collapse" : "Expand"` gives both)."""
    depth, flat = 0, []
    for tok in arg:
        if tok[0] in "([{":
            depth += 1
        elif tok[0] in ")]}":
            depth -= 1
        elif depth == 0:
            flat.append(tok)
    return [value for _, value in joined_strings(flat)]


def keys_of_file(text):
    toks = tokens(text)
    offsets = {tok[2]: k for k, tok in enumerate(toks)}
    keys = set()
    for m in CALL.finditer(text):
        k = offsets.get(m.end() - 1)
        if k is None:
            continue  # the name stands in a comment or a literal
        args = call_arguments(toks, k)
        if not args:
            continue
        name = m.group(1) or m.group(2)
        # `set_status_with` translates its template as `tr` does.
        if name in ("tr", "set_status_with"):
            keys |= {("", t) for t in argument_texts(args[0]) if t}
        elif name == "tr_ctx" and len(args) == 3:
            for context in argument_texts(args[1]):
                keys |= {(context, t) for t in argument_texts(args[2]) if t}
        elif name in ("counted", "count_line"):
            # The screens' own count helpers hand both fixed English texts to `tr`.
            keys |= {("", t) for arg in args for t in argument_texts(arg) if t}
        elif name == "plural" and len(args) == 4:
            for one in argument_texts(args[2]):
                keys |= {("@plural", one + "|" + other) for other in argument_texts(args[3])}
    return keys


def source_files(source):
    for top in ("lib", "apps"):
        for folder, dirs, files in os.walk(os.path.join(source, top)):
            dirs[:] = sorted(d for d in dirs if d not in ("tests", "fuzz"))
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.join(folder, name)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def command_labels(source):
    table = read(os.path.join(source, "lib/engine/src/command_table.cpp"))
    return {decode_literal(m.group(2)) for m in COMMAND_ROW.finditer(table)}


def table_labels(source):
    labels = set()
    for table in LABEL_TABLES:
        toks = tokens(read(os.path.join(source, table)))
        labels |= {tok[1] for tok in toks if tok[0] == "str" and not NOT_A_LABEL.search(tok[1])}
    return labels


def rule_texts(source):
    table = read(os.path.join(source, RULE_TABLE))
    rows = {decode_literal(text) for m in RULE_ROW.finditer(table) for text in m.groups()}
    return rows | {decode_literal(m.group(1)) for m in CATEGORY_TITLE.finditer(table)}


def history_templates(source):
    toks = tokens(read(os.path.join(source, HISTORY_LABELS)))
    return {tok[1] for tok in toks if tok[0] == "str" and re.match(r"\w[^{]* \{", tok[1])} | set(HISTORY_TITLES)


def interface_keys(source):
    """(context, text) pairs the program looks up: "" for plain texts, "@plural" for counts."""
    keys = set()
    for path in source_files(source):
        keys |= keys_of_file(read(path))
    keys |= {("", label) for label in command_labels(source) | table_labels(source) | history_templates(source)
                                       | rule_texts(source)}
    return keys


def program_literals(source):
    """Every string literal of the program, alone and joined with its neighbours."""
    texts = set()
    for path in source_files(source):
        toks = tokens(read(path))
        texts |= {tok[1] for tok in toks if tok[0] == "str"}
        texts |= {value for _, value in joined_strings(toks)}
    return texts | set(HISTORY_TITLES) | set(CONTEXTS)


def main():
    for context, text in sorted(interface_keys(sys.argv[1])):
        print(context + "\t" + text.replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
