/*
 * Wraps a FreeType face opened on a Type 1 program and serves names, built-in codes, outlines and
 * widths by glyph index. Instances should come from create, which checks the face that the
 * constructor dereferences without a test.
 */
#include "quirelet/pdf-interpret/type1_program.hpp"

#include <string_view>

#include "freetype_face.hpp"
#include "freetype_outline.hpp"

namespace quirelet::pdf_interpret {

Type1Program::Type1Program(base::SharedBytes bytes, std::unique_ptr<FreeTypeFace> face)
    : bytes_(std::move(bytes)), face_(std::move(face)) {
  // FreeType's count is signed; create has refused zero and negative values, so the cast cannot
  // wrap.
  glyph_count_ = static_cast<std::uint32_t>(face_->get()->num_glyphs);
}

// Defined here because deleting the face through unique_ptr needs the complete FreeTypeFace type.
Type1Program::~Type1Program() = default;

std::shared_ptr<const Type1Program> Type1Program::create(base::SharedBytes bytes) {
  // The face is opened from bytes before bytes is moved into the new object.
  auto face = FreeTypeFace::open(bytes.span(), 0);
  // Only the Type 1 driver's reading counts: a CFF or OpenType file in a FontFile is refused.
  if (!face || std::string_view(face->format()) != "Type 1" || face->get()->num_glyphs <= 0) return nullptr;
  return std::make_shared<const Type1Program>(std::move(bytes), std::move(face));
}

std::optional<std::string> Type1Program::glyph_name(std::uint32_t glyph) const {
  if (glyph >= glyph_count_) return std::nullopt;
  return face_->glyph_name(glyph);
}

std::optional<std::uint32_t> Type1Program::builtin_glyph_for_code(std::uint8_t code) const {
  return face_->builtin_glyph_for_code(code);
}

Path Type1Program::glyph_outline(std::uint32_t glyph) const {
  if (glyph >= glyph_count_) return {};
  return draw_charstring_glyph(*face_, glyph);
}

std::optional<float> Type1Program::advance_width(std::uint32_t glyph) const {
  return advance_in_thousandths(*face_, glyph);
}

}  // namespace quirelet::pdf_interpret
