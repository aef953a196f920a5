#pragma once
// The largest image anything decodes: the image codecs refuse (or reduce) a declared size
// beyond these before doing the work, and the renderer draws nothing larger.
#include <cstdint>

namespace quirelet::pdf_syntax {

// Samples of one grid, width times height.
inline constexpr std::uint64_t kMaxImageArea = 0x10000000;
// Samples along one side.
inline constexpr std::uint32_t kMaxImageSide = 0xFFFF;

}  // namespace quirelet::pdf_syntax
