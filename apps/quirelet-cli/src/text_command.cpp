// `text`: the extracted text of one page or of every page, pages separated by form feeds.
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "command_words.hpp"
#include "commands.hpp"
#include "page_document.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/platform/processor_count.hpp"
#include "quirelet/render/inspection.hpp"
#include "quirelet/render/page_text.hpp"
#include "quirelet/render/page_text_queries.hpp"

namespace quirelet::cli {
namespace {

// Every `--page` is checked, left to right; the first decides.
std::expected<std::optional<std::uint64_t>, CliError> requested_page(const CommandWords& words) {
  std::optional<std::uint64_t> page;
  for (const std::string& value : words.all("--page")) {
    const auto number = read_unsigned(value);
    if (!number || *number == 0) {
      return std::unexpected(CliError::message("bad --page: expected a positive page number"));
    }
    if (!page) page = number;
  }
  return page;
}

// The number of pages to walk when no page was asked for. A file the renderer cannot parse is
// asked of the inspection, which tells a damaged file from one that simply has no pages.
std::expected<std::uint64_t, CliError> page_count(const render::RenderDocument& document,
                                                  const base::SharedBytes& bytes,
                                                  const std::optional<std::string>& password) {
  if (const std::uint64_t count = document.page_count(); count > 0) return count;
  const auto inspection = render::inspect_document(bytes, base::optional_byte_view(password));
  if (!inspection) return std::unexpected(CliError::message("text: " + inspection.error().describe()));
  if (!inspection->pages.empty()) return std::unexpected(CliError::message("text: the document could not be parsed"));
  return 0;
}

// What one page gave: its text, or the message of its failure.
struct PageReading {
  std::string text;
  std::optional<std::string> error;
};

PageReading read_page(render::RenderDocument& document, std::uint64_t page) {
  render::RenderRequest request;
  request.page = page - 1;
  request.text = true;
  const render::RenderResult result = document.run_job(request);
  if (result.error) return PageReading{{}, result.error};
  return PageReading{result.text ? render::selected_text(*result.text, 0, result.text->size()) : std::string(), {}};
}

// Long documents are read by a few workers at once, each with a document of its own (its own
// parse and fonts), so that a page that crashes one of them can only make that worker parse
// again, as on one thread. Short ones stay on this thread: a second parse would cost more than
// their pages. The processors counted are those this process may run on: under a narrowed
// affinity (a container, taskset) more workers than those only add their parses. The readings
// come back in page order whatever the worker.
std::vector<PageReading> read_pages(render::RenderDocument& document, const base::SharedBytes& bytes,
                                    const std::optional<std::string>& password,
                                    const std::vector<std::uint64_t>& pages) {
  constexpr std::size_t kPagesPerWorker = 16;
  constexpr std::size_t kMostWorkers = 4;
  const std::size_t cores = std::max(1U, platform::logical_processor_count());
  const std::size_t workers = std::clamp<std::size_t>(pages.size() / kPagesPerWorker, 1, std::min(kMostWorkers, cores));
  std::vector<PageReading> readings(pages.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&](render::RenderDocument& own) {
    for (std::size_t i = next++; i < pages.size(); i = next++) readings[i] = read_page(own, pages[i]);
  };
  {
    std::vector<std::jthread> helpers;
    for (std::size_t w = 1; w < workers; ++w) {
      helpers.emplace_back([&] {
        render::RenderDocument own = open_page_document(bytes, password);
        work(own);
      });
    }
    work(document);
  }
  return readings;
}

}  // namespace

CommandResult run_text(Words words) {
  static constexpr OptionRule kOptions[] = {{"--page"}, {"--password"}};
  const auto read = read_command_words(words, {"text", kOptions, 1});
  if (!read) return std::unexpected(read.error());
  const std::vector<std::string>& positional = read->positional;
  if (positional.empty()) return std::unexpected(CliError::message("text: missing file"));
  const auto page = requested_page(*read);
  if (!page) return std::unexpected(page.error());
  const auto input = InputFile::open(positional.front());
  if (!input) return std::unexpected(input.error());
  const base::SharedBytes& bytes = input->bytes();
  const std::optional<std::string> password = read->first("--password");
  render::RenderDocument document = open_page_document(bytes, password);

  std::vector<std::uint64_t> pages;
  if (*page) {
    if (!document.is_parsed()) {
      if (auto checked = page_count(document, bytes, password); !checked) return std::unexpected(checked.error());
    }
    pages.push_back(**page);
  } else {
    const auto count = page_count(document, bytes, password);
    if (!count) return std::unexpected(count.error());
    for (std::uint64_t n = 1; n <= *count; ++n) pages.push_back(n);
  }

  const std::vector<PageReading> readings = read_pages(document, bytes, password, pages);
  if (auto unchanged = input->unchanged(); !unchanged) return unchanged;
  std::string failed;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (readings[i].error) {
      print_error_line("page " + std::to_string(pages[i]) + ": " + *readings[i].error);
      failed += (failed.empty() ? "" : ", ") + std::to_string(pages[i]);
      continue;
    }
    if (i > 0) {
      if (auto printed = print_line("\f"); !printed) return printed;
    }
    if (auto printed = print_line(readings[i].text); !printed) return printed;
  }
  if (!failed.empty()) return std::unexpected(CliError::message("text: page(s) " + failed + " could not be read"));
  return {};
}

}  // namespace quirelet::cli
