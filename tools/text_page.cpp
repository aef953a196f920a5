// quirelet-text: prints the text of a PDF's pages as the render service extracts it (a page job
// in text mode: the text device over the page and its annotations, then the page text layout),
// for trying the layout by hand and comparing it with other extractors.
//
//   quirelet-text [--page N] [--password PW] FILE
//
// Pages are separated by a form feed, lines by a newline; a word space is printed where the
// layout flags one.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-raster/render_cache.hpp"
#include "quirelet/render/page_job.hpp"
#include "quirelet/render/page_text.hpp"

namespace {

struct Options {
  std::optional<std::size_t> page;
  std::string password;
  std::string file;
};

constexpr std::string_view kUsage = "usage: quirelet-text [--page N] [--password PW] FILE\n";

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--page" && has_value) {
      const std::string_view text = argv[++i];
      std::size_t page = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), page);
      if (error != std::errc{} || end != text.data() + text.size() || page == 0) return std::nullopt;
      options.page = page;
    } else if (arg == "--password" && has_value) {
      options.password = argv[++i];
    } else if (!arg.starts_with("--") && options.file.empty()) {
      options.file = arg;
    } else {
      return std::nullopt;
    }
  }
  if (options.file.empty()) return std::nullopt;
  return options;
}

std::vector<std::uint8_t> read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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
  const auto document = quirelet::render::open_syntax_document(quirelet::base::SharedBytes(std::move(bytes)), password);
  if (!document) {
    std::fprintf(stderr, "%s: the file cannot be opened\n", options->file.c_str());
    return 1;
  }
  const std::size_t page_count = document->pages().size();
  if (options->page && *options->page > page_count) {
    std::fprintf(stderr, "%s: no page %zu (the document has %zu)\n", options->file.c_str(), *options->page, page_count);
    return 1;
  }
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
      std::fprintf(stderr, "%s: %s\n", options->file.c_str(), failure->message.c_str());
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
