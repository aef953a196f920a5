// Drawing alone, as one page worker does it: the given pages of a file drawn one after another
// on this thread with one render cache, into one reused buffer, nothing encoded. Prints each
// page's time (the median of its repeats) and the median and sum over the pages, so that a
// change to the rasteriser is measured on the same pages before and after, and against
// `mutool draw -F pam -o /dev/null` over the same range.
//
//   bench_raster_pages FILE [FIRST [LAST]] [--dpi N] [--repeat R] [--quiet]
//
// Without a file (as `./dev bench` runs it) it draws the first 100 pages of each of the
// corpus's large manuals, and says so and stops when the corpus is not there.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "median.hpp"
#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-raster/render_page.hpp"
#include "quirelet/pdf-syntax/document.hpp"

namespace {

using quirelet::bench::median;

using namespace quirelet;

struct Options {
  std::string file;
  std::size_t first = 1;
  std::size_t last = 0;  // 0: the last page
  double dpi = 150;
  int repeat = 1;
  bool quiet = false;
};

constexpr std::size_t kDefaultPages = 100;

std::filesystem::path corpus_dir() {
  if (const char* env = std::getenv("QUIRELET_CORPUS")) return env;
  return QUIRELET_CORPUS_DIR;
}

bool parse_count(std::string_view text, double& out) {
  char* end = nullptr;
  const std::string copy(text);
  out = std::strtod(copy.c_str(), &end);
  return end != copy.c_str() && *end == '\0' && out > 0 && out < 1e6;
}

bool parse_options(int argc, char** argv, Options& options) {
  std::vector<std::string_view> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    double value = 0;
    if (arg == "--quiet") {
      options.quiet = true;
    } else if ((arg == "--dpi" || arg == "--repeat") && i + 1 < argc) {
      if (!parse_count(argv[++i], value)) return false;
      if (arg == "--dpi") options.dpi = value;
      if (arg == "--repeat") options.repeat = static_cast<int>(value);
    } else if (!arg.starts_with("--")) {
      positional.push_back(arg);
    } else {
      return false;
    }
  }
  if (positional.size() > 3) return false;
  if (positional.empty()) return true;
  options.file = positional[0];
  double value = 0;
  if (positional.size() > 1) {
    if (!parse_count(positional[1], value)) return false;
    options.first = static_cast<std::size_t>(value);
  }
  if (positional.size() > 2) {
    if (!parse_count(positional[2], value)) return false;
    options.last = static_cast<std::size_t>(value);
  }
  return options.repeat >= 1;
}

// Draws the options' pages of their file and prints the timings; false when the file cannot
// be drawn.
bool draw_file(const Options& options) {
  std::ifstream in(options.file, std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (bytes.empty()) {
    std::fprintf(stderr, "bench_raster_pages: cannot read %s\n", options.file.c_str());
    return false;
  }
  auto document = pdf_syntax::SyntaxDocument::open(base::SharedBytes(std::move(bytes)), {});
  if (!document || document->pages().empty()) {
    std::fprintf(stderr, "bench_raster_pages: %s does not open as a document with pages\n", options.file.c_str());
    return false;
  }
  const auto& pages = document->pages();
  const std::size_t last = options.last == 0 ? pages.size() : std::min(options.last, pages.size());
  if (options.first > last) {
    std::fprintf(stderr, "bench_raster_pages: no page in %zu-%zu (the file has %zu)\n", options.first, last,
                 pages.size());
    return false;
  }
  pdf_raster::RasterSettings raster;
  raster.scale_x = raster.scale_y = static_cast<float>(options.dpi / 72.0);
  auto cache = pdf_raster::new_render_cache();
  const auto settings = pdf_interpret::InterpreterSettings::make_default();
  std::vector<std::uint8_t> pixels;
  std::vector<double> per_page;
  for (std::size_t number = options.first; number <= last; ++number) {
    const auto& page = pages[number - 1];
    const auto [width, height] = pdf_raster::output_size(page, raster);
    std::vector<double> runs;
    for (int run = 0; run < options.repeat; ++run) {
      const auto start = std::chrono::steady_clock::now();
      // The buffer is cleared as a worker clears its page buffer: that cost is part of a page.
      pixels.assign(std::size_t{width} * height * 4, 0);
      pdf_raster::render_page_with_annotations(page, cache, settings, raster, pixels);
      runs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    per_page.push_back(median(runs));
    if (!options.quiet) std::printf("page %zu: %.2f ms (%ux%u)\n", number, per_page.back(), width, height);
  }
  double sum = 0;
  for (const double ms : per_page) sum += ms;
  std::printf("%s pages %zu-%zu at %g dpi: median %.2f ms per page, sum %.1f ms\n",
              std::filesystem::path(options.file).filename().c_str(), options.first, last, options.dpi,
              median(per_page), sum);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse_options(argc, argv, options)) {
    std::fputs("usage: bench_raster_pages FILE [FIRST [LAST]] [--dpi N] [--repeat R] [--quiet]\n", stderr);
    return 2;
  }
  if (!options.file.empty()) return draw_file(options) ? 0 : 1;
  const auto large = corpus_dir() / "large";
  std::error_code error;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(large, error)) {
    if (entry.path().extension() == ".pdf") files.push_back(entry.path());
  }
  if (files.empty()) {
    std::printf("bench_raster_pages: no large manuals under %s, nothing drawn\n", large.c_str());
    return 0;
  }
  std::ranges::sort(files);
  options.quiet = true;
  options.last = kDefaultPages;
  for (const auto& file : files) {
    options.file = file.string();
    (void)draw_file(options);
  }
  return 0;
}
