// Lays out one synthetic page once, for counting the layout's work under a tool such as
// callgrind (see text_layout_work_bench.sh): a benchmark's repeated runs would have to be
// counted out again.
//   text_layout_once SHAPE COUNT
// SHAPE is one of the pages of bench_text_layout: scattered_dots, dots_on_one_page,
// dense_columns, long_line, rotated_runs. Prints the number of glyphs laid out.
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "../lib/render/tests/synthetic_pages.hpp"
#include "quirelet/render/text_layout.hpp"

namespace {

namespace render = quirelet::render;
namespace synthetic = quirelet::render::synthetic;

// The glyphs laid out, or nothing for an unknown shape.
std::optional<std::size_t> lay_out(std::string_view shape, std::size_t count) {
  std::vector<render::TextChar> glyphs;
  if (shape == "rotated_runs") {
    synthetic::RotatedPage page = synthetic::rotated_runs(count);
    return render::assemble_page_text(std::move(page.lists), page.side, page.side).chars.size();
  }
  if (shape == "scattered_dots") {
    glyphs = synthetic::scattered_dots(count);
  } else if (shape == "dots_on_one_page") {
    glyphs = synthetic::dots_on_one_page(count);
  } else if (shape == "dense_columns") {
    glyphs = synthetic::dense_columns(count);
  } else if (shape == "long_line") {
    glyphs = synthetic::long_line(count);
  } else {
    return std::nullopt;
  }
  return render::layout_text_lines(std::move(glyphs)).chars.size();
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t count = 0;
  const std::string_view digits = argc == 3 ? argv[2] : "";
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
  const std::optional<std::size_t> laid_out =
      error == std::errc{} && end == digits.data() + digits.size() ? lay_out(argv[1], count) : std::nullopt;
  if (!laid_out) {
    std::fputs(
        "usage: text_layout_once SHAPE COUNT (SHAPE: scattered_dots, dots_on_one_page, dense_columns, "
        "long_line, rotated_runs)\n",
        stderr);
    return 2;
  }
  std::printf("%zu\n", *laid_out);
  return 0;
}
