#!/usr/bin/env python3
"""Generates the standard-font metrics and the built-in encodings of the page resources.

Sources:
  * Adobe's Core 14 AFM files (ruby-prawn ships them in /usr/share/ruby-prawn/fonts/): the
    widths of the fourteen standard fonts and the StandardEncoding, Symbol and ZapfDingbats
    code tables (the codes the AFM files give).
  * WinAnsiEncoding and MacRomanEncoding of the PDF reference: the Windows-1252 and Mac OS
    Roman code pages named with the Adobe standard Latin glyph names (those of the AFM files),
    MacRoman without the codes the PDF table leaves out and with currency at 219.
  * MacExpertEncoding of the PDF reference: the table below.
  * The 258 standard Macintosh glyph names of TrueType 'post' tables (fontTools).

Usage: generate.py [AFM folder] > standard_font_data.inc
"""
import codecs
import sys
from pathlib import Path

from fontTools.agl import LEGACY_AGL2UV
from fontTools.cffLib import cffIExpertStrings
from fontTools.ttLib.standardGlyphOrder import standardGlyphOrder

FONTS = [
    "Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique",
    "Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic",
    "ZapfDingbats", "Symbol",
]

# Codes the PDF MacRomanEncoding leaves out although Mac OS Roman has them; glyph lookup
# falls back to them for these codes.
MAC_ROMAN_SUPPLEMENT = {
    173: "notequal", 176: "infinity", 178: "lessequal", 179: "greaterequal", 182: "partialdiff",
    183: "summation", 184: "product", 185: "pi", 186: "integral", 189: "Omega", 195: "radical",
    197: "approxequal", 198: "Delta", 215: "lozenge", 219: "Euro", 240: "apple",
}

# MacExpertEncoding, codes in octal as the PDF reference lists them.
MAC_EXPERT = """
AEsmall 276 Aacutesmall 207 Acircumflexsmall 211 Acutesmall 047 Adieresissmall 212
Agravesmall 210 Aringsmall 214 Asmall 141 Atildesmall 213 Brevesmall 363 Bsmall 142
Caronsmall 256 Ccedillasmall 215 Cedillasmall 311 Circumflexsmall 136 Csmall 143
Dieresissmall 254 Dotaccentsmall 372 Dsmall 144 Eacutesmall 216 Ecircumflexsmall 220
Edieresissmall 221 Egravesmall 217 Esmall 145 Ethsmall 104 Fsmall 146 Gravesmall 140
Gsmall 147 Hsmall 150 Hungarumlautsmall 042 Iacutesmall 222 Icircumflexsmall 224
Idieresissmall 225 Igravesmall 223 Ismall 151 Jsmall 152 Ksmall 153 Lslashsmall 302
Lsmall 154 Macronsmall 364 Msmall 155 Nsmall 156 Ntildesmall 226 OEsmall 317
Oacutesmall 227 Ocircumflexsmall 231 Odieresissmall 232 Ogoneksmall 362 Ogravesmall 230
Oslashsmall 277 Osmall 157 Otildesmall 233 Psmall 160 Qsmall 161 Ringsmall 373 Rsmall 162
Scaronsmall 247 Ssmall 163 Thornsmall 271 Tildesmall 176 Tsmall 164 Uacutesmall 234
Ucircumflexsmall 236 Udieresissmall 237 Ugravesmall 235 Usmall 165 Vsmall 166 Wsmall 167
Xsmall 170 Yacutesmall 264 Ydieresissmall 330 Ysmall 171 Zcaronsmall 275 Zsmall 172
ampersandsmall 046 asuperior 201 bsuperior 365 centinferior 251 centoldstyle 043
centsuperior 202 colon 072 colonmonetary 173 comma 054 commainferior 262
commasuperior 370 dollarinferior 266 dollaroldstyle 044 dollarsuperior 045 dsuperior 353
eightinferior 245 eightoldstyle 070 eightsuperior 241 esuperior 344 exclamdownsmall 326
exclamsmall 041 ff 126 ffi 131 ffl 132 fi 127 figuredash 320 fiveeighths 114
fiveinferior 260 fiveoldstyle 065 fivesuperior 336 fl 130 fourinferior 242
fouroldstyle 064 foursuperior 335 fraction 057 hyphen 055 hypheninferior 137
hyphensuperior 321 isuperior 351 lsuperior 361 msuperior 367 nineinferior 273
nineoldstyle 071 ninesuperior 341 nsuperior 366 onedotenleader 053 oneeighth 112
onefitted 174 onehalf 110 oneinferior 301 oneoldstyle 061 onequarter 107 onesuperior 332
onethird 116 osuperior 257 parenleftinferior 133 parenleftsuperior 050
parenrightinferior 135 parenrightsuperior 051 period 056 periodinferior 263
periodsuperior 371 questiondownsmall 300 questionsmall 077 rsuperior 345 rupiah 175
semicolon 073 seveneighths 115 seveninferior 246 sevenoldstyle 067 sevensuperior 340
sixinferior 244 sixoldstyle 066 sixsuperior 337 space 040 ssuperior 352 threeeighths 113
threeinferior 243 threeoldstyle 063 threequarters 111 threequartersemdash 075
threesuperior 333 tsuperior 346 twodotenleader 052 twoinferior 252 twooldstyle 062
twosuperior 334 twothirds 117 zeroinferior 274 zerooldstyle 060 zerosuperior 342
"""


def read_afm(path):
    """(code, name, width) of every character of an AFM file, code -1 for unencoded ones."""
    rows = []
    for line in path.read_text(encoding="latin-1").splitlines():
        if not line.startswith("C "):
            continue
        fields = {}
        for part in line.split(";"):
            words = part.split()
            if len(words) >= 2:
                fields[words[0]] = words[1]
        rows.append((int(fields["C"]), fields["N"], float(fields["WX"])))
    return rows


def code_table(rows):
    table = [None] * 256
    for code, name, _ in rows:
        if 0 <= code <= 255:
            table[code] = name
    return table


def named_code_page(codec, latin_names, skip, overrides):
    """Names a single-byte code page with the Adobe Latin names that stand for its characters."""
    by_value = {}
    for name in latin_names:
        values = LEGACY_AGL2UV.get(name)
        if values and len(values) == 1:
            assert values[0] not in by_value, name
            by_value[values[0]] = name
    table = [None] * 256
    for code in list(range(32, 127)) + list(range(128, 256)):
        if code in skip:
            continue
        if code in overrides:
            table[code] = overrides[code]
            continue
        try:
            char = bytes([code]).decode(codec)
        except UnicodeDecodeError:
            continue
        table[code] = by_value[ord(char)]
    return table


def mac_expert_table():
    words = MAC_EXPERT.split()
    table = [None] * 256
    for name, octal in zip(words[0::2], words[1::2]):
        code = int(octal, 8)
        assert table[code] is None, name
        table[code] = name
    expert_names = set(cffIExpertStrings)
    assert all(n in expert_names for n in table if n), "a name outside the expert set"
    return table


def cpp_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def emit_code_table(out, name, table, count):
    assert sum(1 for n in table if n) == count, (name, sum(1 for n in table if n))
    out.append(f"// {count} codes; an empty name marks an unused code.")
    out.append(f"inline constexpr std::array<std::string_view, 256> {name} = {{")
    for start in range(0, 256, 8):
        out.append("    " + ", ".join(cpp_string(n or "") for n in table[start:start + 8]) + ",")
    out.append("};")


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else "/usr/share/ruby-prawn/fonts")
    afm = {font: read_afm(folder / f"{font}.afm") for font in FONTS}
    latin_names = sorted({name for _, name, _ in afm["Helvetica"]})

    out = ["// Generated by third_party/adobe-core14-afm/generate.py from Adobe's Core 14 AFM files;",
           "// do not edit. See LICENSE.html beside the script.", ""]
    for index, font in enumerate(FONTS):
        rows = sorted({name: width for _, name, width in afm[font]}.items(), key=lambda r: r[0].encode())
        out.append(f"// {font}: {len(rows)} glyph names, sorted by their bytes.")
        out.append(f"inline constexpr StandardWidth kStandardWidths{index}[] = {{")
        for name, width in rows:
            out.append(f"    {{{cpp_string(name)}, {float(width)!r}f}},")
        out.append("};")
    out.append("inline constexpr std::array<std::span<const StandardWidth>, 14> kStandardWidths = {")
    out.append("    " + ", ".join(f"std::span<const StandardWidth>(kStandardWidths{i})" for i in range(14)) + ",")
    out.append("};")

    emit_code_table(out, "kStandardEncoding", code_table(afm["Helvetica"]), 149)
    emit_code_table(out, "kSymbolEncoding", code_table(afm["Symbol"]), 189)
    emit_code_table(out, "kZapfDingbatsEncoding", code_table(afm["ZapfDingbats"]), 202)
    win = named_code_page("cp1252", latin_names, set(), {160: "nbspace", 173: "sfthyphen"})
    emit_code_table(out, "kWinAnsiEncoding", win, 218)
    mac = named_code_page("mac_roman", latin_names, set(MAC_ROMAN_SUPPLEMENT) - {219},
                          {202: "nbspace", 219: "currency"})
    emit_code_table(out, "kMacRomanEncoding", mac, 208)
    supplement = [MAC_ROMAN_SUPPLEMENT.get(code) for code in range(256)]
    emit_code_table(out, "kMacRomanSupplement", supplement, 16)
    emit_code_table(out, "kMacExpertEncoding", mac_expert_table(), 165)

    assert len(standardGlyphOrder) == 258
    out.append("inline constexpr std::array<std::string_view, 258> kMacGlyphNames = {")
    for start in range(0, 258, 8):
        out.append("    " + ", ".join(cpp_string(n) for n in standardGlyphOrder[start:start + 8]) + ",")
    out.append("};")
    print("\n".join(out))


if __name__ == "__main__":
    main()
