#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quirelet::pdf_reader {

// Why a stream could not be decoded; carried by TolerantError's Decompress kind, whose message
// never shows it, so the variant and its text appear only in debug text and logs.
struct DecompressError {
  enum class Kind : std::uint8_t { Ascii85, AsciiHex, Predictor, MemoryLimitExceeded };
  Kind kind = Kind::Ascii85;
  std::string_view message;  // static text for the first three kinds
  std::size_t limit = 0;     // the decode limit, for MemoryLimitExceeded

  [[nodiscard]] static DecompressError ascii85(std::string_view text) { return {Kind::Ascii85, text, 0}; }
  [[nodiscard]] static DecompressError ascii_hex(std::string_view text) { return {Kind::AsciiHex, text, 0}; }
  [[nodiscard]] static DecompressError predictor(std::string_view text) { return {Kind::Predictor, text, 0}; }
  [[nodiscard]] static DecompressError memory_limit_exceeded(std::size_t limit) {
    return {Kind::MemoryLimitExceeded, {}, limit};
  }
  // `Ascii85("text")` or `MemoryLimitExceeded { limit: 1024 }`.
  void debug(std::string& sink) const;
};

}  // namespace quirelet::pdf_reader
