#pragma once
// Hashing of render requests for the service's maps and sets, consistent with
// RenderRequest's equality (the scale by its bits, the tile only in Tile mode).
#include <cstddef>

#include "quirelet/render/render_request.hpp"

namespace quirelet::render {

// SipHash over the request's fields with keys drawn once per process, so that request keys
// chosen by a document cannot steer the maps into collisions.
struct RenderRequestHash {
  [[nodiscard]] std::size_t operator()(const RenderRequest& request) const noexcept;
};

}  // namespace quirelet::render
