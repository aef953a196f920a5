// `text`: the extracted text of one page or of every page, pages separated by form feeds.
#include "commands.hpp"
#include "page_document.hpp"
#include "quirelet/render/inspection.hpp"
#include "quirelet/render/page_text.hpp"
#include "quirelet/render/page_text_queries.hpp"

namespace quirelet::cli {
namespace {

// Every `--page` is checked, left to right; the first decides. Other options skip their value.
std::expected<std::optional<std::uint64_t>, CliError> requested_page(Words words) {
  std::optional<std::uint64_t> page;
  for (std::size_t i = 0; i < words.size();) {
    if (words[i] == "--page") {
      const auto number = i + 1 < words.size() ? read_unsigned(words[i + 1]) : std::nullopt;
      if (!number || *number == 0) {
        return std::unexpected(CliError::message("bad --page: expected a positive page number"));
      }
      if (!page) page = number;
      i += 2;
    } else {
      i += words[i].starts_with("--") ? 2 : 1;
    }
  }
  return page;
}

// The number of pages to walk when no page was asked for. A file the renderer cannot parse is
// asked of the inspection, which tells a damaged file from one that simply has no pages.
std::expected<std::uint64_t, CliError> page_count(const render::RenderDocument& document,
                                                  const base::SharedBytes& bytes,
                                                  const std::optional<std::string>& password) {
  if (const std::uint64_t count = document.page_count(); count > 0) return count;
  const auto inspection = render::inspect_document(bytes, password_bytes(password));
  if (!inspection) return std::unexpected(CliError::message("text: " + inspection.error().describe()));
  if (!inspection->pages.empty()) return std::unexpected(CliError::message("text: the document could not be parsed"));
  return 0;
}

}  // namespace

CommandResult run_text(Words words) {
  const std::vector<std::string> positional = positional_words(words);
  if (positional.empty()) return std::unexpected(CliError::message("text: missing file"));
  const auto page = requested_page(words);
  if (!page) return std::unexpected(page.error());
  auto bytes = read_input_file(positional.front());
  if (!bytes) return std::unexpected(bytes.error());
  const std::optional<std::string> password = option_value(words, "--password");
  render::RenderDocument document = open_page_document(*bytes, password);

  std::vector<std::uint64_t> pages;
  if (*page) {
    if (!document.is_parsed()) {
      if (auto checked = page_count(document, *bytes, password); !checked) return std::unexpected(checked.error());
    }
    pages.push_back(**page);
  } else {
    const auto count = page_count(document, *bytes, password);
    if (!count) return std::unexpected(count.error());
    for (std::uint64_t n = 1; n <= *count; ++n) pages.push_back(n);
  }

  std::string failed;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    render::RenderRequest request;
    request.page = pages[i] - 1;
    request.text = true;
    const render::RenderResult result = document.run_job(request);
    if (result.error) {
      print_error_line("page " + std::to_string(pages[i]) + ": " + *result.error);
      failed += (failed.empty() ? "" : ", ") + std::to_string(pages[i]);
      continue;
    }
    if (i > 0) {
      if (auto printed = print_line("\f"); !printed) return printed;
    }
    const std::string text = result.text ? render::selected_text(*result.text, 0, result.text->size()) : std::string();
    if (auto printed = print_line(text); !printed) return printed;
  }
  if (!failed.empty()) return std::unexpected(CliError::message("text: page(s) " + failed + " could not be read"));
  return {};
}

}  // namespace quirelet::cli
