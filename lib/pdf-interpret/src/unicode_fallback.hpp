#pragma once
// Where the text of a Type 0 font's code comes from when the font's own ToUnicode map lacks the
// code: the Adobe collection's map by CID, then the embedded program's own character map and
// glyph names by glyph. Producers often write maps of only the codes they thought of, and a
// code without text is a glyph on the page that text, search and redaction never see.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "quirelet/pdf-interpret/cmap.hpp"
#include "quirelet/pdf-interpret/font.hpp"
#include "quirelet/pdf-interpret/glyph_lookup.hpp"

namespace quirelet::pdf_interpret {

// The UCS2 map of an Adobe collection, by CID; nothing for other collections.
[[nodiscard]] std::shared_ptr<const CMap> collection_unicode(const std::optional<CharacterCollection>& collection,
                                                             const CMapResolver& cmaps);

// The character the by-glyph table of a program gives `glyph`, if any.
[[nodiscard]] std::optional<UnicodeText> program_glyph_text(const std::vector<char32_t>* by_glyph, std::uint32_t glyph);

// Both tables are large to read and most codes of most fonts are in their own map, so they are
// read on the first code that misses it. Safe to use from several threads.
class UnicodeFallback {
 public:
  // `program` is the embedded program; a substitute's glyphs tell nothing of the page's text.
  UnicodeFallback(std::optional<CharacterCollection> collection, CMapResolver cmaps,
                  std::optional<Type0Font::Program> program);

  // Whether anything could ever answer: a collection with a known map, or a program.
  [[nodiscard]] bool can_answer() const noexcept;
  // The text of a code whose CID (none when the encoding does not map it) and glyph are given.
  [[nodiscard]] std::optional<UnicodeText> text(std::optional<std::uint32_t> cid, std::uint32_t glyph) const;

 private:
  void read() const;

  std::optional<CharacterCollection> collection_;
  CMapResolver cmaps_;
  std::optional<Type0Font::Program> program_;
  mutable std::once_flag read_;
  mutable std::shared_ptr<const CMap> collection_map_;
  mutable std::shared_ptr<const std::vector<char32_t>> by_glyph_;
};

}  // namespace quirelet::pdf_interpret
