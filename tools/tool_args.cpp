/*
 * Turns a page tool's command line into checked arguments, then into an open document. Parsing
 * prints nothing and answers nullopt, leaving the usage text to the caller, while opening and the
 * page check report on stderr themselves. The page check needs the page count, so it comes after
 * opening.
 */
#include "tool_args.hpp"

#include <charconv>
#include <cstdio>
#include <span>
#include <utility>
#include <vector>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-syntax/open_error.hpp"
#include "quirelet/platform/file_read.hpp"

namespace quirelet::tools {
namespace {

template <typename T>
bool parse_number(std::string_view text, T& value) noexcept {
  // from_chars skips no leading space and accepts no plus sign. It stops at the first character
  // that doesn't fit, so "12x" parses as 12 but fails the end check.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size();
}

}  // namespace

bool parse_whole_number(std::string_view text, std::size_t& value) noexcept {
  return parse_number(text, value);
}
bool parse_whole_number(std::string_view text, double& value) noexcept {
  return parse_number(text, value);
}

std::optional<PageToolArgs> parse_page_tool_args(int argc, char** argv, const ExtraOption& extra) {
  PageToolArgs args;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!arg.starts_with("--")) {
      // A second file name is refused, whereas a repeated option overwrites the earlier value.
      if (!args.file.empty()) return std::nullopt;
      args.file = arg;
      continue;
    }
    if (i + 1 >= argc) return std::nullopt;
    // The value is taken whatever it looks like, so a password may itself begin with "--".
    const std::string_view value = argv[++i];
    if (arg == "--page") {
      std::size_t page = 0;
      // Zero is refused because callers subtract one to get an index, which would wrap around.
      if (!parse_number(value, page) || page == 0) return std::nullopt;
      args.page = page;
    } else if (arg == "--password") {
      args.password = value;
    } else if (!extra || !extra(arg, value)) {
      return std::nullopt;
    }
  }
  if (args.file.empty()) return std::nullopt;
  return args;
}

void report(const std::string& file, std::string_view message) {
  // A string_view need not end in a null, hence the explicit length.
  std::fprintf(stderr, "%s: %.*s\n", file.c_str(), static_cast<int>(message.size()), message.data());
}

std::optional<pdf_syntax::SyntaxDocument> open_page_tool_document(const PageToolArgs& args) {
  // In one read of the file's size: a manual of megabytes taken a character at a time through a
  // stream costs a visible part of drawing a few of its pages.
  auto read = platform::read_file(args.file);
  // A failed read becomes an empty vector, so it and an empty file share one message.
  std::vector<std::uint8_t> bytes = read ? std::move(*read) : std::vector<std::uint8_t>{};
  if (bytes.empty()) {
    report(args.file, "cannot read the file");
    return std::nullopt;
  }
  const auto password = base::byte_view(args.password);
  try {
    auto document = pdf_syntax::SyntaxDocument::open(base::SharedBytes(std::move(bytes)), password);
    if (!document) {
      report(args.file, pdf_syntax::describe(document.error()));
      return std::nullopt;
    }
    return std::move(*document);
  } catch (...) {
    // A parser crash on a malformed file counts as a file that cannot be opened.
    report(args.file, "the file cannot be opened");
    return std::nullopt;
  }
}

bool page_exists(const std::string& file, std::size_t page, std::size_t page_count) {
  if (page <= page_count) return true;
  std::fprintf(stderr, "%s: no page %zu (the document has %zu)\n", file.c_str(), page, page_count);
  return false;
}

}  // namespace quirelet::tools
