/*
 * Reads the text of pages and keeps it per document in the session's text cache. A request first
 * drops a stale cache entry, then extracts just the pages that are still missing, on several
 * threads when there are enough of them, and finally collects the answer from the cache. The cache
 * is touched by the calling thread alone; workers hand back records that are merged after they
 * have finished.
 */
#include "quirelet/automation/records/page_texts.hpp"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <thread>
#include <utility>

#include "quirelet/engine/engine.hpp"
#include "quirelet/platform/processor_count.hpp"
#include "quirelet/render/page_text_queries.hpp"

namespace quirelet::automation {
namespace {

constexpr std::size_t kParallelFrom = 8;
constexpr std::size_t kMostWorkers = 8;

struct PageTextRecord {
  std::size_t index = 0;
  std::expected<OwnedPageText, std::string> text;
};

std::vector<PageTextRecord> extract_serially(const engine::DocumentSession& document,
                                             std::span<const std::size_t> work) {
  render::RenderDocument opened = engine::open_for_reading(document);
  std::vector<PageTextRecord> records;
  for (const std::size_t index : work) records.push_back({index, extract_page_text(opened, index)});
  return records;
}

// Workers take positions from a shared counter, so one that gets short pages simply takes more of
// them. Each worker opens its own RenderDocument and appends to its own list, which is why no lock
// is needed.
std::vector<PageTextRecord> extract_on_workers(const engine::DocumentSession& document,
                                               std::span<const std::size_t> work, std::size_t workers) {
  std::atomic<std::size_t> next{0};
  std::vector<std::vector<PageTextRecord>> lists(workers);
  {
    // The threads join when this block ends. The lists may be read only after that, and the locals
    // captured by reference must outlive the threads.
    std::vector<std::jthread> threads;
    for (std::size_t w = 0; w < workers; ++w) {
      threads.emplace_back([&, w] {
        render::RenderDocument opened = engine::open_for_reading(document);
        for (std::size_t position = next.fetch_add(1); position < work.size(); position = next.fetch_add(1)) {
          lists[w].push_back({work[position], extract_page_text(opened, work[position])});
        }
      });
    }
  }
  std::vector<PageTextRecord> records;
  for (auto& list : lists) std::move(list.begin(), list.end(), std::back_inserter(records));
  return records;
}

}  // namespace

std::expected<OwnedPageText, std::string> extract_page_text(render::RenderDocument& document, std::size_t page_index) {
  render::RenderRequest request;
  request.page = page_index;
  request.scale = 1.0f;
  request.text = true;
  render::RenderResult result = document.run_job(request);
  if (result.error) return std::unexpected(*result.error);
  // A page without a text result counts as a page with empty text, not as an error.
  if (!result.text) return OwnedPageText{};
  OwnedPageText owned = *result.text;
  result.text.reset();
  return owned;
}

std::expected<std::vector<render::SharedPageText>, ToolError> extract_page_texts_parallel(
    ToolSession& session, std::uint64_t id, std::span<const std::size_t> indices) {
  const engine::DocumentSession* document = session.engine.find(id);
  if (document == nullptr) return std::unexpected(ToolError::failure("no such document"));
  const std::size_t count = document->inspection.pages.size();
  TextCacheEntry& entry = session.text_cache[id];
  // The pages are read as the window and the render tools show them: field values a form asks
  // viewers to draw are text there too. Every change of the document replaces that buffer.
  if (!entry.source.same_block(document->render_source) || entry.pages.size() != count) {
    entry.source = document->render_source;
    // A null pointer marks a page not read yet. The vector gets one slot per page, so an index
    // below count is a valid slot.
    entry.pages.assign(count, nullptr);
  }
  std::vector<std::size_t> work;
  for (const std::size_t index : indices) {
    if (index < count && entry.pages[index] == nullptr) work.push_back(index);
  }
  // Sorting and removing duplicates keeps a page from being extracted twice: a request for 3, 1, 3
  // works on 1 and 3, while the answer still has three entries in the order asked for.
  std::ranges::sort(work);
  work.erase(std::unique(work.begin(), work.end()), work.end());

  const std::size_t processors = static_cast<std::size_t>(platform::logical_processor_count());
  std::vector<PageTextRecord> records = processors >= 2 && work.size() >= kParallelFrom
                                            ? extract_on_workers(*document, work, std::min(processors, kMostWorkers))
                                            : extract_serially(*document, work);
  // Workers finish in no fixed order. Sorting by page makes the error name the lowest failing page
  // whatever the timing, and the pages before it stay cached for the next call.
  std::ranges::stable_sort(records, {}, &PageTextRecord::index);
  for (PageTextRecord& record : records) {
    if (!record.text) {
      return std::unexpected(
          ToolError::failure("page " + std::to_string(record.index + 1) + ": " + record.text.error()));
    }
    entry.pages[record.index] = std::make_shared<const render::PageText>(std::move(*record.text));
  }
  std::vector<render::SharedPageText> texts;
  texts.reserve(indices.size());
  for (const std::size_t index : indices) {
    // Indices past the last page were left out of the work above and are refused here, after the
    // valid pages have been read and cached.
    if (index >= count || entry.pages[index] == nullptr) {
      return std::unexpected(ToolError::failure("page " + std::to_string(index + 1) + " has no text"));
    }
    texts.push_back(entry.pages[index]);
  }
  return texts;
}

std::string page_text_string(const render::PageText& text) {
  return render::selected_text(text, 0, text.size());
}

}  // namespace quirelet::automation
