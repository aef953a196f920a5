#include "quirelet/engine/page_export.hpp"

#include <cmath>

#include "quirelet/base/utf.hpp"
#include "quirelet/engine/page_image_encoding.hpp"
#include "quirelet/render/page_text_on_page.hpp"
#include "quirelet/render/page_text_queries.hpp"

namespace quirelet::engine {
namespace {

// A resolution outside these is drawn at the nearer one, whoever asks for it.
constexpr double kLowestDpi = 18.0;
constexpr double kHighestDpi = 1200.0;
constexpr double kPointsPerInch = 72.0;

std::string missing_page(std::uint64_t page) {
  return "page " + std::to_string(page + 1) + " does not exist";
}

std::string page_failure(std::uint64_t page, const std::string& reason) {
  return "page " + std::to_string(page + 1) + ": " + reason;
}

}  // namespace

std::expected<std::string, std::string> export_page_text(PageExportSource& source, std::uint64_t page) {
  if (page >= source.page_count) return std::unexpected(missing_page(page));
  render::RenderRequest request;
  request.page = page;
  request.scale = 1.0F;
  request.text = true;
  const render::RenderResult result = source.document.run_job(request);
  if (result.text) {
    // As `text` prints it: text parked wholly off the page (hidden overlay steps) is not the page's.
    const auto size = render::page_display_size(source.document, page);
    const render::PageText shown = size ? render::text_on_page(*result.text, (*size)[0], (*size)[1]) : *result.text;
    return render::selected_text(shown, 0, shown.size());
  }
  return std::unexpected(page_failure(page, result.error.value_or("no text layer")));
}

std::expected<std::string, std::string> export_pages_text(PageExportSource& source,
                                                          std::span<const std::uint64_t> pages) {
  std::string text;
  bool first = true;
  for (const std::uint64_t page : pages) {
    if (!first) text += '\f';
    first = false;
    const auto page_text = export_page_text(source, page);
    if (!page_text) return std::unexpected(page_text.error());
    // Unicode white space, not only ASCII: extracted text ends in no-break and ideographic
    // spaces as often as in plain ones.
    text += base::trim_unicode_white_space_end(*page_text);
    text += '\n';
  }
  return text;
}

std::expected<std::vector<std::uint8_t>, std::string> export_page_as_image(PageExportSource& source, std::uint64_t page,
                                                                           double dpi, PageImageFormat format,
                                                                           std::uint8_t quality) {
  if (page >= source.page_count) return std::unexpected(missing_page(page));
  render::RenderRequest request;
  request.page = page;
  // fmax and fmin pass over a NaN, so a resolution that is not a number draws at the lowest
  // instead of handing the rasteriser a NaN scale.
  request.scale = static_cast<float>(std::fmin(std::fmax(dpi, kLowestDpi), kHighestDpi) / kPointsPerInch);
  const render::RenderResult drawn = source.document.run_job(request);
  if (drawn.error) return std::unexpected(page_failure(page, *drawn.error));
  // The pixels are RGBA bytes packed four to a word, in memory order.
  const std::span<const std::uint8_t> rgba(reinterpret_cast<const std::uint8_t*>(drawn.pixels.data()),
                                           drawn.pixels.size() * sizeof(std::uint32_t));
  switch (format) {
    case PageImageFormat::Png: return encode_page_png(drawn.width, drawn.height, rgba);
    case PageImageFormat::Jpeg: return encode_page_jpeg(drawn.width, drawn.height, rgba, quality);
    case PageImageFormat::Tiff: break;
  }
  return encode_page_tiff(drawn.width, drawn.height, rgba);
}

}  // namespace quirelet::engine
