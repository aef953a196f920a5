/*
 * Turns the encoding data of PDF fonts into plain tables of codes and text, leaving the parsing of
 * CMaps, encodings and glyph names to pdf_interpret. Both CMap readers go through parse and treat
 * a stream that does not parse as one without entries. read_to_unicode_cmap and apply_differences
 * write into a map the caller owns and replace what a code already has, so the order of the calls
 * decides which text stays.
 */
#include "font_tables.hpp"

#include "quirelet/base/utf.hpp"
#include "quirelet/pdf-interpret/cmap.hpp"
#include "quirelet/pdf-interpret/font.hpp"
#include "quirelet/pdf-interpret/font_encoding.hpp"
#include "quirelet/pdf-interpret/glyph_list.hpp"

namespace quirelet::fonts {
namespace {

namespace pi = pdf_interpret;

// Bounds the work for one stream, because a few bytes of CMap can name an enormous range.
constexpr std::size_t kMaxInsertions = std::size_t{1} << 20;

// A page font reads the CMap the font embeds; a CMap it names by usecmap is taken from the
// predefined ones compiled into the renderer.
std::optional<pi::CMap> parse(std::span<const std::uint8_t> data) {
  auto cmap = pi::parse_cmap(data, pi::CMapResolver(pi::default_cmap_resolver));
  if (!cmap) return std::nullopt;
  return std::move(*cmap);
}

// Most significant byte first: 0x8140 with length 2 gives 81 40.
std::vector<std::uint8_t> code_bytes(std::uint32_t value, std::size_t length) {
  std::vector<std::uint8_t> bytes(length);
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * (length - 1 - i)));
  return bytes;
}

std::array<char32_t, 256> make_table(pi::BaseEncoding base) {
  std::array<char32_t, 256> table{};
  for (std::uint32_t code = 32; code < 256; ++code) {
    if (code == 127) continue;
    const auto name = pi::builtin_encoding_glyph_name(base, static_cast<std::uint8_t>(code));
    // A code without a glyph name, or whose name has no Unicode value, keeps the 0 it started
    // with.
    if (!name) continue;
    if (const auto value = pi::glyph_name_to_unicode(*name)) table[code] = *value;
  }
  return table;
}

}  // namespace

EncodingCmap read_encoding_cmap(std::span<const std::uint8_t> data) {
  EncodingCmap read;
  const auto cmap = parse(data);
  if (!cmap) return read;
  for (const pi::CMapCodespaceRange& range : cmap->codespace_ranges()) {
    // A code of zero bytes cannot be read from a string, so such a range is dropped.
    if (range.length == 0) continue;
    read.codespace_ranges.push_back(
        {code_bytes(range.low, range.length), code_bytes(range.high, range.length), range.length});
  }
  for (const auto& per_length : cmap->cid_ranges()) {
    for (const pi::CMap::CidRange& range : per_length) read.cid_ranges.push_back({range.low, range.high, range.value});
  }
  return read;
}

void read_to_unicode_cmap(std::span<const std::uint8_t> data, std::map<std::uint32_t, std::string>& map) {
  const auto cmap = parse(data);
  if (!cmap) return;
  // One budget covers all ranges of the stream. When it runs out, the entries written so far stay
  // in the map.
  std::size_t budget = kMaxInsertions;
  const auto pool = cmap->text_pool();
  for (const auto& per_length : cmap->unicode_ranges()) {
    for (const pi::CMap::UnicodeRange& range : per_length) {
      // The counter has 64 bits because a 32-bit one would wrap to 0 after 0xFFFFFFFF and never
      // pass a range.high of that value.
      for (std::uint64_t code = range.low; code <= range.high; ++code) {
        if (budget == 0) return;
        --budget;
        std::string text;
        // The head is the same for the whole range and only the last character moves with the
        // code: codes 10 to 12 with head "f" and last "a" give "fa", "fb" and "fc". A head that
        // reaches past the pool is cut short.
        for (std::uint32_t i = 0; i < range.head_length && range.head_offset + i < pool.size(); ++i)
          base::append_utf8(text, pool[range.head_offset + i]);
        base::append_utf8(text, static_cast<char32_t>(range.last + (code - range.low)));
        map[static_cast<std::uint32_t>(code)] = std::move(text);
      }
    }
  }
}

const std::array<char32_t, 256>& base_encoding_table(BaseEncoding table) {
  // All three tables are built on the first call and live until the program ends, so the returned
  // reference stays valid.
  static const std::array<char32_t, 256> standard = make_table(pi::BaseEncoding::Standard);
  static const std::array<char32_t, 256> winansi = make_table(pi::BaseEncoding::WinAnsi);
  static const std::array<char32_t, 256> macroman = make_table(pi::BaseEncoding::MacRoman);
  switch (table) {
    case BaseEncoding::WinAnsi: return winansi;
    case BaseEncoding::MacRoman: return macroman;
    case BaseEncoding::Standard: break;
  }
  return standard;
}

std::optional<std::string> glyph_name_text(std::string_view name) {
  std::u32string text;
  if (const auto listed = pi::glyph_list_text(name))
    text = *listed;
  else if (const auto value = pi::glyph_name_to_unicode(name))
    text = std::u32string(1, *value);
  else
    return std::nullopt;
  // The Latin ligature characters (U+FB00 ff to U+FB06 st) stand for their letters: an editor
  // that offers U+FB01 cannot write it back in a standard font, and nobody types it.
  static constexpr std::array<std::string_view, 7> kLigatureLetters = {"ff", "fi", "fl", "ffi", "ffl", "st", "st"};
  std::string utf8;
  for (const char32_t c : text) {
    // U+FB01 has index 1 and becomes "fi". The last two entries are equal because U+FB05, long s
    // with t, is also given as "st".
    if (c >= 0xFB00 && c <= 0xFB06)
      utf8 += kLigatureLetters[c - 0xFB00];
    else
      base::append_utf8(utf8, c);
  }
  return utf8;
}

void apply_differences(const cos::CosArray& differences, std::map<std::uint32_t, std::string>& map) {
  std::uint32_t code = 0;
  for (const cos::CosObject& item : differences) {
    if (const auto number = item.integer_value()) {
      // Clamping keeps a negative number from wrapping to a huge code: -5 becomes 0.
      code = static_cast<std::uint32_t>(std::clamp<std::int64_t>(*number, 0, 0xFFFFFFFF));
      continue;
    }
    const auto name = item.name();
    if (!name) continue;
    if (auto text = glyph_name_text(*name)) map[code] = std::move(*text);
    // Names after an unknown one keep their places: in [65 /A /unknown /C], with the middle name
    // not recognised, C still lands on 67.
    ++code;
  }
}

}  // namespace quirelet::fonts
