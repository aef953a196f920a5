/*
 * Builds a Type 3 PDF font whose glyphs are outlines taken from fallback faces, and encodes text
 * against it. The faces are opened first, and build_type3_fallback_font then gives each requested
 * character a code counted from 1, a drawing procedure, a width and a ToUnicode entry. The code
 * table it returns in `glyphs` has the form encode_text_with_table searches to turn text into
 * bytes. The streams and the descriptor are added to the document, while the font dictionary
 * itself is handed back for the caller to place.
 */
#include "quirelet/fonts/type3_fallback.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "quirelet/base/utf.hpp"

namespace quirelet::fonts {
namespace {

// CMap readers take at most 100 entries in one bfchar block.
constexpr std::size_t kCMapBlock = 100;

// Upper-case hexadecimal of at least `width` digits.
std::string hex(std::uint32_t value, int width) {
  // `width` is a minimum, not a limit: 0x1F600 with width 4 gives five digits. A 32-bit value
  // needs at most eight digits, so the buffer suffices for the widths 2 and 4 used here.
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*X", width, value);
  return buffer;
}

// The Japanese faces set Greek and Cyrillic letters in full-width cells; they are drawn at their
// ink's width instead, as the proportional text they are among.
bool respaced(const JapaneseFallbackFont& face, char32_t c) {
  // The ranges run from Greek through the Cyrillic supplement, plus Greek Extended. Faces that do
  // not cover Jpan keep their own advances.
  return face.covers("Jpan") && ((c >= 0x370 && c <= 0x52F) || (c >= 0x1F00 && c <= 0x1FFF));
}

// Writes the UTF-16BE form a bfchar target needs. Text of several code points simply becomes a
// longer run of digits.
std::string utf16_hex(std::string_view text) {
  std::string out;
  base::for_each_code_point(text, [&](char32_t c) {
    if (c < 0x10000) {
      out += hex(static_cast<std::uint32_t>(c), 4);
      return;
    }
    // A surrogate pair: U+1F600 leaves v = 0xF600, whose top bits 0x3D give D83D and low ten bits
    // 0x200 give DE00, so the output is D83DDE00.
    const std::uint32_t v = static_cast<std::uint32_t>(c) - 0x10000;
    out += hex(0xD800 + (v >> 10), 4) + hex(0xDC00 + (v & 0x3FF), 4);
  });
  return out;
}

// The dictionary names no Filter, so readers take the bytes as they stand and Length must equal
// their exact count.
cos::CosObject unfiltered_stream(std::string_view data) {
  cos::CosDictionary dict;
  dict.set("Length", cos::CosObject(static_cast<std::int64_t>(data.size())));
  return cos::CosObject(cos::CosStream::make(std::move(dict), cos::Bytes(data.begin(), data.end())));
}

// Coordinates arrive as fractions of the em and are written in thousandths, which the FontMatrix
// of 0.001 scales back. `shift` moves the glyph sideways, so it must go into the box and the
// points alike.
std::string glyph_procedure(const GlyphOutline& outline, double shift, double advance) {
  std::string proc;
  long long llx = 0, lly = 0, urx = 0, ury = 0;
  if (!outline.contours.empty()) {
    // Rounding outwards keeps the whole-number box around the ink: a left edge of 51.2 becomes 51
    // and a right edge of 448.3 becomes 449. A glyph without contours, such as a space, keeps a
    // box of zeros.
    llx = static_cast<long long>(std::floor((outline.xmin + shift) * 1000));
    lly = static_cast<long long>(std::floor(outline.ymin * 1000));
    urx = static_cast<long long>(std::ceil((outline.xmax + shift) * 1000));
    ury = static_cast<long long>(std::ceil(outline.ymax * 1000));
  }
  // With d1 the procedure sets no colour of its own, so the glyph is painted in the colour current
  // where the text is shown. The operator has to come before the path.
  proc += format_glyph_number(advance * 1000) + " 0 " + std::to_string(llx) + " " + std::to_string(lly) + " " +
          std::to_string(urx) + " " + std::to_string(ury) + " d1\n";
  for (const Contour& contour : outline.contours) {
    for (std::size_t i = 0; i < contour.size(); ++i) {
      proc += format_glyph_number((contour[i].x + shift) * 1000) + " " + format_glyph_number(contour[i].y * 1000) +
              (i == 0 ? " m\n" : " l\n");
    }
    // Closes each polygon, as its contour need not repeat the first point at the end.
    proc += "h\n";
  }
  proc += "f\n";
  return proc;
}

std::string without_spaces(std::string text) {
  std::erase(text, ' ');
  return text;
}

// Builds the FontName without spaces, as in "ShipporiMincho-Regular", while FontFamily keeps the
// name as written. Flag value 4 marks a symbolic font, and 6 adds the serif bit for Mincho
// families.
cos::CosObject descriptor_of(const JapaneseFallbackFont& face) {
  cos::CosDictionary descriptor;
  descriptor.set("Type", cos::CosObject::new_name("FontDescriptor"));
  descriptor.set("FontName",
                 cos::CosObject::new_name(without_spaces(std::string(face.family) + "-" + std::string(face.style))));
  descriptor.set("FontFamily", cos::CosObject::new_string(face.family));
  descriptor.set("Flags", cos::CosObject(std::int64_t{face.family.find("Mincho") != std::string_view::npos ? 6 : 4}));
  descriptor.set("ItalicAngle", cos::CosObject(std::int64_t{0}));
  return cos::CosObject(std::move(descriptor));
}

}  // namespace

// Entries with empty text get no mapping. The code space starts at 01, matching the codes the font
// builder hands out, so code 0 lies outside it.
std::string one_byte_to_unicode_cmap(std::span<const ByteCodeText> entries) {
  std::string out =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CMapType 2 def\n1 begincodespacerange\n"
      "<01> <FF>\nendcodespacerange\n";
  // Filtering comes before the blocks are cut because each block states its count up front. The
  // pointers refer into `entries`, which outlives this call.
  std::vector<const ByteCodeText*> mapped;
  for (const ByteCodeText& entry : entries)
    if (!entry.text.empty()) mapped.push_back(&entry);
  // With 250 mapped entries the blocks hold 100, 100 and 50. With none, no bfchar block is written
  // at all.
  for (std::size_t first = 0; first < mapped.size(); first += kCMapBlock) {
    const std::size_t count = std::min(kCMapBlock, mapped.size() - first);
    out += std::to_string(count) + " beginbfchar\n";
    for (std::size_t i = first; i < first + count; ++i)
      out += "<" + hex(mapped[i]->code, 2) + "> <" + utf16_hex(mapped[i]->text) + ">\n";
    out += "endbfchar\n";
  }
  out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return out;
}

// A face that fails to open still takes its place, with an empty outline, so that
// FallbackCharacter::face indexes this list as it does the input. The font records are kept by
// pointer and must outlive the result.
std::vector<FallbackFace> open_fallback_faces(std::span<const JapaneseFallbackFont* const> faces) {
  std::vector<FallbackFace> opened;
  opened.reserve(faces.size());
  for (const JapaneseFallbackFont* face : faces) opened.push_back({face, OutlineFace::open(face->data)});
  return opened;
}

// Works out the whole outline to answer, so a true result means build_type3_fallback_font can draw
// the character from this face too.
bool face_draws(const FallbackFace& face, char32_t c) {
  return face.outline && glyph_outline_for_char(*face.outline, c).has_value();
}

// Avoids exponent notation, which PDF numbers do not allow. Fractions keep at most four decimals:
// 12.5 passes through "12.5000" and ends as "12.5".
std::string format_glyph_number(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, value - std::trunc(value) == 0 ? "%.0f" : "%.4f", value);
  std::string text = buffer;
  // Whole numbers must leave here, or the trimming below would turn 500 into 5.
  if (value - std::trunc(value) == 0) return text;
  while (text.ends_with('0')) text.pop_back();
  // A value such as 3.00001 prints as "3.0000" and is trimmed to "3.", so the bare point goes as
  // well.
  if (text.ends_with('.')) text.pop_back();
  return text;
}

// Encodes all of the text or nothing: one character without a glyph gives nullopt, while empty
// text gives an empty vector. The visitor cannot leave the loop early, hence the flag.
std::optional<std::vector<std::uint8_t>> encode_text_with_table(std::span<const FallbackGlyph> glyphs,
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

// Needs at least one character, since the descriptor is taken from the first one's face, and at
// most 255, since codes are single bytes starting at 1.
std::expected<Type3FallbackFont, FallbackGlyphFailure> build_type3_fallback_font(
    cos::CosDocument& document, std::span<const FallbackFace> faces, std::span<const FallbackCharacter> characters,
    std::string_view name) {
  // The outlines first: a character that cannot be drawn leaves the document as it was.
  std::vector<GlyphOutline> outlines;
  for (const FallbackCharacter& entry : characters) {
    // An index past the faces, or a face that did not open, is reported as NoGlyph for that
    // character.
    const FallbackFace* face = entry.face < faces.size() ? &faces[entry.face] : nullptr;
    auto outline = face != nullptr && face->outline
                       ? glyph_outline_for_char(*face->outline, entry.character)
                       : std::expected<GlyphOutline, GlyphOutlineError>(std::unexpect, GlyphOutlineError::NoGlyph);
    if (!outline) return std::unexpected(FallbackGlyphFailure{outline.error(), entry.character});
    outlines.push_back(std::move(*outline));
  }

  std::vector<ByteCodeText> texts;
  cos::CosDictionary char_procs;
  // Differences opens with the number 1, so the names that follow belong to codes 1, 2, 3 and so
  // on. They must be appended in code order.
  cos::CosArray differences{cos::CosObject(std::int64_t{1})};
  cos::CosArray widths;
  Type3FallbackFont result;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const char32_t c = characters[i].character;
    const GlyphOutline& outline = outlines[i];
    const auto code = static_cast<std::uint8_t>(i + 1);
    // The name joins the Differences entry to its CharProcs procedure: code 26 becomes "g1A" in
    // both.
    const std::string glyph_name = "g" + hex(code, 2);
    double shift = 0;
    double advance = outline.advance;
    const double ink = outline.xmax - outline.xmin;
    // Indexing `faces` unchecked is fine here because the outline loop has already refused indices
    // out of range.
    if (respaced(*faces[characters[i].face].face, c) && !outline.contours.empty() && ink > 0 && advance > ink) {
      // Leaves 0.05 em on each side of the ink. Ink from 0.3 to 0.7 in a cell of 1.0 gets shift
      // -0.25 and advance 0.5, so it is drawn from 0.05 to 0.45.
      shift = 0.05 - outline.xmin;
      advance = ink + 0.1;
    }
    const std::uint32_t proc = document.add_object(unfiltered_stream(glyph_procedure(outline, shift, advance)));
    char_procs.set(glyph_name, cos::CosObject(cos::ObjectId{proc, 0}));
    differences.push_back(cos::CosObject::new_name(glyph_name));
    widths.emplace_back(std::round(advance * 1000));
    std::string text;
    base::append_utf8(text, c);
    texts.push_back({code, std::move(text)});
    result.glyphs.push_back({c, code, advance});
  }
  const std::uint32_t cmap = document.add_object(unfiltered_stream(one_byte_to_unicode_cmap(texts)));

  cos::CosDictionary encoding;
  encoding.set("Type", cos::CosObject::new_name("Encoding"));
  encoding.set("Differences", cos::CosObject(std::move(differences)));
  // The font has a single descriptor, so the first character's face names it even when other
  // glyphs come from other faces.
  const std::uint32_t descriptor_number = document.add_object(descriptor_of(*faces[characters.front().face].face));

  cos::CosDictionary font;
  font.set("Type", cos::CosObject::new_name("Font"));
  font.set("Subtype", cos::CosObject::new_name("Type3"));
  font.set("Name", cos::CosObject::new_name(name));
  font.set("FontDescriptor", cos::CosObject(cos::ObjectId{descriptor_number, 0}));
  font.set("FontBBox",
           cos::CosObject(cos::CosArray{std::int64_t{0}, std::int64_t{-300}, std::int64_t{1000}, std::int64_t{1000}}));
  font.set("FontMatrix", cos::CosObject(cos::CosArray{0.001, std::int64_t{0}, std::int64_t{0}, 0.001, std::int64_t{0},
                                                      std::int64_t{0}}));
  font.set("FirstChar", cos::CosObject(std::int64_t{1}));
  // Codes run without gaps from 1, so the last code equals the count and Widths has one entry for
  // each.
  font.set("LastChar", cos::CosObject(static_cast<std::int64_t>(characters.size())));
  font.set("Widths", cos::CosObject(std::move(widths)));
  font.set("Encoding", cos::CosObject(std::move(encoding)));
  font.set("CharProcs", cos::CosObject(std::move(char_procs)));
  font.set("ToUnicode", cos::CosObject(cos::ObjectId{cmap, 0}));
  result.font = cos::CosObject(std::move(font));
  return result;
}

}  // namespace quirelet::fonts
