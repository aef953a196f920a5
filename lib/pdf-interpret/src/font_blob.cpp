#include "quirelet/pdf-interpret/font_blob.hpp"

#include <cstring>
#include <string_view>

#include "freetype_face.hpp"
#include "freetype_outline.hpp"
#include FT_CID_H
#include "quirelet/base/utf.hpp"
#include "sfnt_tables.hpp"

namespace quirelet::pdf_interpret {
namespace {

// Whether the 'post' table (when it is long enough to have a version) has one we can read.
bool post_version_usable(std::span<const std::uint8_t> post) noexcept {
  if (post.size() < 32) return true;
  const std::uint16_t major = read_u16be(post, 0);
  const std::uint16_t minor_high = read_u16be(post, 2) >> 12;
  if (major == 1 || major == 3) return minor_high == 0;
  if (major == 2) return minor_high == 0 || minor_high == 5;
  return false;
}

}  // namespace

CffFontBlob::CffFontBlob(base::SharedBytes bytes, std::unique_ptr<FreeTypeFace> face)
    : bytes_(std::move(bytes)), face_(std::move(face)) {
  glyph_count_ = static_cast<std::uint32_t>(face_->get()->num_glyphs);
  FT_Bool cid = 0;
  cid_keyed_ = FT_Get_CID_Is_Internally_CID_Keyed(face_->get(), &cid) == 0 && cid != 0;
}

CffFontBlob::~CffFontBlob() = default;

std::shared_ptr<const CffFontBlob> CffFontBlob::create(base::SharedBytes bytes) {
  // A bare CFF program starts with its header: major version 1, then the header size.
  const auto data = bytes.span();
  if (data.size() < 4 || data[0] != 1) return nullptr;
  auto face = FreeTypeFace::open(data, 0);
  if (!face || FT_IS_SFNT(face->get()) || std::string_view(face->format()) != "CFF") return nullptr;
  return std::make_shared<const CffFontBlob>(std::move(bytes), std::move(face));
}

std::optional<std::string> CffFontBlob::glyph_name(std::uint32_t glyph) const {
  if (glyph >= glyph_count_ || cid_keyed_) return std::nullopt;
  return face_->glyph_name(glyph);
}

std::optional<std::uint32_t> CffFontBlob::glyph_for_name(std::string_view name) const {
  for (std::uint32_t glyph = 0; glyph < glyph_count_; ++glyph) {
    if (glyph_name(glyph) == name) return glyph;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> CffFontBlob::builtin_glyph_for_code(std::uint8_t code) const {
  if (cid_keyed_) return std::nullopt;
  return face_->builtin_glyph_for_code(code);
}

Path CffFontBlob::glyph_outline(std::uint32_t glyph) const {
  if (glyph >= glyph_count_) return {};
  return draw_charstring_glyph(*face_, glyph);
}

OpenTypeFontBlob::OpenTypeFontBlob(base::SharedBytes bytes, std::uint32_t face_index,
                                   std::unique_ptr<FreeTypeFace> face)
    : bytes_(std::move(bytes)), face_index_(face_index), face_(std::move(face)) {
  glyph_count_ = static_cast<std::uint32_t>(face_->get()->num_glyphs);
  if (const auto cff = table("CFF ")) {
    cff_ = CffFontBlob::create(base::SharedBytes(std::vector<std::uint8_t>(cff->begin(), cff->end())));
  }
}

OpenTypeFontBlob::~OpenTypeFontBlob() = default;

std::shared_ptr<const OpenTypeFontBlob> OpenTypeFontBlob::create(base::SharedBytes bytes, std::uint32_t face_index) {
  auto face = FreeTypeFace::open(bytes.span(), face_index);
  if (!face || !FT_IS_SFNT(face->get())) return nullptr;
  if (const auto post = find_sfnt_table(bytes.span(), face_index, "post"); post && !post_version_usable(*post)) {
    return nullptr;
  }
  return std::make_shared<const OpenTypeFontBlob>(std::move(bytes), face_index, std::move(face));
}

std::optional<std::span<const std::uint8_t>> OpenTypeFontBlob::table(std::string_view tag) const {
  return find_sfnt_table(bytes_.span(), face_index_, tag);
}

Path OpenTypeFontBlob::glyph_outline(std::uint32_t glyph) const {
  if (cff_) return cff_->glyph_outline(glyph);
  return draw_sfnt_glyph(*face_, glyph);
}

std::optional<float> OpenTypeFontBlob::advance_width(std::uint32_t glyph) const {
  return advance_in_thousandths(*face_, glyph);
}

}  // namespace quirelet::pdf_interpret
