// Building the snap geometry of the heaviest vector pages of the corpus: the walk the page view
// runs when the measuring tool opens on a page. The pages are picked by the number of segments
// their drawing holds (first three pages of every corpus file of at most 8 MiB), and each run
// walks the page's content and forms afresh from a document whose object cache is warm.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/measure/snap_geometry.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace {

using namespace quirelet;

constexpr std::size_t kHeaviestPages = 4;
constexpr std::uintmax_t kLargestFile = 8 << 20;

struct HeavyPage {
  std::string name;
  std::uint64_t page = 0;
  std::size_t segments = 0;
  cos::CosDocument document;
};

std::vector<HeavyPage> find_heaviest_pages() {
  std::vector<HeavyPage> pages;
  const std::filesystem::path corpus(QUIRELET_CORPUS_DIR);
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(corpus, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->path().extension() != ".pdf" || it->file_size(ec) > kLargestFile) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto loaded = cos::load_document(base::SharedBytes(std::move(bytes)), std::nullopt, cos::kMaxDocumentDecodeLimit);
    if (!loaded) continue;
    const std::size_t count = std::min<std::size_t>(pagetree::flatten_page_tree(*loaded).size(), 3);
    for (std::uint64_t page = 0; page < count; ++page) {
      const auto geometry = measure::collect_snap_geometry(*loaded, page);
      if (!geometry) continue;
      pages.push_back(
          {std::filesystem::relative(it->path(), corpus).string(), page, geometry->segments.size(), *loaded});
    }
    std::ranges::sort(pages, std::greater{}, &HeavyPage::segments);
    if (pages.size() > kHeaviestPages) pages.resize(kHeaviestPages);
  }
  return pages;
}

const std::vector<HeavyPage>& heaviest_pages() {
  static const std::vector<HeavyPage> pages = find_heaviest_pages();
  return pages;
}

void BuildSnapGeometry(benchmark::State& state) {
  const auto& pages = heaviest_pages();
  const auto index = static_cast<std::size_t>(state.range(0));
  if (index >= pages.size()) {
    state.SkipWithError("the corpus has too few pages with drawing");
    return;
  }
  const HeavyPage& heavy = pages[index];
  std::size_t segments = 0;
  for (auto _ : state) {
    auto geometry = measure::collect_snap_geometry(heavy.document, heavy.page);
    segments = geometry ? geometry->segments.size() : 0;
    benchmark::DoNotOptimize(geometry);
  }
  state.SetLabel(heavy.name + " page " + std::to_string(heavy.page + 1));
  state.counters["segments"] = static_cast<double>(segments);
  state.counters["segments/s"] =
      benchmark::Counter(static_cast<double>(segments), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BuildSnapGeometry)->DenseRange(0, kHeaviestPages - 1)->Unit(benchmark::kMillisecond);

}  // namespace
