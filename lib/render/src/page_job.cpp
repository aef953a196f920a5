#include "quirelet/render/page_job.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "font_substitution.hpp"
#include "page_content_text.hpp"
#include "page_job_sizing.hpp"
#include "panic_message.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/huge_pages.hpp"
#include "quirelet/pdf-raster/annotation_pass.hpp"
#include "quirelet/pdf-raster/render_page.hpp"
#include "quirelet/render/text_device.hpp"
#include "quirelet/render/text_layout.hpp"

namespace quirelet::render {

namespace {

using pdf_interpret::InterpreterSettings;
using pdf_syntax::SyntaxPage;

// Below two large pages' worth the request is refused for want of a whole 2 MiB unit anyway.
constexpr std::size_t kLargePixmapBytes = std::size_t{4} << 20;

PageJobOutcome draw_page(const SyntaxPage& page, pdf_raster::RenderCache& cache, const InterpreterSettings& settings,
                         const RenderRequest& request, float width, float height) {
  const PixmapPlan plan = plan_pixmap(request, width, height);
  pdf_raster::RasterSettings raster;
  raster.width = static_cast<std::uint16_t>(plan.width);
  raster.height = static_cast<std::uint16_t>(plan.height);
  raster.scale_x = raster.scale_y = plan.scale;
  raster.background = {1, 1, 1, 1};
  raster.offset = plan.origin;
  Pixmap pixmap;
  pixmap.width = plan.width;
  pixmap.height = plan.height;
  const std::size_t count = std::size_t{plan.width} * plan.height;
  // The zero fill faults the whole pixmap in; on 2 MiB pages a page-sized pixmap costs a few
  // faults instead of thousands, a tenth of a one-page render's processor time. Its ends outside
  // whole 2 MiB units (a quarter of a Letter page at 150 dpi, on average) are mapped in one call
  // rather than faulted in page by page.
  pixmap.pixels.reserve(count);
  if (count * sizeof(std::uint32_t) >= kLargePixmapBytes) {
    base::advise_huge_pages(pixmap.pixels.data(), count * sizeof(std::uint32_t));
    base::prefault_pages(pixmap.pixels.data(), count * sizeof(std::uint32_t));
  }
  pixmap.pixels.assign(count, 0);
  // The rasteriser writes bytes; each four of them are one pixel of the list.
  const std::span<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(pixmap.pixels.data()),
                                      pixmap.pixels.size() * sizeof(std::uint32_t));
  pdf_raster::render_page_with_annotations(page, cache, settings, raster, bytes);
  return PageJobSuccess{std::move(pixmap), nullptr, plan.scale};
}

// Every glyph of the page, and of its annotation appearances, filed by writing direction; the
// annotations are shown in the context the content ran in.
DirectionLists read_glyphs(const SyntaxPage& page, const pdf_interpret::InterpreterCache& cache,
                           const InterpreterSettings& settings) {
  auto context = display_space_context(page, cache, settings);
  TextDevice device;
  show_page_content(page, context, device);
  if (settings.render_annotations) pdf_raster::draw_annotations(page, context, device);
  return device.take_lists();
}

// A resource cache of the job's own: nothing a text job failed to load is held against the next
// page, and the drawing caches of the caller stay out of it.
PageJobOutcome read_text(const SyntaxPage& page, const InterpreterSettings& settings, float width, float height) {
  const pdf_interpret::InterpreterCache cache = pdf_interpret::InterpreterCache::create();
  auto text = std::make_shared<const PageText>(assemble_page_text(read_glyphs(page, cache, settings), width, height));
  return PageJobSuccess{Pixmap{}, std::move(text), 0};
}

}  // namespace

std::shared_ptr<const pdf_syntax::SyntaxDocument> open_syntax_document(const base::SharedBytes& bytes,
                                                                       std::span<const std::uint8_t> password) {
  return open_syntax_document(bytes, password, std::nullopt);
}

std::shared_ptr<const pdf_syntax::SyntaxDocument> open_syntax_document(const base::SharedBytes& bytes,
                                                                       std::span<const std::uint8_t> password,
                                                                       std::optional<std::uint64_t> page) {
  try {
    auto document = page ? pdf_syntax::SyntaxDocument::open_page(bytes, password, *page)
                         : pdf_syntax::SyntaxDocument::open(bytes, password);
    if (!document) return nullptr;
    return std::make_shared<const pdf_syntax::SyntaxDocument>(std::move(*document));
  } catch (...) {
    // A parser crash on a malformed file counts as a file that cannot be opened.
    return nullptr;
  }
}

std::span<const std::uint8_t> password_bytes(const RenderOpenOptions& options) noexcept {
  if (!options.password) return {};
  return base::byte_view(*options.password);
}

InterpreterSettings make_interpreter_settings(SharedLayerOverrides layer_overrides, bool hide_comments) {
  InterpreterSettings settings = InterpreterSettings::make_default();
  settings.font_resolver = substitute_font(std::move(settings.font_resolver));
  if (layer_overrides) settings.ocg_overrides = std::move(layer_overrides);
  settings.links_and_widgets_only = hide_comments;
  return settings;
}

PageJobOutcome run_page_job(const pdf_syntax::SyntaxDocument& document, pdf_raster::RenderCache& cache,
                            const InterpreterSettings& settings, const RenderRequest& request) {
  // Messages count pages from 1; the index may be any u64, so the sum is done in text.
  const std::string number = request.page == std::numeric_limits<std::uint64_t>::max()
                                 ? "18446744073709551616"
                                 : std::to_string(request.page + 1);
  const SyntaxPage* found = document.page_at(request.page);
  if (found == nullptr) return PageJobFailure{"page " + number + " does not exist", false};
  const SyntaxPage& page = *found;
  const auto [width, height] = display_page_size(page);
  if (request.text) {
    try {
      return read_text(page, settings, width, height);
    } catch (...) {
      return PageJobFailure{"text extraction crashed on page " + number + ": " + panic_message(), true};
    }
  }
  if (!(std::isfinite(width) && std::isfinite(height) && width >= 0.5F && height >= 0.5F)) {
    return PageJobFailure{"page " + number + " has an empty or invalid page box (" + format_page_size(width) +
                              "\u00d7" + format_page_size(height) + " pt)",
                          false};
  }
  try {
    return draw_page(page, cache, settings, request, width, height);
  } catch (...) {
    return PageJobFailure{"renderer crashed on page " + number + ": " + panic_message(), true};
  }
}

RenderResult finish_render_job(const RenderRequest& request, std::chrono::steady_clock::time_point start,
                               PageJobOutcome outcome) {
  RenderResult result;
  result.request = request;
  const auto elapsed = std::chrono::steady_clock::now() - start;
  if (elapsed > elapsed.zero()) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    result.elapsed_ms =
        static_cast<std::uint32_t>(std::min<std::int64_t>(ms, std::numeric_limits<std::uint32_t>::max()));
  }
  if (auto* failure = std::get_if<PageJobFailure>(&outcome)) {
    result.error = std::move(failure->message);
    return result;
  }
  auto& success = std::get<PageJobSuccess>(outcome);
  result.pixels = std::move(success.pixmap.pixels);
  result.width = success.pixmap.width;
  result.height = success.pixmap.height;
  result.text = std::move(success.text);
  result.scale = success.scale;
  return result;
}

}  // namespace quirelet::render
