#pragma once
// An embedded Type 1 font program (a FontFile stream: cleartext part, eexec-encrypted part with
// the Private dictionary and CharStrings) parsed once by the font library and kept with its
// bytes. Immutable and shared by atomic counts; the parsed face is used under its own lock.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-interpret/path.hpp"

namespace quirelet::pdf_interpret {

class FreeTypeFace;

class Type1Program {
 public:
  // Nothing when the bytes are no Type 1 program the font library can read.
  [[nodiscard]] static std::shared_ptr<const Type1Program> create(base::SharedBytes bytes);

  Type1Program(base::SharedBytes bytes, std::unique_ptr<FreeTypeFace> face);
  ~Type1Program();
  Type1Program(const Type1Program&) = delete;
  Type1Program& operator=(const Type1Program&) = delete;

  [[nodiscard]] const base::SharedBytes& bytes() const noexcept { return bytes_; }
  // The number of CharStrings; glyph indices run below it.
  [[nodiscard]] std::uint32_t glyph_count() const noexcept { return glyph_count_; }
  // The CharStrings name of a glyph; nothing out of range or for a name that is not UTF-8.
  [[nodiscard]] std::optional<std::string> glyph_name(std::uint32_t glyph) const;
  // The glyph the program's own Encoding gives `code`; nothing for an unencoded code.
  [[nodiscard]] std::optional<std::uint32_t> builtin_glyph_for_code(std::uint8_t code) const;
  // The glyph's outline in a 1000-unit em (font matrix applied, unhinted, contours closed);
  // empty for a glyph out of range or one whose charstring fails.
  [[nodiscard]] Path glyph_outline(std::uint32_t glyph) const;
  // The advance the glyph's charstring sets (hsbw or sbw) in 1/1000 em.
  [[nodiscard]] std::optional<float> advance_width(std::uint32_t glyph) const;

 private:
  base::SharedBytes bytes_;
  std::unique_ptr<FreeTypeFace> face_;
  std::uint32_t glyph_count_ = 0;
};

}  // namespace quirelet::pdf_interpret
