// Bates numbering of a large document: a footer with a Bates token stamped on every page of
// the largest corpus file, on a fresh copy of the loaded document each time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "quirelet/cos/document.hpp"
#include "quirelet/edit/page_stamps.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace {

using namespace quirelet;

// Loads one big PDF and times stamping a footer on all its pages. The parsed document is kept in a
// static and never changed; each iteration stamps its own copy, because stamps left from one round
// would alter the work of the next. A file that can't be opened or parsed gives nullopt, which
// skips the benchmark.
std::optional<cos::CosDocument> largest_corpus_document() {
  const std::filesystem::path file = std::filesystem::path(QUIRELET_CORPUS_DIR) / "large/deb-tl-pictures_pgfmanual.pdf";
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto loaded = cos::load_document(base::SharedBytes(std::move(bytes)), std::nullopt, cos::kMaxDocumentDecodeLimit);
  if (!loaded) return std::nullopt;
  return std::move(*loaded);
}

void BM_BatesNumberEveryPage(benchmark::State& state) {
  static const std::optional<cos::CosDocument> source = largest_corpus_document();
  if (!source) {
    state.SkipWithError("the corpus file is not there");
    return;
  }
  const std::size_t count = pagetree::flatten_page_tree(*source).size();
  std::vector<std::uint64_t> pages(count);
  // Selects every page by its index from 0, built once since the list is the same for each
  // iteration.
  for (std::size_t i = 0; i < count; ++i) pages[i] = i;
  edit::HeaderFooterOptions options;
  options.footer_right = "<<Bates Number#6#1#DOC-#>>";
  for (auto _ : state) {
    // The copy is inside the timed loop, so its cost is part of the figure.
    cos::CosDocument document = *source;
    const auto done = edit::apply_header_footer(document, pages, options, false, {2025, 3, 7});
    if (!done) state.SkipWithError("stamping failed");
    benchmark::DoNotOptimize(document.changes().size());
  }
  state.counters["pages"] = static_cast<double>(count);
  // Items are pages, so items per second reads as pages stamped per second.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}
BENCHMARK(BM_BatesNumberEveryPage)->Unit(benchmark::kMillisecond);

}  // namespace
