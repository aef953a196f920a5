/*
 * Forwards document bytes and open options to the renderer's factory with a fixed count of 1,
 * handing over the shared bytes.
 */
#include "quirelet/engine/single_worker_render.hpp"

#include <utility>

namespace quirelet::engine {

std::unique_ptr<render::RenderService> create_single_worker_render_service(base::SharedBytes bytes,
                                                                           const render::RenderOpenOptions& options) {
  return render::create_render_state(std::move(bytes), 1, options, false);
}

}  // namespace quirelet::engine
