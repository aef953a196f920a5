#pragma once
// The decoded bytes of a font descriptor's FontFile, FontFile2 or FontFile3 stream.
#include <optional>
#include <string_view>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-syntax/dict.hpp"
#include "quirelet/pdf-syntax/filter_chain.hpp"

namespace quirelet::pdf_interpret {

// Nothing when the entry is no stream or its filters fail.
[[nodiscard]] inline std::optional<base::SharedBytes> decoded_font_file(const pdf_syntax::SyntaxDict& descriptor,
                                                                        std::string_view key) {
  const auto stream = descriptor.get_stream(key);
  if (!stream) return std::nullopt;
  auto decoded = pdf_syntax::stream_decoded_bytes(*stream);
  if (!decoded) return std::nullopt;
  return base::SharedBytes(std::move(*decoded).into_vector());
}

}  // namespace quirelet::pdf_interpret
