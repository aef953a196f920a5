#pragma once
// Switching optional-content layers as a clicked link's set-layer-states action asks: on, off or
// over, keeping at most one layer of a radio-button group visible when asked to.
#include <cstdint>
#include <span>

#include "quirelet/render/inspection.hpp"

namespace quirelet::engine {

class Engine;

struct LayerStateChange {
  std::uint8_t action = 0;  // 0 on, 1 off, anything else toggles
  render::ObjectId layer;
};

// True when a layer's visibility changed (the render service is then rebuilt); false also for
// an unknown document. The document itself and its history are not touched.
bool apply_layer_states(Engine& engine, std::uint64_t document_id, std::span<const LayerStateChange> changes,
                        bool preserve_radio_groups);

}  // namespace quirelet::engine
