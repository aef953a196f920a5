#pragma once
// A render service beside a document's own, for short-lived extra drawing such as the page under
// a picture being dragged.
#include <memory>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/render/render_service.hpp"

namespace quirelet::engine {

// One worker of its own, not inline: `bytes` drawn with the document's `options`.
[[nodiscard]] std::unique_ptr<render::RenderService> create_single_worker_render_service(
    base::SharedBytes bytes, const render::RenderOpenOptions& options);

}  // namespace quirelet::engine
