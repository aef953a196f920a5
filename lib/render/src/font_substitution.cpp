/*
 * Puts a layer in front of a wrapped resolver that answers named-font queries from a table of
 * Japanese faces. A query must be a Fallback one without another script's collection; its name and
 * serif flag then pick a family, and its weight can pick a bold face. The same query goes to the
 * wrapped resolver when either condition fails or the table yields no face.
 */
#include "font_substitution.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace quirelet::render {
namespace {

using fonts::JapaneseFallbackFont;
using pdf_interpret::CharacterCollection;
using pdf_interpret::FontProgram;
using pdf_interpret::FontQuery;
using pdf_interpret::FontRequest;

// Tested in this order, after "min": Japanese Gothic (sans) font names carry one of these.
constexpr std::array<std::string_view, 5> kGothicKeys{"goth", "kakugo", "kozgo", "kaku", "maru"};

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// Both strings must match exactly. The result points into the span's storage, so it lives only as
// long as the table does; no match gives null.
const JapaneseFallbackFont* find_face(std::span<const JapaneseFallbackFont> faces, std::string_view family,
                                      std::string_view style) {
  const auto found = std::ranges::find_if(
      faces, [&](const JapaneseFallbackFont& face) { return face.family == family && face.style == style; });
  return found == faces.end() ? nullptr : &*found;
}

// A preferred family comes first, then a looser choice for the same style, so a table without the
// BIZ faces still works. Gothic takes any face at all before giving up. Null tells the caller to
// use the wrapped resolver.
const JapaneseFallbackFont* choose_face(std::span<const JapaneseFallbackFont> faces, JapaneseFamily family, bool bold) {
  if (family == JapaneseFamily::Gothic) {
    if (const auto* face = find_face(faces, "BIZ UDPGothic", bold ? "Bold" : "Regular")) return face;
    const auto sans_first = fonts::japanese_sans_first_faces(faces);
    if (!sans_first.empty()) return sans_first.front();
    return faces.empty() ? nullptr : &faces.front();
  }
  // The Mincho faces have no bold member; weight does not change the choice.
  if (const auto* face = find_face(faces, "BIZ UDMincho", "Regular")) return face;
  const auto candidates = fonts::choose_fallback_face(true, false, faces);
  return candidates.empty() ? nullptr : candidates.front();
}

}  // namespace

// Key order decides mixed names: "Gemini Gothic" contains "min" and so becomes Mincho. An empty
// name matches no key and is left to the serif flag.
JapaneseFamily classify_japanese_family(std::string_view name, bool serif) noexcept {
  const std::string lower = ascii_lower(name);
  if (lower.contains("min")) return JapaneseFamily::Mincho;
  for (const auto key : kGothicKeys) {
    if (lower.contains(key)) return JapaneseFamily::Gothic;
  }
  return serif ? JapaneseFamily::Mincho : JapaneseFamily::Gothic;
}

bool has_other_script_collection(const FontRequest& request) noexcept {
  if (!request.collection) return false;
  const auto kind = request.collection->kind;
  return kind != CharacterCollection::Kind::Japan1 && kind != CharacterCollection::Kind::Identity;
}

std::optional<FontProgram> resolve_substituted_font(const pdf_interpret::FontResolver& fallback, const FontQuery& query,
                                                    std::span<const JapaneseFallbackFont> faces) {
  const auto* named = std::get_if<FontQuery::Fallback>(&query.value);
  if (named == nullptr || has_other_script_collection(named->request)) return fallback(query);
  const FontRequest& request = named->request;
  // Either sign is enough: weight 400 with the bold flag is bold, weight 500 without it is not.
  const bool bold = request.weight >= 600 || request.bold;
  const auto family = classify_japanese_family(request.base_font.value_or(""), request.serif);
  const auto* face = choose_face(faces, family, bold);
  if (face == nullptr) return fallback(query);
  return FontProgram{fonts::face_program(*face), 0};
}

pdf_interpret::FontResolver substitute_font(pdf_interpret::FontResolver fallback) {
  return pdf_interpret::FontResolver(
      [fallback = std::move(fallback)](const FontQuery& query) { return resolve_substituted_font(fallback, query); });
}

}  // namespace quirelet::render
