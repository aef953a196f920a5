/*
 * Turns a PDF font dictionary into a PdfFont that can split string bytes into codes, measure them
 * and encode text back. load_pdf_font reads the composite or simple structure first, then the
 * descriptor, then the name, and builds the code-to-text map last, because that step depends on
 * the composite flag. Codes of composite fonts pass through cid_of before a width lookup, while
 * simple fonts index their widths directly. encode_text walks the same map backwards, leaving out
 * codes that usable_code rejects.
 */
#include "quirelet/fonts/page_font.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "font_tables.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/fonts/standard_fonts.hpp"
#include "quirelet/pdf-interpret/type1_program.hpp"

namespace quirelet::fonts {
namespace {

// Decoded embedded streams are never allowed past this size.
constexpr std::uint64_t kDecodeLimit = 1073741824;

// Follows one reference and parks the fetched object in hold, which keeps it alive; the returned
// pointer is good only while hold is. Callers therefore declare a hold for each lookup and copy
// out what they return.
const cos::CosObject* resolved(const cos::CosDocument& document, const cos::CosObject* value, cos::ObjectRef& hold) {
  if (value == nullptr) return nullptr;
  if (const cos::ObjectId* ref = value->as_reference()) {
    hold = document.get_object(ref->number);
    return hold.get();
  }
  return value;
}

std::optional<double> number_entry(const cos::CosDocument& document, const cos::CosDictionary& dict,
                                   std::string_view key) {
  cos::ObjectRef hold;
  const cos::CosObject* value = resolved(document, dict.get(key), hold);
  return value == nullptr ? std::nullopt : value->as_number();
}

// Casting a double that is out of range for the target is undefined in C++, so both ends are
// clamped first. Writing the test as !(value > 0) also sends NaN to 0. 2.9 gives 2 and -5 gives 0.
std::uint32_t to_u32(double value) noexcept {
  if (!(value > 0)) return 0;
  if (value >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(value);
}

std::string name_text(std::string_view bytes) {
  return base::utf8_lossy(base::byte_view(bytes));
}

std::optional<std::string> name_entry(const cos::CosDocument& document, const cos::CosDictionary& dict,
                                      std::string_view key) {
  cos::ObjectRef hold;
  const cos::CosObject* value = resolved(document, dict.get(key), hold);
  if (value == nullptr) return std::nullopt;
  const auto name = value->name();
  if (!name) return std::nullopt;
  return std::string(*name);
}

// The entry as a dictionary (a stream gives its dictionary), copied.
std::optional<cos::CosDictionary> dictionary_entry(const cos::CosDocument& document, const cos::CosDictionary& dict,
                                                   std::string_view key) {
  cos::ObjectRef hold;
  const cos::CosObject* value = resolved(document, dict.get(key), hold);
  const cos::CosDictionary* found = value == nullptr ? nullptr : value->dictionary_of();
  if (found == nullptr) return std::nullopt;
  return found->clone();
}

// Every element resolved: numbers give their value, anything else 0.
std::optional<std::vector<double>> number_array(const cos::CosDocument& document, const cos::CosDictionary& dict,
                                                std::string_view key) {
  cos::ObjectRef hold;
  const cos::CosObject* value = resolved(document, dict.get(key), hold);
  const cos::CosArray* array = value == nullptr ? nullptr : value->as_array();
  if (array == nullptr) return std::nullopt;
  std::vector<double> numbers;
  numbers.reserve(array->size());
  for (const cos::CosObject& item : *array) {
    cos::ObjectRef item_hold;
    const cos::CosObject* element = resolved(document, &item, item_hold);
    numbers.push_back(element->as_number().value_or(0.0));
  }
  return numbers;
}

std::optional<std::vector<std::uint8_t>> stream_bytes(const cos::CosDocument& document, const cos::CosDictionary& dict,
                                                      std::string_view key) {
  cos::ObjectRef hold;
  const cos::CosObject* value = resolved(document, dict.get(key), hold);
  const cos::CosStream* stream = value == nullptr ? nullptr : value->as_stream();
  if (stream == nullptr) return std::nullopt;
  auto decoded = stream->decode(kDecodeLimit);
  if (!decoded) return std::nullopt;
  return std::move(*decoded);
}

std::string ascii_lower(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

bool contains_any(std::string_view text, std::initializer_list<std::string_view> words) {
  return std::ranges::any_of(words, [&](std::string_view w) { return text.find(w) != std::string_view::npos; });
}

void read_descriptor(const cos::CosDocument& document, const cos::CosDictionary& descriptor, bool type3,
                     PdfFont& font) {
  const std::uint32_t flags = to_u32(number_entry(document, descriptor, "Flags").value_or(0));
  const auto angle = number_entry(document, descriptor, "ItalicAngle");
  const auto weight = number_entry(document, descriptor, "FontWeight");
  // These lines only turn the styles on, and load_pdf_font later adds what the font name says, so
  // one sign is enough: an ItalicAngle of -12 sets italic even when Flags is 0.
  if ((flags & 64u) != 0 || (angle && std::abs(*angle) > 0.1)) font.italic = true;
  if ((flags & 262144u) != 0 || (weight && *weight >= 600)) font.bold = true;
  const auto ascent = number_entry(document, descriptor, "Ascent");
  // A Type3 font without an Ascent keeps the value read_simple may have taken from its FontBBox.
  // Descent is treated the same way below.
  if (!(type3 && !ascent)) {
    const double a = ascent.value_or(0) / 1000;
    // Works in fractions of the em: 880 gives 0.88, 2000 is cut to 1.5, and 0 or a missing entry
    // gives 0.9.
    font.ascent = a > 0.3 ? std::min(a, 1.5) : 0.9;
  }
  const auto descent = number_entry(document, descriptor, "Descent");
  if (!(type3 && !descent)) {
    const double d = descent.value_or(0) / 1000;
    // A usable descent is negative: -210 gives -0.21, -900 is held at -0.6, and a positive 210
    // gives the fallback of -0.25.
    font.descent = d < -0.05 ? std::max(d, -0.6) : -0.25;
  }
}

// Tells the two forms of W apart by the element after the start number. For [10 [500 600] 20 30
// 700], CID 10 gets 500 and CID 11 gets 600, i moves to 2, and CIDs 20 to 30 become one range of
// width 700. A start that isn't a number ends the reading, since the position in the list is then
// unknown; entries read before it stay.
void read_cid_widths(const cos::CosDocument& document, const cos::CosDictionary& descendant, PdfFont& font) {
  cos::ObjectRef hold;
  const cos::CosObject* value = resolved(document, descendant.get("W"), hold);
  const cos::CosArray* w = value == nullptr ? nullptr : value->as_array();
  if (w == nullptr) return;
  std::size_t i = 0;
  while (i < w->size()) {
    cos::ObjectRef first_hold;
    const auto first = resolved(document, &(*w)[i], first_hold)->as_number();
    if (!first || i + 1 >= w->size()) return;
    const std::uint32_t start = to_u32(*first);
    cos::ObjectRef next_hold;
    const cos::CosObject* next = resolved(document, &(*w)[i + 1], next_hold);
    if (const cos::CosArray* list = next->as_array()) {
      for (std::size_t j = 0; j < list->size(); ++j) {
        cos::ObjectRef item_hold;
        if (const auto width = resolved(document, &(*list)[j], item_hold)->as_number())
          font.cid_widths[start + static_cast<std::uint32_t>(j)] = *width;
      }
      i += 2;
      continue;
    }
    const auto last = next->as_number();
    std::optional<double> width;
    if (i + 2 < w->size()) {
      cos::ObjectRef width_hold;
      width = resolved(document, &(*w)[i + 2], width_hold)->as_number();
    }
    // Ranges are stored unexpanded, so a very large last CID costs just one entry.
    if (last && width) font.width_ranges.push_back({start, to_u32(*last), *width});
    i += 3;
  }
}

void read_composite(const cos::CosDocument& document, const cos::CosDictionary& dict, PdfFont& font,
                    std::optional<cos::CosDictionary>& descriptor) {
  font.composite = true;
  font.default_width = 1000;
  font.codespace = CodespaceKind::TwoByte;
  // Only an embedded CMap stream can replace the two-byte reading. For a predefined name
  // stream_bytes yields nothing, cid_ranges stays empty, and cid_of then returns the code itself
  // as the CID.
  if (const auto cmap = stream_bytes(document, dict, "Encoding")) {
    EncodingCmap read = read_encoding_cmap(*cmap);
    if (!read.codespace_ranges.empty()) {
      font.codespace = CodespaceKind::Ranges;
      // Shortest first: split_char_codes tries the ranges in this order and takes its fallback
      // length from front(), and load_pdf_font reads the longest length from back().
      std::ranges::stable_sort(read.codespace_ranges, {}, &CodespaceRange::byte_count);
      font.ranges = std::move(read.codespace_ranges);
      font.cid_ranges = std::move(read.cid_ranges);
    }
  }
  cos::ObjectRef hold;
  const cos::CosObject* descendants = resolved(document, dict.get("DescendantFonts"), hold);
  const cos::CosArray* list = descendants == nullptr ? nullptr : descendants->as_array();
  if (list == nullptr || list->empty()) return;
  cos::ObjectRef first_hold;
  const cos::CosDictionary* descendant = resolved(document, &list->front(), first_hold)->dictionary_of();
  if (descendant == nullptr) return;
  if (const auto dw = number_entry(document, *descendant, "DW")) font.default_width = *dw;
  read_cid_widths(document, *descendant, font);
  // In a composite font the descriptor belongs to the descendant. The early returns above leave it
  // empty, and load_pdf_font then skips read_descriptor.
  descriptor = dictionary_entry(document, *descendant, "FontDescriptor");
}

void read_simple(const cos::CosDocument& document, const cos::CosDictionary& dict, bool type3, PdfFont& font,
                 std::optional<cos::CosDictionary>& descriptor) {
  font.first_char = to_u32(number_entry(document, dict, "FirstChar").value_or(0));
  font.widths = number_array(document, dict, "Widths").value_or(std::vector<double>{});
  descriptor = dictionary_entry(document, dict, "FontDescriptor");
  font.default_width = descriptor ? number_entry(document, *descriptor, "MissingWidth").value_or(0) : 0;
  if (type3) {
    const auto matrix = number_array(document, dict, "FontMatrix");
    if (matrix && matrix->size() == 6) {
      // The matrix sets the glyph scale of a Type3 font. With FontMatrix [0.01 0 0 0.01 0 0] a
      // width of 50 becomes 0.5, and FontBBox [0 -20 100 80] gives ascent 0.8 and descent -0.2. A
      // descriptor with its own Ascent or Descent replaces these afterwards.
      font.scale = (*matrix)[0];
      const double d = (*matrix)[3];
      const auto box = number_array(document, dict, "FontBBox");
      if (box && box->size() == 4 && d != 0) {
        font.ascent = std::max(d * (*box)[3], 0.5);
        font.descent = std::min((*box)[1] * d, -0.1);
      }
    }
  }
  if (font.widths.empty()) {
    const std::string base = ascii_lower(name_text(name_entry(document, dict, "BaseFont").value_or("")));
    if (base.find("courier") != std::string::npos)
      font.standard_kind = StandardFontKind::Courier;
    else if (base.find("times") != std::string::npos)
      font.standard_kind = StandardFontKind::Times;
    else if (contains_any(base, {"symbol", "dingbats"}))
      font.standard_kind = StandardFontKind::Symbol;
    else
      font.standard_kind = StandardFontKind::Helvetica;
    // The compact table stands for the regular faces, and the editor's layout measures them the
    // same way; a bold or italic face advances differently, so it takes its own metrics.
    const bool styled = contains_any(base, {"bold", "italic", "oblique", "black", "heavy", "demi"});
    // Courier is left out because its styles share one advance, which glyph_width returns as a
    // constant.
    if (styled && (font.standard_kind == StandardFontKind::Helvetica || font.standard_kind == StandardFontKind::Times))
      font.standard_widths = standard_code_widths(document, dict);
  }
}

// Overwrites only codes for which the embedded Type 1 program names a glyph that has a text; other
// entries keep the base encoding already in the map. If the descriptor, stream or program can't be
// had, the map stays as it was.
void apply_program_encoding(const cos::CosDocument& document, const cos::CosDictionary& dict,
                            std::map<std::uint32_t, std::string>& map) {
  const auto descriptor = dictionary_entry(document, dict, "FontDescriptor");
  if (!descriptor) return;
  auto bytes = stream_bytes(document, *descriptor, "FontFile");
  if (!bytes) return;
  const auto program = pdf_interpret::Type1Program::create(base::SharedBytes(std::move(*bytes)));
  if (!program) return;
  for (std::uint32_t code = 0; code < 256; ++code) {
    const auto glyph = program->builtin_glyph_for_code(static_cast<std::uint8_t>(code));
    const auto name = glyph ? program->glyph_name(*glyph) : std::nullopt;
    if (!name || *name == ".notdef") continue;
    if (auto text = glyph_name_text(*name)) map[code] = std::move(*text);
  }
}

// Builds the map in layers from general to specific: the base table, then either the embedded
// program's encoding or Differences, and ToUnicode last, so the order of the steps matters. A
// composite font uses ToUnicode alone; without that stream its map is empty and encode_text finds
// no character. The finished map replaces the ASCII entries of default_pdf_font as a whole.
void read_unicode_map(const cos::CosDocument& document, const cos::CosDictionary& dict, PdfFont& font) {
  std::map<std::uint32_t, std::string> map;
  if (!font.composite) {
    BaseEncoding base = BaseEncoding::Standard;
    cos::ObjectRef hold;
    const cos::CosObject* encoding = resolved(document, dict.get("Encoding"), hold);
    const cos::CosDictionary* differences_dict = nullptr;
    if (encoding != nullptr) {
      std::optional<std::string_view> base_name = encoding->name();
      if (const cos::CosDictionary* e = encoding->as_dictionary()) {
        differences_dict = e;
        base_name = e->get_name("BaseEncoding");
      }
      if (base_name == "WinAnsiEncoding")
        base = BaseEncoding::WinAnsi;
      else if (base_name == "MacRomanEncoding")
        base = BaseEncoding::MacRoman;
    }
    const auto& table = base_encoding_table(base);
    for (std::uint32_t code = 0; code < 256; ++code) {
      if (table[code] != 0) {
        std::string text;
        base::append_utf8(text, table[code]);
        map[code] = std::move(text);
      }
    }
    // Without an Encoding entry the codes are those of the embedded program's own encoding (a
    // TeX font puts its ligatures at 11 to 15): reading them as the standard encoding lost those
    // letters from the text the editor offers and writes back.
    if (encoding == nullptr) apply_program_encoding(document, dict, map);
    if (differences_dict != nullptr) {
      cos::ObjectRef diff_hold;
      const cos::CosObject* differences = resolved(document, differences_dict->get("Differences"), diff_hold);
      if (differences != nullptr && differences->as_array() != nullptr)
        apply_differences(*differences->as_array(), map);
    }
  }
  if (const auto cmap = stream_bytes(document, dict, "ToUnicode")) read_to_unicode_cmap(*cmap, map);
  font.to_unicode = std::move(map);
}

}  // namespace

PdfFont default_pdf_font() {
  PdfFont font;
  for (std::uint32_t code = 32; code <= 126; ++code) font.to_unicode[code] = std::string(1, static_cast<char>(code));
  return font;
}

PdfFont load_pdf_font(const cos::CosDocument& document, const cos::CosDictionary& dict) {
  PdfFont font = default_pdf_font();
  const std::string subtype = name_entry(document, dict, "Subtype").value_or("Type1");
  const bool type3 = subtype == "Type3";
  std::optional<cos::CosDictionary> descriptor;
  if (subtype == "Type0")
    read_composite(document, dict, font, descriptor);
  else
    read_simple(document, dict, type3, font, descriptor);
  if (descriptor) read_descriptor(document, *descriptor, type3, font);

  std::string name;
  if (const auto base_font = name_entry(document, dict, "BaseFont"))
    name = name_text(*base_font);
  else if (type3 && descriptor)
    name = name_text(name_entry(document, *descriptor, "FontName").value_or(""));
  // A subset tag is six capitals and a plus with at least one more character behind it:
  // ABCDEF+Times counts, ABCDEF+ alone doesn't. usable_code is stricter for such fonts, since
  // glyphs may have been left out of them.
  font.subset = name.size() >= 8 &&
                std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; }) &&
                name[6] == '+';
  const std::string lowered = ascii_lower(name);
  const std::size_t plus = lowered.find('+');
  // The tag is cut off before the search, or arbitrary letters such as those in BOLDAB+ could make
  // a font bold.
  const std::string_view words =
      plus == std::string::npos ? std::string_view(lowered) : std::string_view(lowered).substr(plus + 1);
  if (contains_any(words, {"bold", "black", "heavy", "semibold", "demi"})) font.bold = true;
  if (contains_any(words, {"italic", "oblique", "slanted"})) font.italic = true;
  font.name = std::move(name);
  switch (font.codespace) {
    case CodespaceKind::OneByte: font.max_code_len = 1; break;
    case CodespaceKind::TwoByte: font.max_code_len = 2; break;
    case CodespaceKind::Ranges: font.max_code_len = font.ranges.empty() ? 2 : font.ranges.back().byte_count; break;
  }
  read_unicode_map(document, dict, font);
  return font;
}

std::vector<std::pair<std::uint32_t, std::size_t>> PdfFont::split_char_codes(
    std::span<const std::uint8_t> bytes) const {
  std::vector<std::pair<std::uint32_t, std::size_t>> codes;
  codes.reserve(bytes.size());
  std::size_t p = 0;
  while (p < bytes.size()) {
    std::size_t n = 1;
    if (codespace == CodespaceKind::TwoByte) {
      n = 2;
    } else if (codespace == CodespaceKind::Ranges && !ranges.empty()) {
      n = ranges.front().byte_count;
      for (const CodespaceRange& range : ranges) {
        if (p + range.byte_count > bytes.size()) continue;
        const std::size_t checked = std::min({range.low.size(), range.high.size(), range.byte_count});
        bool fits = true;
        // Each byte is held against its own bounds, not the code as one number. With low 81 40 and
        // high 9F FC in hex, 82 50 fits but 82 30 doesn't, although 8230 lies between 8140 and
        // 9FFC.
        for (std::size_t i = 0; i < checked && fits; ++i)
          fits = range.low[i] <= bytes[p + i] && bytes[p + i] <= range.high[i];
        if (fits) {
          n = range.byte_count;
          break;
        }
      }
    }
    // Taking at least one byte keeps the loop moving, and the inner limit stops at the end of the
    // input. In a two-byte font 00 41 00 gives code 0x41 of length 2, then code 0 of length 1.
    n = std::max<std::size_t>(1, std::min(n, bytes.size() - p));
    std::uint32_t code = 0;
    for (std::size_t i = 0; i < n; ++i) code = (code << 8) | bytes[p + i];
    codes.emplace_back(code, n);
    p += n;
  }
  return codes;
}

// The first matching range wins. With a range from 0x20 to 0x7E that starts at CID 1, code 0x41
// gives 33 + 1 = 34. Once ranges exist, a code outside them gives CID 0.
std::uint32_t PdfFont::cid_of(std::uint32_t code) const noexcept {
  if (cid_ranges.empty()) return code;
  for (const CidRange& range : cid_ranges) {
    if (range.low <= code && code <= range.high) {
      // Added in 64 bits, so a sum past 32 bits is clamped instead of wrapping round to a small
      // CID.
      const std::uint64_t cid = std::uint64_t{code - range.low} + range.first_cid;
      return static_cast<std::uint32_t>(std::min<std::uint64_t>(cid, std::numeric_limits<std::uint32_t>::max()));
    }
  }
  return 0;
}

double PdfFont::glyph_width(std::uint32_t code) const {
  if (composite) {
    const std::uint32_t cid = cid_of(code);
    if (const auto found = cid_widths.find(cid); found != cid_widths.end()) return found->second * scale;
    for (const WidthRange& range : width_ranges) {
      if (range.first <= cid && cid <= range.last) return range.width * scale;
    }
    return default_width * scale;
  }
  // The first test keeps the unsigned subtraction from wrapping. Stored widths still need scale,
  // while the standard figures below are already fractions of the em and are returned without it.
  if (code >= first_char && code - first_char < widths.size()) return widths[code - first_char] * scale;
  if (!standard_kind) return default_width * scale;
  if (standard_widths && code < standard_widths->size()) {
    if (const std::optional<double>& width = (*standard_widths)[code]) return *width;
  }
  switch (*standard_kind) {
    case StandardFontKind::Symbol: return 0.75;
    case StandardFontKind::Courier: return 0.6;
    case StandardFontKind::Helvetica:
    case StandardFontKind::Times: break;
  }
  // The code itself is taken as a Unicode character here. Controls and surrogates are measured as
  // the letter n instead: 0.556 for Helvetica, and 0.556 * 0.92 = 0.51152 for Times.
  const bool scalar = code < 0xD800 || (code > 0xDFFF && code <= 0x10FFFF);
  std::string text;
  if (!scalar || code < 32 || (code >= 127 && code <= 159))
    text = "n";
  else
    base::append_utf8(text, static_cast<char32_t>(code));
  const double width = standard_font_text_width(text, 1.0);
  return *standard_kind == StandardFontKind::Times ? width * 0.92 : width;
}

// Decides whether encode_text may write a code. For a composite font a listed width is taken as a
// sign that the glyph is present; without one a subset font is refused, because it may lack the
// glyph.
bool PdfFont::usable_code(std::uint32_t code) const {
  if (composite) {
    const std::uint32_t cid = cid_of(code);
    if (cid_widths.contains(cid)) return true;
    if (std::ranges::any_of(width_ranges, [&](const WidthRange& r) { return r.first <= cid && cid <= r.last; }))
      return true;
    return !subset;
  }
  // A zero-width space is no space: TeX fonts leave code 32 empty, and words written with it
  // would run together on the page and in extracted text.
  if (code >= first_char && code - first_char < widths.size()) return widths[code - first_char] > 0;
  return widths.empty() && !subset;
}

// All or nothing: one character without a code makes the whole result nullopt, while empty text
// gives an empty vector. The lookup goes character by character, so a code that maps to several
// letters, such as an fi ligature, is never picked.
std::optional<std::vector<std::uint8_t>> PdfFont::encode_text(std::string_view text) const {
  std::map<std::string, std::uint32_t, std::less<>> reverse;
  for (const auto& [code, unicode] : to_unicode) {
    // Checked before insertion, so an unusable low code can't take the place of a usable higher
    // one with the same text.
    if (!usable_code(code)) continue;
    reverse.try_emplace(unicode, code);  // the map is ordered by code, so the smaller one stays
  }
  const std::size_t k = std::clamp<std::size_t>(max_code_len, 1, 4);
  std::vector<std::uint8_t> bytes;
  bool missing = false;
  base::for_each_code_point(text, [&](char32_t c) {
    if (missing) return;
    std::string one;
    base::append_utf8(one, c);
    const auto found = reverse.find(one);
    if (found == reverse.end()) {
      missing = true;
      return;
    }
    // High byte first, padded to the full length: with k = 2, code 0x41 becomes 00 41.
    for (std::size_t i = k; i-- > 0;) bytes.push_back(static_cast<std::uint8_t>(found->second >> (8 * i)));
  });
  if (missing) return std::nullopt;
  return bytes;
}

}  // namespace quirelet::fonts
