#pragma once
// Key material for an edit that protects a document: unpredictable to anyone who knows the
// document, the edit and the time, which the edit's identifier seed is not.
#include <array>
#include <cstdint>

#include "quirelet/engine/edit_dispatcher.hpp"

namespace quirelet::engine {

// 32 bytes keyed by a secret the calling thread draws once from the system's random source and
// mixed with the edit's seed and counter, so no two calls give the same block; the edit's
// counter advances by 4.
[[nodiscard]] std::array<std::uint8_t, 32> edit_random_block(EditContext& context);

}  // namespace quirelet::engine
