/*
 * Works out advance widths for the 256 codes of a simple font that carries no Widths array. The
 * base font name selects a set of standard metrics, the Encoding entry and its Differences turn
 * each code into a glyph name, and that name is looked up in the metrics. Codes without a result
 * stay empty, so the caller can fall back to an estimate, as PdfFont::glyph_width does.
 */
#include "quirelet/fonts/standard_widths.hpp"

#include <string>
#include <string_view>

#include "quirelet/pdf-interpret/font_encoding.hpp"
#include "quirelet/pdf-interpret/standard_fonts.hpp"
#include "quirelet/pdf-interpret/standard_metrics.hpp"

namespace quirelet::fonts {
namespace {

namespace pi = pdf_interpret;

// Callers keep the returned reference in a variable for as long as they use names or arrays taken
// from it.
cos::ObjectRef resolve(const cos::CosDocument& document, const cos::CosObject* value) {
  return value == nullptr ? nullptr : document.resolve(*value);
}

bool has(std::string_view lower, std::string_view word) {
  return lower.find(word) != std::string_view::npos;
}

// Exact standard names first, then the family words readers match on (Arial is Helvetica,
// "TimesNewRoman,Bold" is Times-Bold); a name that fits no family is drawn as Helvetica.
pi::StandardFont standard_font_for(std::string_view base_font) {
  const std::string_view name = pi::strip_subset_prefix(base_font);
  if (const auto exact = pi::standard_font_from_name(name)) return *exact;
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // These two are tested before the style words because they have no bold or italic members.
  if (has(lower, "dingbats")) return pi::StandardFont::ZapfDingbats;
  if (has(lower, "symbol")) return pi::StandardFont::Symbol;
  const bool bold = has(lower, "bold") || has(lower, "black") || has(lower, "heavy") || has(lower, "demi");
  const bool italic = has(lower, "italic") || has(lower, "oblique");
  const pi::StandardFamily family = has(lower, "courier") || has(lower, "mono") ? pi::StandardFamily::Courier
                                    : has(lower, "times")                       ? pi::StandardFamily::Times
                                                                                : pi::StandardFamily::Helvetica;
  return pi::standard_family_member(family, bold, italic);
}

pi::BaseEncoding base_encoding(std::optional<std::string_view> name) {
  if (name == "WinAnsiEncoding") return pi::BaseEncoding::WinAnsi;
  if (name == "MacRomanEncoding") return pi::BaseEncoding::MacRoman;
  if (name == "MacExpertEncoding") return pi::BaseEncoding::MacExpert;
  if (name == "StandardEncoding") return pi::BaseEncoding::Standard;
  // An absent or unknown name ends here too, which leaves the choice of table to builtin_name.
  return pi::BaseEncoding::BuiltIn;
}

// A named encoding applies whatever the font is. BuiltIn depends on the font: Symbol and
// ZapfDingbats have code tables of their own, and the text fonts use the standard encoding.
std::optional<std::string> builtin_name(pi::StandardFont font, pi::BaseEncoding base, std::uint8_t code) {
  std::optional<std::string_view> name;
  if (base != pi::BaseEncoding::BuiltIn) {
    name = pi::builtin_encoding_glyph_name(base, code);
  } else if (font == pi::StandardFont::Symbol) {
    name = pi::symbol_encoding_glyph_name(code);
  } else if (font == pi::StandardFont::ZapfDingbats) {
    name = pi::zapf_dingbats_encoding_glyph_name(code);
  } else {
    name = pi::builtin_encoding_glyph_name(pi::BaseEncoding::Standard, code);
  }
  if (!name) return std::nullopt;
  return std::string(*name);
}

}  // namespace

std::optional<StandardCodeWidths> standard_code_widths(const cos::CosDocument& document,
                                                       const cos::CosDictionary& font) {
  const auto subtype = font.get_name("Subtype");
  // A missing Subtype compares unequal to all three names, so it gives nullopt as well.
  if (subtype != "Type1" && subtype != "MMType1" && subtype != "TrueType") return std::nullopt;
  if (const cos::ObjectRef widths = resolve(document, font.get("Widths")); widths && widths->as_array() != nullptr)
    return std::nullopt;
  const cos::ObjectRef base_font = resolve(document, font.get("BaseFont"));
  const pi::StandardFont standard =
      standard_font_for(base_font && base_font->name() ? *base_font->name() : std::string_view("Helvetica"));

  pi::BaseEncoding base = pi::BaseEncoding::BuiltIn;
  std::array<std::optional<std::string>, 256> differences;
  const cos::ObjectRef encoding = resolve(document, font.get("Encoding"));
  if (encoding && encoding->name()) {
    base = base_encoding(encoding->name());
  } else if (const cos::CosDictionary* dict = encoding ? encoding->dictionary_of() : nullptr) {
    base = base_encoding(dict->get_name("BaseEncoding"));
    const cos::ObjectRef list = resolve(document, dict->get("Differences"));
    if (const cos::CosArray* items = list ? list->as_array() : nullptr) {
      // The running code is empty until a number sets it, and names met before that are dropped.
      // For [39 /quotesingle 96 /grave /a] the names land on 39, 96 and 97.
      std::optional<std::size_t> code;
      for (const cos::CosObject& item : *items) {
        if (const auto number = item.as_number()) {
          // The range test comes before the cast, which is undefined for a negative or oversized
          // double. A number out of range also drops the names after it, until the next valid
          // number.
          code = *number >= 0 && *number < 256 ? std::optional(static_cast<std::size_t>(*number)) : std::nullopt;
        } else if (const auto name = item.name(); name && code) {
          // The count can pass 255 when several names follow a high number, and the names beyond
          // it are ignored.
          if (*code < 256) differences[*code] = std::string(*name);
          ++*code;
        }
      }
    }
  }

  StandardCodeWidths widths;
  for (std::size_t code = 0; code < widths.size(); ++code) {
    // A name from Differences wins over the one from the base encoding.
    const std::optional<std::string> name =
        differences[code] ? differences[code] : builtin_name(standard, base, static_cast<std::uint8_t>(code));
    if (!name) continue;
    // The metrics are in thousandths: 722 is stored as 0.722, so glyph_width returns it without
    // applying scale.
    if (const auto width = pi::standard_advance_width(standard, *name)) widths[code] = *width / 1000.0;
  }
  return widths;
}

}  // namespace quirelet::fonts
