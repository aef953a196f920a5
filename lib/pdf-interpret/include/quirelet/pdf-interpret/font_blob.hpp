#pragma once
// Font programs parsed once and kept with their bytes: bare CFF programs (FontFile3, an
// OpenType font's 'CFF ' table, the built-in standard fonts) and OpenType / TrueType files.
// Blobs are immutable and shared by atomic counts, so fonts on several worker threads may hold
// one; the parsed face inside is used under the blob's own lock.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-interpret/path.hpp"

namespace quirelet::pdf_interpret {

class FreeTypeFace;  // the font library's parsed face, private to the library

// Glyph name to glyph id.
using GlyphNameMap = std::unordered_map<std::string, std::uint32_t>;

class CffFontBlob {
 public:
  // Nothing when the bytes are no bare CFF program the font library can use (an OpenType or
  // Type 1 file is refused, as is a program with an unreadable subfont).
  [[nodiscard]] static std::shared_ptr<const CffFontBlob> create(base::SharedBytes bytes);

  CffFontBlob(base::SharedBytes bytes, std::unique_ptr<FreeTypeFace> face);
  ~CffFontBlob();
  CffFontBlob(const CffFontBlob&) = delete;
  CffFontBlob& operator=(const CffFontBlob&) = delete;

  [[nodiscard]] const base::SharedBytes& bytes() const noexcept { return bytes_; }
  [[nodiscard]] std::uint32_t glyph_count() const noexcept { return glyph_count_; }
  // CID-keyed programs (with an FDArray) name no glyphs.
  [[nodiscard]] bool is_cid_keyed() const noexcept { return cid_keyed_; }
  // The charset name of a glyph; nothing for a glyph without one or a name that is not UTF-8.
  [[nodiscard]] std::optional<std::string> glyph_name(std::uint32_t glyph) const;
  // The first glyph in glyph order whose charset name is `name`; nothing in a CID-keyed program.
  [[nodiscard]] std::optional<std::uint32_t> glyph_for_name(std::string_view name) const;
  // The first glyph in glyph order whose charset entry is `cid` in a CID-keyed program; nothing
  // for a CID no glyph has or a program that is not CID-keyed.
  [[nodiscard]] std::optional<std::uint32_t> glyph_for_cid(std::uint32_t cid) const;
  // The glyph the program's own encoding (Standard, Expert or stored) gives `code`; nothing for
  // a CID-keyed program or an unencoded code.
  [[nodiscard]] std::optional<std::uint32_t> builtin_glyph_for_code(std::uint8_t code) const;
  [[nodiscard]] const FreeTypeFace& face() const noexcept { return *face_; }
  // The glyph's outline in a 1000-unit em (font matrix applied, unhinted, contours closed);
  // empty for a glyph out of range, one whose subfont does not exist, or one that fails to draw.
  [[nodiscard]] Path glyph_outline(std::uint32_t glyph) const;

 private:
  // The charset read backwards, so that lookups by name or CID need no walk over the glyphs.
  // Built on the first lookup, once, whichever thread asks first; read-only afterwards.
  struct CharsetIndex {
    static constexpr std::uint32_t kNoGlyph = 0xFFFFFFFF;
    std::vector<std::uint32_t> cid_glyphs;  // CID-keyed programs: by CID, kNoGlyph for none
    GlyphNameMap name_glyphs;               // the others: by name
  };
  [[nodiscard]] const CharsetIndex& charset_index() const;

  base::SharedBytes bytes_;
  std::unique_ptr<FreeTypeFace> face_;
  std::uint32_t glyph_count_ = 0;
  bool cid_keyed_ = false;
  mutable std::once_flag charset_once_;
  mutable CharsetIndex charset_;
};

class OpenTypeFontBlob {
 public:
  // Nothing when no font opens at `face_index` (a collection selects its member) or its 'post'
  // table has a version other than 1.0, 2.0, 2.5 or 3.0.
  [[nodiscard]] static std::shared_ptr<const OpenTypeFontBlob> create(base::SharedBytes bytes,
                                                                      std::uint32_t face_index);

  OpenTypeFontBlob(base::SharedBytes bytes, std::uint32_t face_index, std::unique_ptr<FreeTypeFace> face);
  ~OpenTypeFontBlob();
  OpenTypeFontBlob(const OpenTypeFontBlob&) = delete;
  OpenTypeFontBlob& operator=(const OpenTypeFontBlob&) = delete;

  [[nodiscard]] const base::SharedBytes& bytes() const noexcept { return bytes_; }
  [[nodiscard]] std::uint32_t face_index() const noexcept { return face_index_; }
  // The program of the font's 'CFF ' table when it has one that parses.
  [[nodiscard]] const std::shared_ptr<const CffFontBlob>& cff() const noexcept { return cff_; }
  [[nodiscard]] std::uint32_t glyph_count() const noexcept { return glyph_count_; }
  // The bytes of a table of this face (tag as four characters), or nothing.
  [[nodiscard]] std::optional<std::span<const std::uint8_t>> table(std::string_view tag) const;
  [[nodiscard]] const FreeTypeFace& face() const noexcept { return *face_; }
  // The glyph's outline in a 1000-unit em: through `cff` when the font has one, else drawn by
  // the font library with quadratic segments kept. Empty when the glyph cannot be drawn.
  [[nodiscard]] Path glyph_outline(std::uint32_t glyph) const;
  // The glyph's horizontal advance in 1/1000 em; nothing without a metric for it.
  [[nodiscard]] std::optional<float> advance_width(std::uint32_t glyph) const;

 private:
  base::SharedBytes bytes_;
  std::uint32_t face_index_ = 0;
  std::unique_ptr<FreeTypeFace> face_;
  std::shared_ptr<const CffFontBlob> cff_;
  std::uint32_t glyph_count_ = 0;
};

// One step through a non-CID program's charset in glyph order: the first glyph at or after
// `next_glyph` whose charset string resolves to UTF-8 text, with that text; `next_glyph` is left
// just past it. Nothing once the charset is walked (always for a CID-keyed program).
[[nodiscard]] std::optional<std::pair<std::uint32_t, std::string>> next_cff_glyph_name(std::uint32_t& next_glyph,
                                                                                       const CffFontBlob& font);

// The strings of a version 2.0 'post' table's string area, in order; a string that is not ASCII
// keeps its place with no name, so that later strings keep their numbers.
using PostGlyphNames = std::vector<std::optional<std::string>>;

// The glyph names of the 'post' table (versions 1.0 and 2.0); empty when there is none usable.
[[nodiscard]] GlyphNameMap read_post_glyph_names(const OpenTypeFontBlob& blob);
// The Pascal strings after a version 2.0 glyph-name index; a string with a byte of 128 or more
// stays as an empty slot. (The name read_post_glyph_names belongs to the blob's reader above.)
[[nodiscard]] PostGlyphNames read_pascal_strings(std::span<const std::uint8_t> data);
// The 258 standard Macintosh glyph names of 'post' formats 1.0 and 2.0, in order.
[[nodiscard]] std::span<const std::string_view, 258> mac_glyph_names() noexcept;

}  // namespace quirelet::pdf_interpret
