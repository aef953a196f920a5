#include "quirelet/edit/text_fallback.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "object_store.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/edit/content_edits.hpp"
#include "quirelet/fonts/glyph_outline.hpp"
#include "quirelet/fonts/japanese_faces.hpp"

namespace quirelet::edit {
namespace {

constexpr std::string_view kMissingFace =
    "this text needs Vellumor's Japanese fallback font, which this build doesn't include (official releases do; "
    "to build it in, set ORVANE_FONTS_DIR to a orvane-fonts checkout)";

constexpr std::string_view kCMapHead =
    "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CMapType 2 def\n1 begincodespacerange\n"
    "<01> <FF>\nendcodespacerange\n";
constexpr std::string_view kCMapTail = "endbfchar\nendcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";

// Upper-case hexadecimal of at least `width` digits.
std::string hex(std::uint32_t value, int width) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*X", width, value);
  return buffer;
}

bool respaced_script(char32_t c) {
  return (c >= 0x370 && c <= 0x52F) || (c >= 0x1F00 && c <= 0x1FFF);
}

std::string utf16_hex(char32_t c) {
  if (c < 0x10000) return hex(static_cast<std::uint32_t>(c), 4);
  const std::uint32_t v = static_cast<std::uint32_t>(c) - 0x10000;
  return hex(0xD800 + (v >> 10), 4) + hex(0xDC00 + (v & 0x3FF), 4);
}

cos::CosObject unfiltered_stream(std::string_view data) {
  cos::CosDictionary dict;
  dict.set("Length", cos::CosObject(static_cast<std::int64_t>(data.size())));
  return cos::CosObject(cos::CosStream::make(std::move(dict), cos::Bytes(data.begin(), data.end())));
}

EditError outline_error(fonts::GlyphOutlineError error, char32_t c) {
  switch (error) {
    case fonts::GlyphOutlineError::FontUnavailable: return EditError::message(std::string(kMissingFace));
    case fonts::GlyphOutlineError::TooComplex:
      return EditError::message("Japanese fallback glyph U+" + hex(static_cast<std::uint32_t>(c), 4) +
                                " is too complex");
    case fonts::GlyphOutlineError::NoGlyph: break;
  }
  return EditError::message("no fallback font has a glyph for U+" + hex(static_cast<std::uint32_t>(c), 4));
}

std::string glyph_procedure(const fonts::GlyphOutline& outline, double shift, double advance) {
  std::string proc;
  long long llx = 0, lly = 0, urx = 0, ury = 0;
  if (!outline.contours.empty()) {
    llx = static_cast<long long>(std::floor((outline.xmin + shift) * 1000));
    lly = static_cast<long long>(std::floor(outline.ymin * 1000));
    urx = static_cast<long long>(std::ceil((outline.xmax + shift) * 1000));
    ury = static_cast<long long>(std::ceil(outline.ymax * 1000));
  }
  proc += format_glyph_number(advance * 1000) + " 0 " + std::to_string(llx) + " " + std::to_string(lly) + " " +
          std::to_string(urx) + " " + std::to_string(ury) + " d1\n";
  for (const fonts::Contour& contour : outline.contours) {
    for (std::size_t i = 0; i < contour.size(); ++i) {
      proc += format_glyph_number((contour[i].x + shift) * 1000) + " " + format_glyph_number(contour[i].y * 1000) +
              (i == 0 ? " m\n" : " l\n");
    }
    proc += "h\n";
  }
  proc += "f\n";
  return proc;
}

}  // namespace

std::string format_glyph_number(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, value - std::trunc(value) == 0 ? "%.0f" : "%.4f", value);
  std::string text = buffer;
  if (value - std::trunc(value) == 0) return text;
  while (text.ends_with('0')) text.pop_back();
  if (text.ends_with('.')) text.pop_back();
  return text;
}

std::optional<std::vector<std::uint8_t>> encode_text_with_table(const std::vector<FallbackGlyph>& glyphs,
                                                                std::string_view text) {
  std::vector<std::uint8_t> bytes;
  bool missing = false;
  base::for_each_code_point(text, [&](char32_t c) {
    const auto found = std::ranges::find(glyphs, c, &FallbackGlyph::character);
    if (found == glyphs.end())
      missing = true;
    else
      bytes.push_back(found->code);
  });
  if (missing) return std::nullopt;
  return bytes;
}

std::expected<FallbackFont, EditError> replace_text_with_fallback_font(cos::CosDocument& document,
                                                                       cos::CosDictionary& font_resources,
                                                                       std::string_view text,
                                                                       fonts::FontFamilyClass family_class, bool bold) {
  const auto faces = fonts::choose_fallback_face(family_class == fonts::FontFamilyClass::Serif, bold);
  std::u32string chars;
  bool too_many = false;
  base::for_each_code_point(text, [&](char32_t c) {
    if (too_many || chars.find(c) != std::u32string::npos) return;
    if (chars.size() >= kMaxFallbackCharacters)
      too_many = true;
    else
      chars.push_back(c);
  });
  if (too_many) return std::unexpected(EditError::message("Japanese replacement has too many unique characters"));
  if (chars.empty()) return std::unexpected(EditError::message("replacement text is empty"));
  if (faces.empty()) return std::unexpected(EditError::message(std::string(kMissingFace)));
  // Each candidate is opened once; a face that cannot be opened has no glyph for anything.
  const fonts::JapaneseFallbackFont* face = faces.front();
  std::optional<fonts::OutlineFace> opened;
  for (const fonts::JapaneseFallbackFont* candidate : faces) {
    auto trial = fonts::OutlineFace::open(candidate->data);
    if (trial &&
        std::ranges::all_of(chars, [&](char32_t c) { return fonts::glyph_outline_for_char(*trial, c).has_value(); })) {
      face = candidate;
      opened = std::move(trial);
      break;
    }
  }
  if (!opened) opened = fonts::OutlineFace::open(face->data);

  std::string to_unicode(kCMapHead);
  to_unicode += std::to_string(chars.size()) + " beginbfchar\n";
  cos::CosDictionary char_procs;
  cos::CosArray differences{cos::CosObject(std::int64_t{1})};
  cos::CosArray widths;
  FallbackFont result;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    const auto code = static_cast<std::uint8_t>(i + 1);
    const std::string name = "g" + hex(code, 2);
    auto outline = opened ? fonts::glyph_outline_for_char(*opened, c)
                          : std::expected<fonts::GlyphOutline, fonts::GlyphOutlineError>(
                                std::unexpect, fonts::GlyphOutlineError::NoGlyph);
    if (!outline) return std::unexpected(outline_error(outline.error(), c));
    double shift = 0;
    double advance = outline->advance;
    const double ink = outline->xmax - outline->xmin;
    if (respaced_script(c) && !outline->contours.empty() && ink > 0 && advance > ink) {
      shift = 0.05 - outline->xmin;
      advance = ink + 0.1;
    }
    const std::uint32_t proc =
        detail::add_object(document, unfiltered_stream(glyph_procedure(*outline, shift, advance)));
    char_procs.set(name, cos::CosObject(cos::ObjectId{proc, 0}));
    differences.push_back(cos::CosObject::new_name(name));
    widths.emplace_back(std::round(advance * 1000));
    to_unicode += "<" + hex(code, 2) + "> <" + utf16_hex(c) + ">\n";
    result.glyphs.push_back({c, code, advance});
  }
  to_unicode += kCMapTail;
  const std::uint32_t cmap = detail::add_object(document, unfiltered_stream(to_unicode));

  cos::CosDictionary encoding;
  encoding.set("Type", cos::CosObject::new_name("Encoding"));
  encoding.set("Differences", cos::CosObject(std::move(differences)));
  cos::CosDictionary descriptor;
  descriptor.set("Type", cos::CosObject::new_name("FontDescriptor"));
  descriptor.set("FontName", cos::CosObject::new_name(
                                 strip_ascii_char(std::string(face->family) + "-" + std::string(face->style), ' ')));
  descriptor.set("FontFamily", cos::CosObject::new_string(face->family));
  descriptor.set("Flags", cos::CosObject(std::int64_t{face->family.find("Mincho") != std::string_view::npos ? 6 : 4}));
  descriptor.set("ItalicAngle", cos::CosObject(std::int64_t{0}));
  const std::uint32_t descriptor_number = detail::add_object(document, cos::CosObject(std::move(descriptor)));

  cos::CosDictionary font;
  font.set("Type", cos::CosObject::new_name("Font"));
  font.set("Subtype", cos::CosObject::new_name("Type3"));
  font.set("Name", cos::CosObject::new_name("QZJapanese"));
  font.set("FontDescriptor", cos::CosObject(cos::ObjectId{descriptor_number, 0}));
  font.set("FontBBox",
           cos::CosObject(cos::CosArray{std::int64_t{0}, std::int64_t{-300}, std::int64_t{1000}, std::int64_t{1000}}));
  font.set("FontMatrix", cos::CosObject(cos::CosArray{0.001, std::int64_t{0}, std::int64_t{0}, 0.001, std::int64_t{0},
                                                      std::int64_t{0}}));
  font.set("FirstChar", cos::CosObject(std::int64_t{1}));
  font.set("LastChar", cos::CosObject(static_cast<std::int64_t>(chars.size())));
  font.set("Widths", cos::CosObject(std::move(widths)));
  font.set("Encoding", cos::CosObject(std::move(encoding)));
  font.set("CharProcs", cos::CosObject(std::move(char_procs)));
  font.set("ToUnicode", cos::CosObject(cos::ObjectId{cmap, 0}));

  std::string resource = "QZJp";
  for (int n = 1; font_resources.contains(resource); ++n) resource = "QZJp" + std::to_string(n);
  font_resources.set(resource, cos::CosObject(std::move(font)));
  result.resource_name = std::move(resource);
  result.face_name = face->family;
  return result;
}

}  // namespace quirelet::edit
