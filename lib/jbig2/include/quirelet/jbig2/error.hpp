#pragma once
// The one error value of the JBIG2 decoder: a kind and a detail code, no text. The caller
// only learns that a stream could not be decoded; the code tells tests which check fired.
#include <cstdint>
#include <expected>

namespace quirelet::jbig2 {

// The numeric values are part of the contract (tests and callers compare them).
enum class Jbig2ErrorKind : std::uint8_t {
  UnexpectedEof = 0,   // data ended early (no detail code)
  PageError = 1,       // 2 no page information, 3 unknown height without end of stripe, 4 zero size
  SegmentError = 2,    // 0 unknown type, 1 bad referred-to count, 2 forward reference,
                       // 3 no end marker for an unknown length, 4 halftone without pattern dictionary
  HuffmanError = 3,    // 0 invalid code, 1 selection 2, 2 no user table left, 3 OOB, 4 prefix clash,
                       // 5 prefix length above 32
  RegionError = 4,     // 0 region flags, 1 row count / refinement larger than its reference, 2 MMR
  TemplateError = 5,   // 1 adaptive template pixel not before the current pixel
  CodedDataError = 6,  // 1 too many instances/symbols, 2 symbol id, 3 arithmetic OOB,
                       // 4 no retained contexts, 5 multiplied value overflows, 6 over 10,000 instances
  LimitError = 7,      // 0 bitmap size, 1 halftone grid, 2 text position overflow,
                       // 3 refinement offset/location, 5 symbol dictionary counts
};

// Named detail codes of the kinds above, for the checks that report them by name.
struct RegionDetail {
  enum : std::uint8_t { InvalidFlags = 0, RowCountTooLarge = 1, MmrFailed = 2, GrayValueOutOfRange = 3 };
};
struct TemplateDetail {
  enum : std::uint8_t { InvalidAtPixel = 1 };
};
struct CodedDataDetail {
  enum : std::uint8_t {
    ExportCountMismatch = 0,
    TooManySymbols = 1,
    SymbolOutOfRange = 2,
    UnexpectedOob = 3,
    Malformed = 4,
  };
};
struct HuffmanDetail {
  enum : std::uint8_t { InvalidCode = 0, MissingTable = 2, UnexpectedOob = 3, PrefixClash = 4, PrefixTooLong = 5 };
};
struct LimitDetail {
  enum : std::uint8_t { TooLarge = 0, GridTooLarge = 1 };
};

struct Jbig2Error {
  Jbig2ErrorKind kind = Jbig2ErrorKind::UnexpectedEof;
  std::uint8_t code = 0;
  friend constexpr bool operator==(const Jbig2Error&, const Jbig2Error&) = default;
};

template <class T>
using Jbig2Result = std::expected<T, Jbig2Error>;

// `return fail(Jbig2ErrorKind::LimitError, 0);` reads better than spelling the unexpected out.
[[nodiscard]] constexpr std::unexpected<Jbig2Error> fail(Jbig2ErrorKind kind, std::uint8_t code = 0) noexcept {
  return std::unexpected(Jbig2Error{kind, code});
}

}  // namespace quirelet::jbig2
