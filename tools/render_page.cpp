// quirelet-render: renders one page (or every page) of a PDF to PNG through the page
// rasteriser, for trying the rasteriser by hand and comparing it with other renderers.
//
//   quirelet-render [--dpi N] [--page N] [--password PW] --out OUT.png FILE
//
// When OUT contains "%d" every page is written, the 1-based page number in place of "%d".
#include "quirelet/pdf-raster/render_page.hpp"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/engine/page_image_encoding.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/pdf-syntax/open_error.hpp"

namespace {

using quirelet::pdf_raster::RasterSettings;

struct Options {
  double dpi = 72;
  std::size_t page = 1;
  std::string password;
  std::string out;
  std::string file;
};

constexpr std::string_view kUsage = "usage: quirelet-render [--dpi N] [--page N] [--password PW] --out OUT.png|OUT.pam FILE\n";

template <typename T>
bool parse_number(std::string_view text, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size();
}

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--dpi" && has_value) {
      if (!parse_number(argv[++i], options.dpi) || !(options.dpi > 0)) return std::nullopt;
    } else if (arg == "--page" && has_value) {
      if (!parse_number(argv[++i], options.page) || options.page == 0) return std::nullopt;
    } else if (arg == "--password" && has_value) {
      options.password = argv[++i];
    } else if (arg == "--out" && has_value) {
      options.out = argv[++i];
    } else if (!arg.starts_with("--") && options.file.empty()) {
      options.file = arg;
    } else {
      return std::nullopt;
    }
  }
  if (options.out.empty() || options.file.empty()) return std::nullopt;
  return options;
}

std::vector<std::uint8_t> read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
// the render comparison reads without a PNG decoder.
std::vector<std::uint8_t> pam_file(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& pixels) {
  const std::string header = "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " + std::to_string(height) +
                             "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  std::vector<std::uint8_t> file(header.begin(), header.end());
  file.insert(file.end(), pixels.begin(), pixels.end());
  return file;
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
  const auto encoded = path.ends_with(".pam") ? quirelet::engine::EncodedImage(pam_file(width, height, pixels))
                                              : quirelet::engine::encode_page_png(width, height, pixels);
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
  std::vector<std::uint8_t> bytes = read_whole_file(options->file);
  if (bytes.empty()) {
    std::fprintf(stderr, "%s: cannot read the file\n", options->file.c_str());
    return 1;
  }
  const auto password =
      std::span(reinterpret_cast<const std::uint8_t*>(options->password.data()), options->password.size());
  const auto document =
      quirelet::pdf_syntax::SyntaxDocument::open(quirelet::base::SharedBytes(std::move(bytes)), password);
  if (!document) {
    const auto message = quirelet::pdf_syntax::describe(document.error());
    std::fprintf(stderr, "%s: %.*s\n", options->file.c_str(), static_cast<int>(message.size()), message.data());
    return 1;
  }
  const auto& pages = document->pages();
  auto cache = quirelet::pdf_raster::new_render_cache();
  if (options->out.find("%d") != std::string::npos) {
    bool ok = true;
    for (std::size_t i = 0; i < pages.size(); ++i)
      ok = render_one(pages[i], cache, *options, output_path(options->out, i + 1)) && ok;
    return ok ? 0 : 1;
  }
  if (options->page > pages.size()) {
    std::fprintf(stderr, "%s: no page %zu (the document has %zu)\n", options->file.c_str(), options->page,
                 pages.size());
    return 1;
  }
  return render_one(pages[options->page - 1], cache, *options, options->out) ? 0 : 1;
}
