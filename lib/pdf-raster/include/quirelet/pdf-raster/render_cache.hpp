#pragma once
// What a render worker keeps between page jobs on one document: the interpreter's resource
// cache and the glyph outlines already built. Single-thread state: one per worker and document.
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "quirelet/pdf-interpret/font.hpp"
#include "quirelet/pdf-interpret/path.hpp"
#include "quirelet/pdf-interpret/resource_cache.hpp"
#include "quirelet/pdf-raster/flat_outline.hpp"

namespace quirelet::pdf_raster {

// A glyph of one loaded font: the font's cache key and the glyph id.
struct GlyphCacheKey {
  pdf_interpret::FontKey font = 0;
  std::uint32_t glyph_id = 0;
  friend constexpr bool operator==(const GlyphCacheKey&, const GlyphCacheKey&) = default;
};

struct GlyphCacheKeyHash {
  std::size_t operator()(const GlyphCacheKey& key) const noexcept {
    const auto low = static_cast<std::uint64_t>(key.font);
    const auto high = static_cast<std::uint64_t>(key.font >> 64);
    return std::hash<std::uint64_t>{}(low ^ (high * 0x9E3779B97F4A7C15ULL) ^ (std::uint64_t{key.glyph_id} << 1));
  }
};

// A glyph's outline in its 1000-unit em: the path (stroked, or filled by Cairo) and the same
// flattened for filling by the outline rasteriser, with the coverage masks it has been drawn
// through.
struct GlyphOutline {
  pdf_interpret::Path path;
  FlatOutline flat;
  CoverageMasks masks;
};

// Outlines by glyph; none remembers a glyph the font cannot draw.
using GlyphOutlineCache = std::unordered_map<GlyphCacheKey, std::optional<GlyphOutline>, GlyphCacheKeyHash>;

struct RenderCache {
  pdf_interpret::InterpreterCache interpreter_cache;
  std::shared_ptr<GlyphOutlineCache> glyph_cache;
};

// A fresh interpreter cache and an empty glyph outline cache.
[[nodiscard]] RenderCache new_render_cache();

}  // namespace quirelet::pdf_raster
