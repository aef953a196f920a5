// `text`: the extracted text of one page or of every page, pages separated by form feeds.
#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "command_words.hpp"
#include "commands.hpp"
#include "ordered_window.hpp"
#include "page_document.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/engine/display_bytes.hpp"
#include "quirelet/platform/processor_count.hpp"
#include "quirelet/render/page_text.hpp"
#include "quirelet/render/page_text_on_page.hpp"
#include "quirelet/render/page_text_queries.hpp"

namespace quirelet::cli {
namespace {

std::expected<std::optional<std::uint64_t>, CliError> requested_page(const CommandWords& words) {
  const std::optional<std::string> value = words.first("--page");
  if (!value) return std::nullopt;
  const auto number = read_unsigned(*value);
  if (!number || *number == 0) return std::unexpected(CliError::message("bad --page: expected a positive page number"));
  return number;
}

// The number of pages to walk when no page was asked for. A file the renderer cannot parse is
// asked of the inspection, which tells a damaged file from one that simply has no pages.
std::expected<std::uint64_t, CliError> page_count(const render::RenderDocument& document,
                                                  const base::SharedBytes& bytes,
                                                  const std::optional<std::string>& password) {
  if (const std::uint64_t count = document.page_count(); count > 0) return count;
  if (auto error = unparsed_file_error("text", bytes, password)) return std::unexpected(std::move(*error));
  return 0;
}

// What one page gave: its text, or the message of its failure.
struct PageReading {
  std::string text;
  std::optional<std::string> error;
};

// Reads pages through a document of its own. The document keeps what each page it read made (its
// decoded content among them) for as long as it lives, so it is opened afresh every so many
// pages: the memory a long reading needs stays that of a few hundred pages, for the price of an
// open (a page-tree walk) and of loading the fonts again.
class PageReader {
 public:
  PageReader(render::RenderDocument document, const base::SharedBytes& bytes,
             const std::optional<std::string>& password)
      : document_(std::move(document)), bytes_(&bytes), password_(&password) {}

  PageReading read(std::uint64_t page) {
    constexpr std::size_t kPagesPerOpen = 512;
    if (read_ == kPagesPerOpen) {
      document_.reset();  // before the new one is opened, so that two are never held
      document_.emplace(open_page_document(*bytes_, *password_));
      read_ = 0;
    }
    ++read_;
    render::RenderRequest request;
    request.page = page - 1;
    request.text = true;
    const render::RenderResult result = document_->run_job(request);
    if (result.error) return PageReading{{}, result.error};
    if (!result.text) return PageReading{};
    // Text moved wholly off the page (slide makers park the hidden steps of an overlay thousands
    // of points away) is text no reader shows: printing it would mix steps not on this page into
    // its text, where the page's lines and other readers leave them out.
    const auto size = render::page_display_size(*document_, page - 1);
    const render::PageText shown = size ? render::text_on_page(*result.text, (*size)[0], (*size)[1]) : *result.text;
    return PageReading{render::selected_text(shown, 0, shown.size()), {}};
  }

 private:
  std::optional<render::RenderDocument> document_;
  const base::SharedBytes* bytes_;
  const std::optional<std::string>* password_;
  std::size_t read_ = 0;
};

// Prints one page's reading in its place in the output, or reports its failure; the page numbers
// that failed gather in `failed`.
CommandResult print_reading(const PageReading& reading, std::uint64_t page, bool first, std::string& failed) {
  if (reading.error) {
    print_error_line("page " + std::to_string(page) + ": " + *reading.error);
    failed += (failed.empty() ? "" : ", ") + std::to_string(page);
    return {};
  }
  if (!first) {
    if (auto printed = print_line("\f"); !printed) return printed;
  }
  return print_line(reading.text);
}

// Long documents are read by a few workers at once, each with a document of its own (its own
// parse and fonts), so that a page that crashes one of them can only make that worker parse
// again, as on one thread. Short ones stay on this thread: a second parse would cost more than
// their pages. The processors counted are those this process may run on: under a narrowed
// affinity (a container, taskset) more workers than those only add their parses. Each page is
// printed once it and every page before it are read, and the workers stay at most a few pages
// ahead of the printing, so the text held at once does not grow with the document. The file is
// checked before each page is printed, so nothing read after it changed reaches the output.
CommandResult print_pages(render::RenderDocument document, const InputFile& input, const base::SharedBytes& bytes,
                          const std::optional<std::string>& password, const std::vector<std::uint64_t>& pages,
                          std::string& failed) {
  constexpr std::size_t kPagesPerWorker = 16;
  constexpr std::size_t kMostWorkers = 4;
  constexpr std::size_t kPagesAheadPerWorker = 4;
  const std::size_t cores = std::max(1U, platform::logical_processor_count());
  const std::size_t workers = std::clamp<std::size_t>(pages.size() / kPagesPerWorker, 1, std::min(kMostWorkers, cores));
  if (workers == 1) {
    PageReader reader(std::move(document), bytes, password);
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const PageReading reading = reader.read(pages[i]);
      if (auto unchanged = input.unchanged(); !unchanged) return unchanged;
      if (auto printed = print_reading(reading, pages[i], i == 0, failed); !printed) return printed;
    }
    return {};
  }
  OrderedWindow<PageReading> window(pages.size(), workers * kPagesAheadPerWorker);
  const auto work = [&](PageReader reader) {
    while (const auto i = window.claim()) window.finish(*i, reader.read(pages[*i]));
  };
  std::vector<std::jthread> readers;
  // Declared after the readers, so it runs first: on any way out (a failed print) they are told
  // to stop before they are joined.
  struct StopOnExit {
    OrderedWindow<PageReading>& window;
    ~StopOnExit() { window.stop(); }
  } const stop_readers{window};
  readers.emplace_back(
      [&, first = std::move(document)]() mutable { work(PageReader(std::move(first), bytes, password)); });
  for (std::size_t w = 1; w < workers; ++w) {
    readers.emplace_back([&] { work(PageReader(open_page_document(bytes, password), bytes, password)); });
  }
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const PageReading reading = window.take(i);
    if (auto unchanged = input.unchanged(); !unchanged) return unchanged;
    if (auto printed = print_reading(reading, pages[i], i == 0, failed); !printed) return printed;
  }
  return {};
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

  // Field values the form asks viewers to draw are read as the window and `render` show them.
  const base::SharedBytes shown = engine::shown_bytes(document, bytes, password);
  if (!shown.same_block(bytes)) document = open_page_document(shown, password);
  std::string failed;
  if (auto printed = print_pages(std::move(document), *input, shown, password, pages, failed); !printed) return printed;
  if (!failed.empty()) return std::unexpected(CliError::message("text: page(s) " + failed + " could not be read"));
  return {};
}

}  // namespace quirelet::cli
