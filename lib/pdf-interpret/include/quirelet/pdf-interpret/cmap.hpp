#pragma once
// CMaps: the maps that cut the bytes of a Type 0 font's strings into character codes of one to
// four bytes and give each code a CID (encoding CMaps) or Unicode text (ToUnicode maps and the
// UCS2 maps of the character collections). They are read from CMap programs or from the compact
// binary form in which the predefined CMaps are compiled into the program.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/pdf-interpret/standard_fonts.hpp"

namespace quirelet::pdf_interpret {

class CMapResolver;  // font.hpp: supplies the data of the CMaps that a CMap names in usecmap

enum class CMapError : std::uint8_t {
  // Nothing in the data looks like a CMap: no begincmap, no mapping section, no usecmap.
  NotACMap,
  // The data starts as the compact binary form but does not hold a complete, well-formed one.
  DamagedCompactForm,
};
[[nodiscard]] std::string_view describe(CMapError error) noexcept;

enum class WritingMode : std::uint8_t { Horizontal, Vertical };

// One code-space range: the codes of `length` bytes from `low` to `high`.
struct CMapCodespaceRange {
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  std::uint8_t length = 0;
  friend bool operator==(const CMapCodespaceRange&, const CMapCodespaceRange&) = default;
};

// The CIDSystemInfo a CMap declares, as its bytes.
struct CMapSystemInfo {
  std::vector<std::uint8_t> registry;
  std::vector<std::uint8_t> ordering;
  std::int32_t supplement = 0;
  friend bool operator==(const CMapSystemInfo&, const CMapSystemInfo&) = default;
};

// The Unicode text a CMap gives a code: one or more code points. It views the CMap's storage
// and is valid as long as the CMap; only the last code point is computed (ranges count it up).
class CMapText {
 public:
  CMapText(std::span<const char32_t> head, char32_t last) noexcept : head_(head), last_(last) {}

  [[nodiscard]] std::size_t size() const noexcept { return head_.size() + 1; }
  [[nodiscard]] char32_t operator[](std::size_t index) const noexcept {
    return index < head_.size() ? head_[index] : last_;
  }
  // The one code point of a text of one character.
  [[nodiscard]] std::optional<char32_t> single() const noexcept {
    return head_.empty() ? std::optional<char32_t>(last_) : std::nullopt;
  }
  [[nodiscard]] std::u32string to_u32string() const;
  [[nodiscard]] std::string to_utf8() const;

 private:
  std::span<const char32_t> head_;
  char32_t last_;
};

// A parsed CMap. Immutable once built; lookups never allocate and are safe from any thread.
class CMap {
 public:
  // Sorted, non-overlapping ranges of one code length, each mapping low..high to values that
  // count up from `value` (notdef ranges give every code the same value).
  struct CidRange {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    std::uint32_t value = 0;
  };
  // The same for Unicode text: `head_length` code points at `head_offset` of the text pool,
  // then a last code point that counts up from `last` over low to high (most texts are that
  // one code point alone).
  struct UnicodeRange {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    std::uint32_t head_offset = 0;
    std::uint32_t head_length = 0;
    char32_t last = 0;
  };
  // For a long table of codes of two to four bytes: per value of a code's first byte, the part
  // of the table that can hold such a code (the ranges from `first` up to `end`), so that a
  // lookup searches a few ranges instead of all. Empty for short tables.
  struct Window {
    std::uint32_t first = 0;
    std::uint32_t end = 0;
  };
  using Windows = std::vector<Window>;

  static constexpr std::size_t kMaxCodeLength = 4;
  template <typename T>
  using PerLength = std::array<std::vector<T>, kMaxCodeLength>;  // index: code length - 1

  // Identity-H (horizontal) or Identity-V: one two-byte code-space range 0000 to FFFF, every
  // two-byte code mapped to the CID of the same value, collection Adobe-Identity-0.
  [[nodiscard]] static CMap identity(WritingMode mode);

  [[nodiscard]] WritingMode writing_mode() const noexcept { return writing_mode_; }
  // The declared CIDSystemInfo; nothing when the CMap declares none.
  [[nodiscard]] const std::optional<CMapSystemInfo>& system_info() const noexcept { return system_info_; }
  // The declared CIDSystemInfo as a character collection.
  [[nodiscard]] std::optional<CharacterCollection> collection() const;
  // In the order declared, those of used CMaps first.
  [[nodiscard]] std::span<const CMapCodespaceRange> codespace_ranges() const noexcept { return codespace_; }

  // The CID of the code of `length` bytes (1 to 4): its cidchar or cidrange mapping, else its
  // notdefchar or notdefrange mapping; nothing for any other code or length.
  [[nodiscard]] std::optional<std::uint32_t> lookup_cid(std::uint32_t code, std::size_t length) const noexcept;
  // The same for the first of the lengths 1 to 4 that maps `code`.
  [[nodiscard]] std::optional<std::uint32_t> lookup_cid(std::uint32_t code) const noexcept;
  // The Unicode text of the code of `length` bytes (bfchar or bfrange mappings).
  [[nodiscard]] std::optional<CMapText> lookup_unicode(std::uint32_t code, std::size_t length) const noexcept;
  // The same for the first of the lengths 1 to 4 that maps `code`: how ToUnicode maps are asked
  // by a code value alone.
  [[nodiscard]] std::optional<CMapText> lookup_unicode(std::uint32_t code) const noexcept;

  // Whether the CMap maps anything at all (CIDs, notdefs or Unicode).
  [[nodiscard]] bool empty() const noexcept;

  // The tables, for the compact form's writer and for tests.
  [[nodiscard]] const PerLength<CidRange>& cid_ranges() const noexcept { return cids_; }
  [[nodiscard]] const PerLength<CidRange>& notdef_ranges() const noexcept { return notdefs_; }
  [[nodiscard]] const PerLength<UnicodeRange>& unicode_ranges() const noexcept { return unicode_; }
  [[nodiscard]] std::span<const char32_t> text_pool() const noexcept { return text_pool_; }

 private:
  friend class CMapBuilder;

  PerLength<CidRange> cids_;
  PerLength<CidRange> notdefs_;
  PerLength<UnicodeRange> unicode_;
  PerLength<Window> cid_windows_;
  PerLength<Window> notdef_windows_;
  PerLength<Window> unicode_windows_;
  std::vector<char32_t> text_pool_;
  std::vector<CMapCodespaceRange> codespace_;
  std::optional<CMapSystemInfo> system_info_;
  WritingMode writing_mode_ = WritingMode::Horizontal;
};

// Reads a CMap program (the decoded bytes of a CMap stream) or the compact binary form. CMaps
// named by usecmap are asked of `used_cmaps` (at most 8 levels deep; a CMap that uses itself,
// directly or not, gets nothing the second time; at most 64 different CMaps are read for one
// call, one used again is read once); one that cannot be had or read is skipped.
// Malformed groups are dropped one by one and an unterminated section ends the reading, so
// damaged data gives a partial CMap. At most 2^20 ranges and 2^22 code points of text are
// kept, whatever the data claims: reading stops there with what was read.
[[nodiscard]] std::expected<CMap, CMapError> parse_cmap(std::span<const std::uint8_t> data,
                                                        const CMapResolver& used_cmaps);

}  // namespace quirelet::pdf_interpret
