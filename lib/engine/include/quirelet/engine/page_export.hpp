#pragma once
// Pages leaving the program as plain text or as image files, for the window's folder export and
// the export tools alike. The work runs on a render document of the caller's own, one page job at a
// time on the calling thread, so the caller may run it away from the user interface and stop
// between pages. Failures are texts ready to show, naming the page from 1.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "quirelet/render/render_document.hpp"

namespace quirelet::engine {

// What the export draws: the document as the renderer reads it, and the page count the caller
// knows the document by (its inspection's), which decides which pages exist.
struct PageExportSource {
  render::RenderDocument document;
  std::uint64_t page_count = 0;
};

// Any value other than Png and Jpeg reads as TIFF.
enum class PageImageFormat : std::uint8_t { Png = 0, Jpeg = 1, Tiff = 2 };

// The page's characters in reading order: a space before one flagged so on the same line, a line
// feed at each change of line. A page without a text layer gives an empty text.
[[nodiscard]] std::expected<std::string, std::string> export_page_text(PageExportSource& source, std::uint64_t page);

// The listed pages in their order (repeats allowed), each without its trailing white space and
// followed by one line feed, a form feed before every page but the first. The first failing page
// ends the call.
[[nodiscard]] std::expected<std::string, std::string> export_pages_text(PageExportSource& source,
                                                                        std::span<const std::uint64_t> pages);

// The page drawn at `dpi` (held to 18 … 1200) and encoded; `quality` counts for JPEG only. An
// encoder's failure is its own text.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, std::string> export_page_as_image(PageExportSource& source,
                                                                                         std::uint64_t page, double dpi,
                                                                                         PageImageFormat format,
                                                                                         std::uint8_t quality);

}  // namespace quirelet::engine
