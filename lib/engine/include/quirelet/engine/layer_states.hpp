#pragma once
// Switching optional-content layers as a clicked link's set-layer-states action asks: on, off or
// over, keeping at most one layer of a radio-button group visible when asked to.
#include <cstdint>
#include <span>

#include "quirelet/render/inspection.hpp"

namespace quirelet::engine {

struct LayerStateChange {
  std::uint8_t action = 0;  // 0 on, 1 off, anything else toggles
  render::ObjectId layer;
};

}  // namespace quirelet::engine
