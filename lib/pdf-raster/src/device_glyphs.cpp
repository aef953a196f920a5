// Glyphs on the raster device: outline glyphs from the font model through the glyph outline
// cache, Type 3 glyphs by running their glyph procedure nested on this device.
#include "quirelet/pdf-interpret/form_xobject.hpp"
#include "quirelet/pdf-interpret/interpret_content.hpp"
#include "quirelet/pdf-interpret/interpretation_limits.hpp"
#include "quirelet/pdf-interpret/text_showing.hpp"
#include "quirelet/pdf-raster/raster_device.hpp"
#include "quirelet/pdf-syntax/filter_chain.hpp"
#include "render_context.hpp"
#include "shape_glyph_device.hpp"

namespace quirelet::pdf_raster {

namespace {

// The glyph's cached outline in its 1000-unit em, built on first use; null when the font cannot
// draw the glyph. The cache never drops or replaces an entry and its nodes do not move, so the
// outline stays valid while nested drawing (a pattern cell, say) adds other glyphs.
GlyphOutline* cached_glyph_outline(GlyphOutlineCache& cache, const pdf_interpret::OutlineGlyph& glyph) {
  const GlyphCacheKey key{glyph.font.cache_key, glyph.glyph_id};
  auto found = cache.find(key);
  if (found == cache.end()) {
    std::optional<GlyphOutline> entry;
    if (auto path = pdf_interpret::glyph_outline(glyph)) {
      entry.emplace();
      entry->path = std::move(*path);
      flatten_outline(entry->path, entry->flat);
    }
    found = cache.emplace(key, std::move(entry)).first;
  }
  if (!found->second || found->second->path.empty()) return nullptr;
  return &*found->second;
}

// The glyph procedure's name: the one glyph lookup handed out for the id, else the name the
// font's Differences give the code.
std::optional<std::string> type3_glyph_name(const pdf_interpret::Type3Font& font, std::uint32_t glyph_id,
                                            std::uint32_t code) {
  if (auto name = font.glyph_name_for_id(glyph_id); name && glyph_id != 0) return name;
  if (code > 0xFF) return std::nullopt;
  const auto found = font.differences.find(static_cast<std::uint8_t>(code));
  if (found == font.differences.end()) return std::nullopt;
  return found->second;
}

// The first d0 or d1 decides: d0 paints in colours of its own; d1, or neither, a shape painted in
// the text's colour.
bool is_shape_procedure(std::span<const std::uint8_t> content) {
  pdf_syntax::ContentOpIter ops(content);
  while (const auto op = ops.next_op()) {
    if (std::holds_alternative<pdf_syntax::ops::Type3Width>(*op)) return false;
    if (std::holds_alternative<pdf_syntax::ops::Type3WidthAndBox>(*op)) return true;
  }
  return true;
}

// Type3 glyphs drawn inside the procedures of other Type3 glyphs go this deep and no deeper.
constexpr std::uint32_t kMaxType3GlyphDepth = 16;

// Builds a fresh cache when a device was made without one.
GlyphOutlineCache& cache_of(std::shared_ptr<GlyphOutlineCache>& cache) {
  if (!cache) cache = std::make_shared<GlyphOutlineCache>();
  return *cache;
}

// Into the 1000-unit em of the glyph transform, then the font matrix: the matrix's linear part
// maps glyph space to text space, and its translation counts in thousandths of text space, as
// other renderers place such glyphs.
Matrix em_space_of(const pdf_interpret::Type3Font& font) {
  return pdf_interpret::multiply(Matrix{1000, 0, 0, 1000, 0, 0}, font.matrix);
}

// Runs a glyph procedure on `device` under `ctm`, clipped to `clip_box`. Resources are looked up
// in the procedure stream's own dictionary first, then the font's, then those of the content
// showing the glyph.
template <typename Device>
void run_glyph_procedure(const pdf_interpret::Type3Glyph& glyph, const pdf_syntax::SyntaxStream& stream,
                         std::span<const std::uint8_t> procedure, const Matrix& ctm,
                         const pdf_interpret::Rect& clip_box, Device& device) {
  // The showing content's colours, lines and alphas carry into the glyph; its text state does not.
  pdf_interpret::GraphicsState state = glyph.state.clone();
  const pdf_interpret::GraphicsState fresh;
  state.font.reset();
  state.text_matrix = fresh.text_matrix;
  state.line_matrix = fresh.line_matrix;
  state.text_clip.clear();
  state.char_spacing = fresh.char_spacing;
  state.word_spacing = fresh.word_spacing;
  state.horizontal_scaling = fresh.horizontal_scaling;
  state.leading = fresh.leading;
  state.font_size = fresh.font_size;
  state.rise = fresh.rise;
  state.render_mode = fresh.render_mode;
  state.ctm = ctm;
  state.clip_flags.clear();
  auto context = pdf_interpret::InterpreterContext::with_state(ctm, clip_box, glyph.cache, glyph.xref, glyph.settings,
                                                               std::move(state), glyph.depth);
  const auto font_level =
      pdf_syntax::SyntaxResources::with_context(glyph.font->font_dict.get_dict("Resources"), glyph.resources.clone());
  const auto resources = pdf_syntax::SyntaxResources::with_context(stream.dict.get_dict("Resources"), font_level);
  pdf_interpret::interpret_content(procedure, resources, context, device);
}

}  // namespace

void RasterDevice::fill_glyph(const pdf_interpret::Glyph& glyph, const Matrix& ctm, const Matrix& glyph_transform,
                              const Paint& paint) {
  open_pending_group();
  if (const auto* type3 = std::get_if<std::shared_ptr<const pdf_interpret::Type3Glyph>>(&glyph)) {
    if (*type3) draw_type3_glyph(**type3, glyph_transform, paint, true);
    return;
  }
  const auto& outline_glyph = std::get<pdf_interpret::OutlineGlyph>(glyph);
  // The cached outline itself is filled, the glyph transform folded into the one handed on.
  if (GlyphOutline* outline = cached_glyph_outline(cache_of(glyph_cache_), outline_glyph)) {
    fill_with_paint(outline->path, pdf_interpret::multiply(glyph_transform, ctm), paint,
                    pdf_interpret::FillRule::NonZero, &outline->flat, &outline->masks);
  }
}

void RasterDevice::stroke_glyph(const pdf_interpret::Glyph& glyph, const Matrix& ctm, const Matrix& glyph_transform,
                                const pdf_interpret::StrokeProps& stroke, const Paint& paint) {
  open_pending_group();
  if (const auto* type3 = std::get_if<std::shared_ptr<const pdf_interpret::Type3Glyph>>(&glyph)) {
    // The procedure's own operators decide what a stroked Type 3 glyph strokes.
    if (*type3) draw_type3_glyph(**type3, glyph_transform, paint, false);
    return;
  }
  const auto& outline_glyph = std::get<pdf_interpret::OutlineGlyph>(glyph);
  // A stroke maps a copy into user space: line width and dashes are measured there.
  if (const GlyphOutline* outline = cached_glyph_outline(cache_of(glyph_cache_), outline_glyph)) {
    Path path = outline->path;
    pdf_interpret::transform_path(path, glyph_transform);
    stroke_with_paint(path, ctm, paint, stroke, true);
  }
}

void RasterDevice::invisible_glyph(const pdf_interpret::Glyph&, const Matrix&, const Matrix&, const Paint&) {}

void RasterDevice::draw_type3_glyph(const pdf_interpret::Type3Glyph& glyph, const Matrix& glyph_transform,
                                    const Paint& paint, bool filling) {
  if (!glyph.font || glyph.depth > kMaxType3GlyphDepth) return;
  if (glyph.depth >= 2 && !pdf_interpret::count_nested_invocation()) return;
  const auto name = type3_glyph_name(*glyph.font, glyph.glyph_id, glyph.code);
  if (!name) return;
  const auto proc = glyph.font->char_procs.find(*name);
  if (proc == glyph.font->char_procs.end()) return;
  const Matrix em_to_device = pdf_interpret::multiply(glyph_transform, glyph.state.ctm);
  const Matrix ctm = pdf_interpret::multiply(em_space_of(*glyph.font), em_to_device);
  if (!usable_matrix(ctm)) return;
  // A filled glyph marks the device for its own time only: once a glyph filled inside another
  // glyph's procedure ends, the rest of the outer procedure runs unmarked.
  if (filling) in_type3_glyph_ = true;
  // Every showing decodes and runs its procedure again: a procedure may read the showing's
  // state and budgets, so nothing of it is kept from one showing to the next.
  if (const auto decoded = pdf_interpret::decode_content_within_budget(proc->second)) {
    const pdf_interpret::Rect bounds{0, 0, static_cast<double>(context_->width()),
                                     static_cast<double>(context_->height())};
    if (is_shape_procedure(decoded->bytes())) {
      ShapeGlyphDevice shape_device(*this, paint);
      run_glyph_procedure(glyph, proc->second, decoded->bytes(), ctm, bounds, shape_device);
    } else {
      run_glyph_procedure(glyph, proc->second, decoded->bytes(), ctm, bounds, *this);
    }
  }
  if (filling) in_type3_glyph_ = false;
}

}  // namespace quirelet::pdf_raster
