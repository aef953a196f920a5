/*
 * Maps PDF font dictionaries onto the standard fonts and supplies their program bytes. Two routes
 * lead to a StandardFont: match_standard_font judges by the BaseFont name and may find nothing,
 * while FontRequest::read followed by substitute_standard_font settles on one from the flags and
 * name. A FontResolver then turns a query into a FontProgram, by default from the compiled-in data
 * behind standard_font_program. The numeric order of StandardFont ties the name table, the family
 * arithmetic and the program array together, so these must change in step.
 */
#include "quirelet/pdf-interpret/standard_fonts.hpp"

#include <array>
#include <cmath>

#include "embedded_fonts.hpp"
#include "quirelet/base/byte_views.hpp"

namespace quirelet::pdf_interpret {
namespace {

// Indexed by the numeric value of StandardFont. Each of the first three families runs regular,
// bold, italic, bold italic, which standard_family_member relies on.
constexpr std::array<std::string_view, kStandardFontCount> kNames = {
    "Helvetica",    "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Courier",      "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
    "Times-Roman",  "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
    "ZapfDingbats", "Symbol",
};

// Flags of a font descriptor that a font request reads.
constexpr std::uint32_t kFixedPitch = 1;
constexpr std::uint32_t kSerif = 2;
constexpr std::uint32_t kItalic = 64;
constexpr std::uint32_t kSmallCap = 131072;

// Folds only A to Z and leaves other bytes alone, so the result does not depend on the locale.
std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// Returns an owned string because strip_subset_prefix yields only a view into its argument.
std::optional<std::string> read_name_without_prefix(const SyntaxDict& dict, std::string_view key) {
  const auto name = dict.get_name(key);
  if (!name) return std::nullopt;
  return std::string(strip_subset_prefix(name->as_str()));
}

// Whether the ItalicAngle of the descriptor makes the font italic; nothing when it is no
// number (direct or by reference), so that the name decides.
std::optional<bool> italic_from_angle(const std::optional<SyntaxDict>& descriptor) {
  if (!descriptor) return std::nullopt;
  const auto angle = descriptor->get_f32("ItalicAngle");  // a reference is resolved
  if (!angle) return std::nullopt;
  // The sign does not matter: -12 gives true and 0 gives false. NaN counts as italic.
  return *angle != 0 || std::isnan(*angle);
}

// The enumerator comes from the position: UltraCondensed at index 0 becomes 1 and SemiExpanded at
// index 4 becomes 5, so FontStretch must number these names 1 to 8 in this order. A name outside
// the table gives Normal.
FontStretch stretch_from_name(std::string_view name) noexcept {
  constexpr std::array<std::string_view, 8> kStretches = {"UltraCondensed", "ExtraCondensed", "Condensed",
                                                          "SemiCondensed",  "SemiExpanded",   "Expanded",
                                                          "ExtraExpanded",  "UltraExpanded"};
  for (std::size_t i = 0; i < kStretches.size(); ++i) {
    if (name == kStretches[i]) return static_cast<FontStretch>(i + 1);
  }
  return FontStretch::Normal;
}

}  // namespace

// There is no range check, so font has to be a real enumerator.
std::string_view standard_font_name(StandardFont font) noexcept {
  return kNames[static_cast<std::size_t>(font)];
}

// The comparison is exact and case-sensitive: "Arial" or "helvetica" finds nothing here and is
// left to the word search in match_standard_font.
std::optional<StandardFont> standard_font_from_name(std::string_view name) noexcept {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<StandardFont>(i);
  }
  return std::nullopt;
}

// Computes an index into kNames. Courier with bold and italic is 4 + 2 + 1 = 7,
// Courier-BoldOblique; a family that is neither Helvetica nor Courier starts at 8.
StandardFont standard_family_member(StandardFamily family, bool bold, bool italic) noexcept {
  const int first = family == StandardFamily::Helvetica ? 0 : family == StandardFamily::Courier ? 4 : 8;
  return static_cast<StandardFont>(first + (italic ? 2 : 0) + (bold ? 1 : 0));
}

// Registry "Adobe" with a listed ordering is reduced to its Kind, and the two strings are not
// stored. Other pairs become Kind::Other and keep copies of both, since the kind alone no longer
// identifies them. The supplement is kept either way.
CharacterCollection CharacterCollection::from_parts(std::span<const std::uint8_t> registry,
                                                    std::span<const std::uint8_t> ordering, std::int32_t supplement) {
  const std::string_view reg = base::text_view(registry);
  const std::string_view ord = base::text_view(ordering);
  CharacterCollection collection;
  collection.supplement = supplement;
  constexpr std::array<std::pair<std::string_view, Kind>, 5> kOrderings = {{{"Japan1", Kind::Japan1},
                                                                            {"GB1", Kind::GB1},
                                                                            {"CNS1", Kind::CNS1},
                                                                            {"Korea1", Kind::Korea1},
                                                                            {"Identity", Kind::Identity}}};
  if (reg == "Adobe") {
    for (const auto& [text, kind] : kOrderings) {
      if (ord == text) {
        collection.kind = kind;
        return collection;
      }
    }
  }
  collection.kind = Kind::Other;
  collection.registry.assign(registry.begin(), registry.end());
  collection.ordering.assign(ordering.begin(), ordering.end());
  return collection;
}

// Strips only when the first plus sign stands at index 6: "ABCDEF+Arial" gives "Arial", while
// "ABC+Arial" comes back whole. The six characters themselves are not examined. The result points
// into the caller's text.
std::string_view strip_subset_prefix(std::string_view name) noexcept {
  return name.find('+') == 6 ? name.substr(7) : name;
}

std::optional<std::string> read_base_font(const SyntaxDict& dict) {
  return read_name_without_prefix(dict, "BaseFont");
}

// The descriptor is read before the name because the name may add italic to what the flags said.
// Bold is taken from the name alone; FontWeight is only recorded.
FontRequest FontRequest::read(const SyntaxDict& dict, const std::optional<SyntaxDict>& descriptor) {
  FontRequest request;
  request.base_font = read_base_font(dict);
  if (descriptor) {
    request.font_name = read_name_without_prefix(*descriptor, "FontName");
    if (const auto family = descriptor->get_name("FontFamily")) request.font_family = std::string(family->as_str());
    if (const auto stretch = descriptor->get_name("FontStretch"))
      request.stretch = stretch_from_name(stretch->as_str());
    request.weight = descriptor->get_u32("FontWeight").value_or(400);
    if (const auto flags = descriptor->get_u32("Flags")) {
      request.fixed_pitch = (*flags & kFixedPitch) != 0;
      request.serif = (*flags & kSerif) != 0;
      request.italic = (*flags & kItalic) != 0;
      request.small_cap = (*flags & kSmallCap) != 0;
    }
  }
  // Only the spellings "Italic" and "Bold" count here, case included. A name without "Italic"
  // leaves the flag's answer in place.
  if (request.base_font) {
    if (request.base_font->find("Italic") != std::string::npos) request.italic = true;
    request.bold = request.base_font->find("Bold") != std::string::npos;
  }
  return request;
}

FontResolver::FontResolver() : FontResolver(Function(default_font_resolver)) {}

// The callable sits behind a shared pointer to const, so copies of a resolver share one function.
FontResolver::FontResolver(Function function) : function_(std::make_shared<const Function>(std::move(function))) {}

std::optional<FontProgram> FontResolver::operator()(const FontQuery& query) const {
  // Calling an empty std::function would throw, so a null pointer and an empty function both count
  // as finding no font.
  if (!function_ || !*function_) return std::nullopt;
  return (*function_)(query);
}

const base::SharedBytes& standard_font_program(StandardFont font) {
  // Built once, on first use, from the compiled-in data; only read afterwards.
  static const std::array<base::SharedBytes, kStandardFontCount> kPrograms = [] {
    std::array<base::SharedBytes, kStandardFontCount> programs;
    for (std::size_t i = 0; i < programs.size(); ++i) {
      const auto data = embedded_standard_font_program(i);
      // Slot i must hold the program of the StandardFont with value i, because the lookup below
      // indexes by that value.
      programs[i] = base::SharedBytes(std::vector<std::uint8_t>(data.begin(), data.end()));
    }
    return programs;
  }();
  return kPrograms[static_cast<std::size_t>(font)];
}

// Both kinds of query end in a built-in program, so this resolver does not answer nullopt: a
// Standard query names its font, and a Fallback query is first reduced to one.
std::optional<FontProgram> default_font_resolver(const FontQuery& query) {
  if (const auto* standard = std::get_if<FontQuery::Standard>(&query.value)) {
    return FontProgram{standard_font_program(standard->font), 0};
  }
  return FontProgram{
      standard_font_program(substitute_standard_font(std::get<FontQuery::Fallback>(query.value).request)), 0};
}

// Fixed pitch outranks serif, so flags with both bits set give Courier. With neither, the family
// is Helvetica.
StandardFont substitute_standard_font(const FontRequest& request) noexcept {
  const StandardFamily family = request.fixed_pitch ? StandardFamily::Courier
                                : request.serif     ? StandardFamily::Times
                                                    : StandardFamily::Helvetica;
  return standard_family_member(family, request.bold, request.italic);
}

std::optional<StandardMatch> match_standard_font(const SyntaxDict& dict, const std::optional<SyntaxDict>& descriptor) {
  const auto base_font = read_base_font(dict);
  if (!base_font) return std::nullopt;
  // An exact name settles the matter before the descriptor is looked at: "Helvetica" with a
  // FontWeight of 700 stays Helvetica.
  if (const auto exact = standard_font_from_name(*base_font)) return StandardMatch{*exact, true};

  const std::string lower = ascii_lower(*base_font);
  const auto has = [&lower](std::string_view word) { return lower.find(word) != std::string::npos; };
  const auto weight = descriptor ? descriptor->get_u32("FontWeight") : std::nullopt;
  const bool bold = (weight && *weight >= 700) || has("bold") || has("demi");
  // The angle can only add italic. When it is zero or missing, the words in the name still decide.
  const bool italic = italic_from_angle(descriptor).value_or(false) || has("italic") || has("oblique");

  struct FamilyWord {
    std::string_view word;
    std::optional<StandardFamily> family;  // none: ZapfDingbats
    bool exact;
  };
  // The first word found wins, so order matters: "sans" stands before "serif" so that a name like
  // "sans-serif" becomes Helvetica and not Times. Symbol has no row and is reached only by its
  // exact name.
  constexpr std::array<FamilyWord, 9> kWords = {{
      {"helvetica", StandardFamily::Helvetica, true},
      {"arial", StandardFamily::Helvetica, false},
      {"sans", StandardFamily::Helvetica, false},
      {"courier", StandardFamily::Courier, true},
      {"mono", StandardFamily::Courier, false},
      {"times", StandardFamily::Times, true},
      {"serif", StandardFamily::Times, false},
      {"zapfdingbats", std::nullopt, false},
      {"dingbats", std::nullopt, false},
  }};
  for (const FamilyWord& word : kWords) {
    if (!has(word.word)) continue;
    // Bold and italic are dropped here, since ZapfDingbats has a single entry in kNames.
    if (!word.family) return StandardMatch{StandardFont::ZapfDingbats, word.exact};
    return StandardMatch{standard_family_member(*word.family, bold, italic), word.exact};
  }
  return std::nullopt;
}

}  // namespace quirelet::pdf_interpret
