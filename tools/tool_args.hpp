#pragma once
// What the page tools (quirelet-text, quirelet-render) share: their common options, and the
// file read and opened with its password, failures told on stderr under the file's name.
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "quirelet/pdf-syntax/document.hpp"

namespace quirelet::tools {

struct PageToolArgs {
  std::optional<std::size_t> page;  // 1-based
  std::string password;
  std::string file;
};

// Offered every other option that has a value; answers whether it took it.
using ExtraOption = std::function<bool(std::string_view name, std::string_view value)>;

// `--page N` (N ≥ 1), `--password PW`, one file name and the options `extra` takes; any other
// word, a missing value or a missing file makes the arguments unusable.
[[nodiscard]] std::optional<PageToolArgs> parse_page_tool_args(int argc, char** argv, const ExtraOption& extra = {});

// Whether the whole word is the number.
[[nodiscard]] bool parse_whole_number(std::string_view text, double& value) noexcept;

// Prints "FILE: MESSAGE" on stderr.
void report(const std::string& file, std::string_view message);

// The file of the arguments, opened with their password; a failure is reported.
[[nodiscard]] std::optional<pdf_syntax::SyntaxDocument> open_page_tool_document(const PageToolArgs& args);

// Whether the 1-based page lies within the document; one beyond is reported.
[[nodiscard]] bool page_exists(const std::string& file, std::size_t page, std::size_t page_count);

}  // namespace quirelet::tools
