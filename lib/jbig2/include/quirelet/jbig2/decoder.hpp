#pragma once
// The entry of the JBIG2 decoder: parse the stream (with its globals), then decode its page.
#include <cstdint>
#include <optional>
#include <span>

#include "quirelet/jbig2/bitmap.hpp"
#include "quirelet/jbig2/context.hpp"
#include "quirelet/jbig2/error.hpp"
#include "quirelet/jbig2/segment.hpp"

namespace quirelet::jbig2 {

// Walks the sorted segments of `image` once and decodes them onto the context's page. On
// success `context.page` is the decoded image. The first failure ends the walk; nothing of
// the page is to be used then. The image's spans must still be alive.
[[nodiscard]] Jbig2Result<void> decode_page(const Jbig2Image& image, Jbig2Context& context);

// parse_image and decode_page with a fresh context: the page bitmap of an embedded stream.
[[nodiscard]] Jbig2Result<Jbig2Bitmap> decode_jbig2(std::span<const std::uint8_t> data,
                                                    std::optional<std::span<const std::uint8_t>> globals);

}  // namespace quirelet::jbig2
