/*
 * Runs the shared LZW expander up to the read cap and turns every ending other than a proper end
 * code into a warning, so the bytes decoded before a damaged or cut-off point are still returned.
 */
#include "quirelet/filters/lzw.hpp"
#include "stream_decoders.hpp"

namespace quirelet::pdf_reader::detail {

Bytes decode_lzw(ByteView input, bool early_change, DecodeLimit limit, Warnings& warnings) {
  filters::LzwExpansion expanded = filters::expand_lzw(input, early_change, read_cap(limit));
  switch (expanded.end) {
    case filters::LzwEnd::EndCode: break;
    case filters::LzwEnd::DataEnded: warnings.emplace_back("No more data but no end marker detected"); break;
    case filters::LzwEnd::BadCode:
      warnings.emplace_back("invalid LZW code " + std::to_string(expanded.bad_code));
      break;
    case filters::LzwEnd::LimitReached: warnings.emplace_back("decompression output exceeded limit"); break;
  }
  return std::move(expanded.bytes);
}

}  // namespace quirelet::pdf_reader::detail
