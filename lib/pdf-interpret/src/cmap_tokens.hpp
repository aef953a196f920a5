#pragma once
// The tokens of a CMap program: the small part of PostScript that CMap files are written in.
// Bytes that fit no token come out as Junk, one token per unreadable run, so a reader can skip
// damage and carry on.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/pdf-syntax/name.hpp"
#include "quirelet/pdf-syntax/reader.hpp"
#include "quirelet/pdf-syntax/string.hpp"

namespace quirelet::pdf_interpret {

enum class CMapTokenKind : std::uint8_t {
  End,
  String,  // literal or hexadecimal: `string`
  Name,    // "/" and its bytes: `name`
  Integer,
  Real,
  Keyword,  // any other regular run (operators such as def, begincidrange): `keyword`
  ArrayOpen,
  ArrayClose,
  DictOpen,
  DictClose,
  ProcOpen,
  ProcClose,
  Junk,
};

struct CMapToken {
  CMapTokenKind kind = CMapTokenKind::End;
  pdf_syntax::SyntaxString string;
  pdf_syntax::SyntaxName name;
  std::span<const std::uint8_t> keyword;
  std::int64_t integer = 0;

  [[nodiscard]] bool is_keyword(std::string_view word) const noexcept {
    return kind == CMapTokenKind::Keyword && base::text_view(keyword) == word;
  }
};

class CMapTokenizer {
 public:
  explicit CMapTokenizer(std::span<const std::uint8_t> data) noexcept : reader_(data) {}
  // The next token; End at the end of the data, and from then on.
  [[nodiscard]] CMapToken next();

 private:
  CMapToken read_regular_run();
  pdf_syntax::SyntaxReader reader_;
};

}  // namespace quirelet::pdf_interpret
