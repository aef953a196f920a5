/*
 * Pairs a newly created interpreter cache with an empty, shareable glyph outline cache.
 */
#include "quirelet/pdf-raster/render_cache.hpp"

namespace quirelet::pdf_raster {

RenderCache new_render_cache() {
  return RenderCache{pdf_interpret::InterpreterCache::create(), std::make_shared<GlyphOutlineCache>()};
}

}  // namespace quirelet::pdf_raster
