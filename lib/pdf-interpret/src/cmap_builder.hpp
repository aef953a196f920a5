#pragma once
// Collects the mappings of a CMap in the order they are read and turns them into the sorted,
// non-overlapping tables that lookups search. A later mapping of a code replaces an earlier one,
// so mappings of a used CMap (read first) give way to the CMap's own.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "quirelet/pdf-interpret/cmap.hpp"

namespace quirelet::pdf_interpret {

class CMapBuilder {
 public:
  // Bounds on what one CMap may hold, whatever its data claims.
  static constexpr std::size_t kMaxRanges = std::size_t{1} << 20;
  static constexpr std::size_t kMaxTextPool = std::size_t{1} << 22;
  // The longest text one code may map to, in code points (a destination of 512 bytes).
  static constexpr std::size_t kMaxTextLength = 256;

  // Each add returns false once a limit is reached; the caller stops reading then. Entries
  // that are malformed (length outside 1 to 4, low above high, codes that do not fit the
  // length, empty text) are dropped and count for nothing.
  bool add_codespace(std::size_t length, std::uint32_t low, std::uint32_t high);
  bool add_cid(std::size_t length, std::uint32_t low, std::uint32_t high, std::uint32_t first_cid);
  bool add_notdef(std::size_t length, std::uint32_t low, std::uint32_t high, std::uint32_t cid);
  // `text` is the text of `low`; the following codes count its last code point up.
  bool add_unicode(std::size_t length, std::uint32_t low, std::uint32_t high, std::span<const char32_t> text);
  // Everything a used CMap maps, and its code space; its writing mode and system info are not
  // taken over.
  bool add_used(const CMap& used);

  void set_writing_mode(WritingMode mode) noexcept { writing_mode_ = mode; }
  void set_system_info(CMapSystemInfo info) { system_info_ = std::move(info); }
  [[nodiscard]] bool full() const noexcept { return full_; }

  [[nodiscard]] CMap finish() &&;

 private:
  bool count_range();
  bool add_unicode_range(std::size_t length, std::uint32_t low, std::uint32_t high, std::span<const char32_t> head,
                         char32_t last);

  std::vector<CMapCodespaceRange> codespace_;
  CMap::PerLength<CMap::CidRange> cids_;
  CMap::PerLength<CMap::CidRange> notdefs_;
  CMap::PerLength<CMap::UnicodeRange> unicode_;
  std::vector<char32_t> pool_;
  std::optional<CMapSystemInfo> system_info_;
  std::size_t ranges_ = 0;
  WritingMode writing_mode_ = WritingMode::Horizontal;
  bool full_ = false;
};

// The largest code of `length` bytes (1 to 4).
[[nodiscard]] constexpr std::uint32_t max_code_of_length(std::size_t length) noexcept {
  return length >= 4 ? 0xFFFFFFFFu : (std::uint32_t{1} << (8 * length)) - 1;
}

}  // namespace quirelet::pdf_interpret
