// quirelet-render: renders one page (or every page) of a PDF to PNG through the page
// rasteriser, for trying the rasteriser by hand and comparing it with other renderers.
//
//   quirelet-render [--dpi N] [--page N | --pages FIRST-LAST] [--format png|pam] [--password PW]
//                   --out OUT.png FILE
//
// When OUT contains "%d" every page is written (or those of --pages), the 1-based page number in
// place of "%d". The format follows OUT's extension unless --format names it, so that a run timing
// the drawing alone can write uncompressed pixels to /dev/null, as other renderers are timed.
#include "quirelet/pdf-raster/render_page.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quirelet/engine/page_image_encoding.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "tool_args.hpp"

namespace {

using quirelet::pdf_raster::RasterSettings;

// What quirelet-render takes besides the page tools' common arguments.
struct Options {
  quirelet::tools::PageToolArgs common;
  double dpi = 72;
  std::string out;
  bool pam = false;
  std::optional<std::pair<std::size_t, std::size_t>> pages;  // 1-based, inclusive
};

constexpr std::string_view kUsage =
    "usage: quirelet-render [--dpi N] [--page N | --pages FIRST-LAST] [--format png|pam] [--password PW]\n"
    "                       --out OUT.png|OUT.pam FILE\n";

// "FIRST-LAST", 1 <= FIRST <= LAST.
std::optional<std::pair<std::size_t, std::size_t>> parse_range(std::string_view text) {
  const auto dash = text.find('-');
  double first = 0;
  double last = 0;
  if (dash == std::string_view::npos || !quirelet::tools::parse_whole_number(text.substr(0, dash), first) ||
      !quirelet::tools::parse_whole_number(text.substr(dash + 1), last) || first < 1 || last < first) {
    return std::nullopt;
  }
  return std::pair{static_cast<std::size_t>(first), static_cast<std::size_t>(last)};
}

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  auto common = quirelet::tools::parse_page_tool_args(argc, argv, [&](std::string_view name, std::string_view value) {
    if (name == "--dpi") return quirelet::tools::parse_whole_number(value, options.dpi) && options.dpi > 0;
    if (name == "--pages") return (options.pages = parse_range(value)).has_value();
    if (name == "--format") {
      options.pam = value == "pam";
      return value == "pam" || value == "png";
    }
    if (name != "--out") return false;
    options.out = value;
    return true;
  });
  if (!common || options.out.empty() || (options.pages && common->page)) return std::nullopt;
  options.pam = options.pam || options.out.ends_with(".pam");
  options.common = std::move(*common);
  return options;
}

bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string output_path(const std::string& pattern, std::size_t page_number) {
  std::string path = pattern;
  if (const auto at = path.find("%d"); at != std::string::npos) path.replace(at, 2, std::to_string(page_number));
  return path;
}

// Netpbm PAM with the pixels as the rasteriser gives them (RGBA over the white page), which
// the render comparison reads without a PNG decoder. The pixels are written where they lie:
// a page at print resolution is tens of megabytes, not worth a second copy.
bool write_pam(const std::string& path, std::uint32_t width, std::uint32_t height,
               const std::vector<std::uint8_t>& pixels) {
  const std::string header = "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " + std::to_string(height) +
                             "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  std::ofstream out(path, std::ios::binary);
  out.write(header.data(), static_cast<std::streamsize>(header.size()));
  out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
  return static_cast<bool>(out);
}

bool render_one(const quirelet::pdf_syntax::SyntaxPage& page, quirelet::pdf_raster::RenderCache& cache,
                const Options& options, const std::string& path) {
  RasterSettings raster;
  raster.scale_x = raster.scale_y = static_cast<float>(options.dpi / 72.0);
  const auto [width, height] = quirelet::pdf_raster::output_size(page, raster);
  if (width == 0 || height == 0) {
    std::fprintf(stderr, "%s: the page has no pixels at this resolution\n", path.c_str());
    return false;
  }
  raster.width = static_cast<std::uint16_t>(width);
  raster.height = static_cast<std::uint16_t>(height);
  std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
  quirelet::pdf_raster::render_page_with_annotations(
      page, cache, quirelet::pdf_interpret::InterpreterSettings::make_default(), raster, pixels);
  if (options.pam) {
    if (write_pam(path, width, height, pixels)) return true;
    std::fprintf(stderr, "%s: cannot write the file\n", path.c_str());
    return false;
  }
  const auto encoded = quirelet::engine::encode_page_png(width, height, pixels);
  if (!encoded) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), encoded.error().c_str());
    return false;
  }
  if (!write_file(path, *encoded)) {
    std::fprintf(stderr, "%s: cannot write the file\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse_options(argc, argv);
  if (!options) {
    std::fputs(kUsage.data(), stderr);
    return 2;
  }
  const auto document = quirelet::tools::open_page_tool_document(options->common);
  if (!document) return 1;
  const auto& pages = document->pages();
  auto cache = quirelet::pdf_raster::new_render_cache();
  if (options->pages) {
    const auto [first, last] = *options->pages;
    if (!quirelet::tools::page_exists(options->common.file, first, pages.size())) return 1;
    bool ok = true;
    for (std::size_t n = first; n <= std::min(last, pages.size()); ++n)
      ok = render_one(pages[n - 1], cache, *options, output_path(options->out, n)) && ok;
    return ok ? 0 : 1;
  }
  if (options->out.find("%d") != std::string::npos) {
    bool ok = true;
    for (std::size_t i = 0; i < pages.size(); ++i)
      ok = render_one(pages[i], cache, *options, output_path(options->out, i + 1)) && ok;
    return ok ? 0 : 1;
  }
  const std::size_t page = options->common.page.value_or(1);
  if (!quirelet::tools::page_exists(options->common.file, page, pages.size())) return 1;
  return render_one(pages[page - 1], cache, *options, options->out) ? 0 : 1;
}
