/*
 * Reads the strip, position, symbol and refinement values of a text region from either Huffman or
 * arithmetic coded data. Two classes offer the same methods with the same result types; they
 * borrow their reader or decoder and their tables or contexts, which must outlive them. Calls
 * consume input from one running reader or decoder, so they must come in the order in which the
 * values were coded. An out-of-band result is passed on by delta_s() and becomes an error in the
 * other methods that check for one. A refinement bitmap comes either from its own run of bytes or
 * from the region's running decoder.
 */
#pragma once
// How each value of the text region instance loop is read, once per coding: Huffman tables
// and raw bits, or the arithmetic integer decoders. The loop is a template over these two so
// that no per-value dispatch sits on its path.
#include <cstdint>
#include <optional>

#include "quirelet/jbig2/refinement_region.hpp"
#include "quirelet/jbig2/text_region.hpp"

namespace quirelet::jbig2::detail {

// Values that must be present; OOB fails with the coding's own error.
enum class TextValue : std::uint8_t { StripDeltaT, FirstS, RefinementDw, RefinementDh, RefinementDx, RefinementDy };

class HuffmanTextValues {
 public:
  explicit HuffmanTextValues(const HuffmanTextRegionCoder& coder) noexcept
      : reader_(*coder.reader), tables_(*coder.tables) {}

  Jbig2Result<std::int32_t> value(TextValue which) {
    const auto decoded = table_for(which).decode(reader_);
    if (!decoded) return std::unexpected(decoded.error());
    if (!*decoded) return fail(Jbig2ErrorKind::HuffmanError, HuffmanDetail::UnexpectedOob);
    return **decoded;
  }
  // IDS; nullopt (OOB) ends the strip.
  Jbig2Result<std::optional<std::int32_t>> delta_s() { return tables_.ds->decode(reader_); }
  Jbig2Result<std::int32_t> strip_t(std::uint8_t logsbstrips) {
    const auto bits = reader_.read_bits(logsbstrips);
    if (!bits) return fail(Jbig2ErrorKind::HuffmanError, 0);
    return static_cast<std::int32_t>(*bits);
  }
  // The table's values are the symbol indices that read_symbol_id_table() stored, so the result
  // needs no further mapping.
  Jbig2Result<std::uint32_t> symbol_id() {
    const auto decoded = tables_.symbol_id->decode(reader_);
    if (!decoded) return std::unexpected(decoded.error());
    if (!*decoded) return fail(Jbig2ErrorKind::HuffmanError, HuffmanDetail::UnexpectedOob);
    return static_cast<std::uint32_t>(**decoded);
  }
  // Whether the instance is refined: one raw bit.
  Jbig2Result<bool> refined() {
    const auto bit = reader_.read_bit();
    if (!bit) return fail(Jbig2ErrorKind::UnexpectedEof);
    return *bit != 0;
  }
  // BMSIZE, then the refinement from exactly that many bytes with fresh contexts.
  Jbig2Result<void> decode_instance_refinement_bitmap(Jbig2Bitmap& target, const Jbig2Bitmap& reference,
                                                      std::int32_t dx, std::int32_t dy,
                                                      const TextRegionHeader& header) {
    const auto size = tables_.rsize->decode(reader_);
    if (!size) return std::unexpected(size.error());
    if (!*size) return fail(Jbig2ErrorKind::HuffmanError, HuffmanDetail::UnexpectedOob);
    // BMSIZE can end inside a byte and the refinement data starts at the next byte boundary, so
    // the alignment must come between the two reads.
    reader_.align();
    // Must precede the cast: -1 as a size_t would ask for the largest possible count.
    if (**size < 0) return fail(Jbig2ErrorKind::UnexpectedEof);
    const auto data = reader_.read_bytes(static_cast<std::size_t>(**size));
    if (!data) return fail(Jbig2ErrorKind::UnexpectedEof);
    // The decoder sees only these bytes, and the reader has already moved past them, so the next
    // Huffman value is found however much of them the decoder consumes.
    MqDecoder decoder(*data);
    std::vector<std::uint8_t> states(refinement_context_count(header.sbrtemplate), 0);
    decode_generic_refinement(decoder, states, target, reference, dx, dy, header.sbrtemplate,
                              header.refinement_at_pixels, false);
    return {};
  }

 private:
  const HuffmanTable& table_for(TextValue which) const noexcept {
    switch (which) {
      case TextValue::StripDeltaT: return *tables_.dt;
      case TextValue::FirstS: return *tables_.fs;
      case TextValue::RefinementDw: return *tables_.rdw;
      case TextValue::RefinementDh: return *tables_.rdh;
      case TextValue::RefinementDx: return *tables_.rdx;
      case TextValue::RefinementDy: return *tables_.rdy;
    }
    // Reached only by a value outside the enumerators; every named one returns in the switch.
    return *tables_.dt;
  }

  Jbig2Reader& reader_;
  const TextRegionTables& tables_;
};

class ArithmeticTextValues {
 public:
  explicit ArithmeticTextValues(const ArithmeticTextRegionCoder& coder) noexcept
      : decoder_(*coder.decoder), decoders_(*coder.decoders), refinement_states_(coder.refinement_states) {}

  Jbig2Result<std::int32_t> value(TextValue which) {
    const auto decoded = decoder_for(which).decode(decoder_);
    if (!decoded) return fail(Jbig2ErrorKind::CodedDataError, CodedDataDetail::UnexpectedOob);
    return *decoded;
  }
  Jbig2Result<std::optional<std::int32_t>> delta_s() { return decoders_.iads.decode(decoder_); }
  Jbig2Result<std::int32_t> strip_t(std::uint8_t logsbstrips) {
    // With strips of one row no offset is coded, so nothing may be decoded: an extra decode would
    // advance the shared decoder and spoil the values after it.
    if (logsbstrips == 0) return 0;
    const auto decoded = decoders_.iait.decode(decoder_);
    if (!decoded) return fail(Jbig2ErrorKind::CodedDataError, CodedDataDetail::UnexpectedOob);
    return *decoded;
  }
  Jbig2Result<std::uint32_t> symbol_id() { return decoders_.iaid.decode(decoder_); }
  // A decoded 256 means not refined, since 256 & 0xFF is 0, while -1 becomes 0xFF and means
  // refined.
  Jbig2Result<bool> refined() {
    const auto decoded = decoders_.iari.decode(decoder_);
    if (!decoded) return fail(Jbig2ErrorKind::CodedDataError, CodedDataDetail::UnexpectedOob);
    // Only the low eight bits of RI count.
    return (static_cast<std::uint32_t>(*decoded) & 0xFF) != 0;
  }
  // The refinement runs on the region's decoder with states shared by every instance.
  Jbig2Result<void> decode_instance_refinement_bitmap(Jbig2Bitmap& target, const Jbig2Bitmap& reference,
                                                      std::int32_t dx, std::int32_t dy,
                                                      const TextRegionHeader& header) {
    // The caller sets the size of the span, so it is compared with what the template needs before
    // the contexts are used.
    if (refinement_states_.size() < refinement_context_count(header.sbrtemplate)) {
      return fail(Jbig2ErrorKind::CodedDataError, 4);
    }
    // Each instance leaves the decoder and the contexts changed for the next one, so instances
    // must be decoded in stream order.
    decode_generic_refinement(decoder_, refinement_states_, target, reference, dx, dy, header.sbrtemplate,
                              header.refinement_at_pixels, false);
    return {};
  }

 private:
  IntegerDecoder& decoder_for(TextValue which) noexcept {
    switch (which) {
      case TextValue::StripDeltaT: return decoders_.iadt;
      case TextValue::FirstS: return decoders_.iafs;
      case TextValue::RefinementDw: return decoders_.iardw;
      case TextValue::RefinementDh: return decoders_.iardh;
      case TextValue::RefinementDx: return decoders_.iardx;
      case TextValue::RefinementDy: return decoders_.iardy;
    }
    return decoders_.iadt;
  }

  MqDecoder& decoder_;
  TextRegionDecoders& decoders_;
  std::span<std::uint8_t> refinement_states_;
};

}  // namespace quirelet::jbig2::detail
