// quirelet-text: prints the text of a PDF's pages as the render service extracts it (a page job
// in text mode: the text device over the page and its annotations, then the page text layout),
// for trying the layout by hand and comparing it with other extractors.
//
//   quirelet-text [--page N] [--password PW] FILE
//
// Pages are separated by a form feed, lines by a newline; a word space is printed where the
// layout flags one.
#include <cstdio>
#include <string>
#include <string_view>
#include <variant>

#include "quirelet/pdf-raster/render_cache.hpp"
#include "quirelet/render/page_job.hpp"
#include "quirelet/render/page_text.hpp"
#include "tool_args.hpp"

namespace {

constexpr std::string_view kUsage = "usage: quirelet-text [--page N] [--password PW] FILE\n";

std::string page_text_lines(const quirelet::render::PageText& text) {
  std::string out;
  for (std::size_t i = 0; i < text.chars.size(); ++i) {
    if (i > 0 && text.line_ids[i] != text.line_ids[i - 1]) out += '\n';
    if (text.space_before[i]) out += ' ';
    out += text.chars[i].text;
  }
  if (!text.chars.empty()) out += '\n';
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = quirelet::tools::parse_page_tool_args(argc, argv);
  if (!options) {
    std::fputs(kUsage.data(), stderr);
    return 2;
  }
  const auto document = quirelet::tools::open_page_tool_document(*options);
  if (!document) return 1;
  const std::size_t page_count = document->pages().size();
  if (options->page && !quirelet::tools::page_exists(options->file, *options->page, page_count)) return 1;
  auto cache = quirelet::pdf_raster::new_render_cache();
  const auto settings = quirelet::render::make_interpreter_settings(nullptr, false);
  const std::size_t first = options->page ? *options->page - 1 : 0;
  const std::size_t last = options->page ? *options->page : page_count;
  bool ok = true;
  for (std::size_t i = first; i < last; ++i) {
    if (i > first) std::fputc('\f', stdout);
    quirelet::render::RenderRequest request;
    request.page = i;
    request.text = true;
    const auto outcome = quirelet::render::run_page_job(*document, cache, settings, request);
    if (const auto* failure = std::get_if<quirelet::render::PageJobFailure>(&outcome)) {
      quirelet::tools::report(options->file, failure->message);
      ok = false;
      continue;
    }
    const auto& text = std::get<quirelet::render::PageJobSuccess>(outcome).text;
    if (!text) continue;
    const std::string lines = page_text_lines(*text);
    std::fwrite(lines.data(), 1, lines.size(), stdout);
  }
  return std::fflush(stdout) == 0 && ok ? 0 : 1;
}
