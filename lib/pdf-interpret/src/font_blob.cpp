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
  const FT_Face ft = face_->get();
  glyph_count_ = static_cast<std::uint32_t>(ft->num_glyphs);
  FT_Bool cid = 0;
  cid_keyed_ = FT_Get_CID_Is_Internally_CID_Keyed(ft, &cid) == 0 && cid != 0;
  if (cid_keyed_) {
    // The library counts a CID-keyed program's glyphs as its largest CID plus one; the
    // CharStrings count is where the charset answers.
    std::uint32_t count = 0;
    FT_UInt ignored = 0;
    while (count < 0x10000 && FT_Get_CID_From_Glyph_Index(ft, count, &ignored) == 0) ++count;
    glyph_count_ = count;
  }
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

const CffFontBlob::CharsetIndex& CffFontBlob::charset_index() const {
  std::call_once(charset_once_, [this] {
    if (!cid_keyed_) {
      // Later glyphs of the same name never replace the first.
      std::uint32_t next_glyph = 0;
      while (auto entry = next_cff_glyph_name(next_glyph, *this))
        charset_.name_glyphs.try_emplace(std::move(entry->second), entry->first);
      return;
    }
    const std::lock_guard lock(face_->mutex());
    const FT_Face ft = face_->get();
    for (std::uint32_t glyph = 0; glyph < glyph_count_; ++glyph) {
      FT_UInt cid = 0;
      // Charset entries are 16-bit; anything larger would be the library's error.
      if (FT_Get_CID_From_Glyph_Index(ft, glyph, &cid) != 0 || cid > 0xFFFF) continue;
      auto& glyphs = charset_.cid_glyphs;
      if (cid >= glyphs.size()) glyphs.resize(cid + 1, CharsetIndex::kNoGlyph);
      if (glyphs[cid] == CharsetIndex::kNoGlyph) glyphs[cid] = glyph;
    }
  });
  return charset_;
}

std::optional<std::uint32_t> CffFontBlob::glyph_for_name(std::string_view name) const {
  const GlyphNameMap& names = charset_index().name_glyphs;
  // The map is keyed by std::string; a temporary key is cheaper than a transparent-hash map
  // for the short names glyphs have.
  const auto found = names.find(std::string(name));
  if (found == names.end()) return std::nullopt;
  return found->second;
}

std::optional<std::uint32_t> CffFontBlob::glyph_for_cid(std::uint32_t cid) const {
  const auto& glyphs = charset_index().cid_glyphs;
  if (cid >= glyphs.size() || glyphs[cid] == CharsetIndex::kNoGlyph) return std::nullopt;
  return glyphs[cid];
}

std::optional<std::uint32_t> CffFontBlob::builtin_glyph_for_code(std::uint8_t code) const {
  if (cid_keyed_) return std::nullopt;
  return face_->builtin_glyph_for_code(code);
}

Path CffFontBlob::glyph_outline(std::uint32_t glyph) const {
  if (glyph >= glyph_count_) return {};
  if (!cid_keyed_) return draw_charstring_glyph(*face_, glyph);
  // The library loads the glyphs of a CID-keyed program by CID, so the glyph goes by its
  // charset entry (and a CID that several glyphs share reaches only one of them).
  FT_UInt cid = 0;
  {
    const std::lock_guard lock(face_->mutex());
    if (FT_Get_CID_From_Glyph_Index(face_->get(), glyph, &cid) != 0) return {};
  }
  return draw_charstring_glyph(*face_, cid);
}

std::optional<std::pair<std::uint32_t, std::string>> next_cff_glyph_name(std::uint32_t& next_glyph,
                                                                         const CffFontBlob& font) {
  while (next_glyph < font.glyph_count()) {
    const std::uint32_t glyph = next_glyph++;
    if (auto name = font.glyph_name(glyph)) return std::pair{glyph, std::move(*name)};
  }
  return std::nullopt;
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
