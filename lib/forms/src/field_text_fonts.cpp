#include "field_text_fonts.hpp"

#include <algorithm>
#include <set>

#include "quirelet/annot/values.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/fonts/japanese_faces.hpp"
#include "quirelet/fonts/standard_fonts.hpp"

namespace quirelet::forms::detail {
namespace {

// Enough fonts for a long value in Japanese; characters past them are written as "?".
constexpr std::size_t kMostFonts = 16;

// What the field's font writes itself: WinAnsi characters, and the control characters it has
// always written (tab as a space, the others as "?"), which no face would draw either.
bool field_font_writes(char32_t c) {
  return c < 0xA0 || fonts::winansi_code_for_char(c).has_value();
}

// Hebrew and Arabic would need laying out right to left, and Arabic shaping; drawn glyph after
// glyph they would read wrongly, so they stay "?".
bool right_to_left(char32_t c) {
  return (c >= 0x590 && c <= 0x8FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

// The wide-coverage face first, then the Japanese faces for what it lacks.
std::vector<const fonts::JapaneseFallbackFont*> fallback_candidates() {
  std::vector<const fonts::JapaneseFallbackFont*> faces{&fonts::builtin_unicode_face()};
  for (const fonts::JapaneseFallbackFont* face : fonts::choose_fallback_face(false, false)) faces.push_back(face);
  return faces;
}

}  // namespace

FieldTextFonts::FieldTextFonts(cos::CosDocument& doc, std::span<const std::string> texts, std::string field_font,
                               std::optional<fonts::UnicodeCmapForm> unicode)
    : field_font_(std::move(field_font)), unicode_(unicode) {
  if (unicode_) return;
  // In order of first appearance, each once.
  std::vector<char32_t> wanted;
  std::set<char32_t> seen;
  for (const std::string& text : texts) {
    base::for_each_code_point(text, [&](char32_t c) {
      if (!field_font_writes(c) && !right_to_left(c) && seen.insert(c).second) wanted.push_back(c);
    });
  }
  if (wanted.empty()) return;
  const std::vector<fonts::FallbackFace> faces = fonts::open_fallback_faces(fallback_candidates());
  std::vector<fonts::FallbackCharacter> drawable;
  for (const char32_t c : wanted) {
    if (drawable.size() == kMostFonts * fonts::kMaxFallbackCharacters) break;
    const auto face =
        std::ranges::find_if(faces, [&](const fonts::FallbackFace& f) { return fonts::face_draws(f, c); });
    if (face != faces.end()) drawable.push_back({c, static_cast<std::size_t>(face - faces.begin())});
  }
  for (std::size_t first = 0; first < drawable.size(); first += fonts::kMaxFallbackCharacters) {
    const std::size_t count = std::min(fonts::kMaxFallbackCharacters, drawable.size() - first);
    auto built = fonts::build_type3_fallback_font(doc, faces, std::span(drawable).subspan(first, count), "QZFallback");
    if (!built) continue;  // cannot happen for characters the faces were seen to draw
    std::string name = "QZFb" + std::to_string(fonts_.size() + 1);
    if (name == field_font_) name += "_";
    for (const fonts::FallbackGlyph& glyph : built->glyphs) glyphs_[glyph.character] = {fonts_.size(), glyph};
    fonts_.push_back({std::move(name), std::move(built->font)});
  }
}

const FieldTextFonts::Placed* FieldTextFonts::placed(char32_t c) const {
  const auto found = glyphs_.find(c);
  return found == glyphs_.end() ? nullptr : &found->second;
}

std::vector<std::uint8_t> FieldTextFonts::field_font_codes(std::string_view text) const {
  return unicode_ ? fonts::encode_unicode_cmap_text(text, *unicode_) : fonts::encode_single_byte_text(text);
}

double FieldTextFonts::width(std::string_view text, double size) const {
  if (unicode_) return fonts::cjk_text_width(text, size);
  if (glyphs_.empty()) return fonts::standard_font_text_width(text, size);
  double total = 0;
  std::string run;
  base::for_each_code_point(text, [&](char32_t c) {
    if (const Placed* glyph = placed(c)) {
      total += glyph->glyph.advance * size;
      return;
    }
    base::append_utf8(run, c);
  });
  return total + fonts::standard_font_text_width(run, size);
}

void FieldTextFonts::select(std::string& out, std::optional<std::size_t> font, double size) {
  if (font == current_) return;
  out += "/" + (font ? fonts_[*font].name : field_font_) + " " + annot::format_number(size) + " Tf ";
  current_ = font;
}

void FieldTextFonts::write_text_at(std::string& out, double x, double y, std::string_view text, double size) {
  out += "1 0 0 1 " + annot::format_number(x) + " " + annot::format_number(y) + " Tm ";
  // Runs of one font each; an empty text is one empty run of the font in use.
  std::vector<std::pair<std::optional<std::size_t>, std::vector<std::uint8_t>>> runs;
  std::string pending;
  const auto close_field_run = [&] {
    if (pending.empty()) return;
    runs.emplace_back(std::nullopt, field_font_codes(pending));
    pending.clear();
  };
  base::for_each_code_point(text, [&](char32_t c) {
    const Placed* glyph = placed(c);
    if (glyph == nullptr) {
      base::append_utf8(pending, c);
      return;
    }
    close_field_run();
    if (runs.empty() || runs.back().first != glyph->font) runs.emplace_back(glyph->font, std::vector<std::uint8_t>{});
    runs.back().second.push_back(glyph->glyph.code);
  });
  close_field_run();
  if (runs.empty()) runs.emplace_back(current_, std::vector<std::uint8_t>{});
  for (std::size_t i = 0; i < runs.size(); ++i) {
    select(out, runs[i].first, size);
    const auto literal = fonts::pdf_literal_string(runs[i].second);
    out.append(literal.begin(), literal.end());
    out += i + 1 < runs.size() ? " Tj " : " Tj\n";
  }
}

void FieldTextFonts::add_resources(cos::CosDictionary& fonts) {
  for (Font& font : fonts_) fonts.set(font.name, std::move(font.dictionary));
}

}  // namespace quirelet::forms::detail
