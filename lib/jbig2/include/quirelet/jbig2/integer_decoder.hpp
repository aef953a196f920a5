#pragma once
// The arithmetic integer decoding procedures of T.88 Annex A: IAx (signed values with
// out-of-band) and IAID (symbol ids), and the bundle of them a text region uses.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "quirelet/jbig2/mq_decoder.hpp"

namespace quirelet::jbig2 {

// IAx (T.88 A.2): 512 context states, all 0 when made. Made fresh for every text region and
// symbol dictionary; its states never carry to another segment.
class IntegerDecoder {
 public:
  // A signed 32-bit value, or nullopt for out-of-band (sign 1 with value 0). Callers that need
  // a value turn OOB into CodedDataError 3. Never fails.
  [[nodiscard]] std::optional<std::int32_t> decode(MqDecoder& decoder) noexcept;

 private:
  std::array<std::uint8_t, 512> states_{};
};

// IAID (T.88 A.3): 2^code_length context states, all 0 when made.
class SymbolIdDecoder {
 public:
  explicit SymbolIdDecoder(std::uint32_t code_length = 0);

  // A symbol id below 2^code_length; with a code length of 0 it is 0 and nothing is decoded.
  // The caller checks it against the number of symbols.
  [[nodiscard]] std::uint32_t decode(MqDecoder& decoder) noexcept;

  [[nodiscard]] std::uint32_t code_length() const noexcept { return code_length_; }

 private:
  std::uint32_t code_length_ = 0;
  std::vector<std::uint8_t> states_;
};

// The integer decoders of a text region (also used by symbol dictionaries that refine or
// aggregate), every state 0.
struct TextRegionDecoders {
  explicit TextRegionDecoders(std::uint32_t sbsymcodelen) : iaid(sbsymcodelen) {}

  IntegerDecoder iadt;
  IntegerDecoder iafs;
  IntegerDecoder iads;
  IntegerDecoder iait;
  IntegerDecoder iari;
  IntegerDecoder iardw;
  IntegerDecoder iardh;
  IntegerDecoder iardx;
  IntegerDecoder iardy;
  SymbolIdDecoder iaid;
};

}  // namespace quirelet::jbig2
