// Interpreter throughput on the corpus's most content-heavy pages: content operators per second
// with a device that does nothing, so the figure is the interpreter's alone (content parsing,
// state, resources and text showing included).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-interpret/interpret_content.hpp"
#include "quirelet/pdf-syntax/document.hpp"

namespace {

namespace fs = std::filesystem;
using namespace quirelet::pdf_interpret;

// Empty bodies let interpret_content make its usual device calls while nothing is drawn or stored,
// so no rasterising cost enters the timing.
struct NullDevice {
  void set_soft_mask(SharedSoftMask) {}
  void set_blend_mode(BlendMode) {}
  void fill_path(const Path&, const Matrix&, const Paint&, FillRule) {}
  void stroke_path(const Path&, const Matrix&, const Paint&, const StrokeProps&) {}
  void push_clip(const Path&, FillRule) {}
  void pop_clip() {}
  void fill_glyph(const Glyph&, const Matrix&, const Matrix&, const Paint&) {}
  void stroke_glyph(const Glyph&, const Matrix&, const Matrix&, const StrokeProps&, const Paint&) {}
  void invisible_glyph(const Glyph&, const Matrix&, const Matrix&, const Paint&) {}
  void draw_image(const ImageXObject&, const Matrix&, const std::optional<Paint>&) {}
  void push_group(float, SharedSoftMask, BlendMode) {}
  void pop_group() {}
};
// Reports a signature that no longer fits the concept here, next to the struct.
static_assert(ContentDevice<NullDevice>);

// The environment variable wins over the compiled-in path whenever it is set, even to an empty
// string.
fs::path corpus_dir() {
  if (const char* env = std::getenv("QUIRELET_CORPUS")) return env;
  return QUIRELET_CORPUS_DIR;
}

// A file that cannot be opened gives empty bytes and no error, so callers notice only through the
// result of SyntaxDocument::open.
quirelet::base::SharedBytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return quirelet::base::SharedBytes(
      std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

// Keeps the path and a zero-based page index, not the open document; interpret_page opens the file
// again.
struct HeavyPage {
  fs::path file;
  std::size_t index = 0;
  std::size_t operators = 0;
};

// The pages with the most content operators among the corpus's long documents.
std::vector<HeavyPage> heaviest_pages(std::size_t count) {
  std::vector<HeavyPage> pages;
  const fs::path large = corpus_dir() / "large";
  std::error_code error;
  // The error-code overload does not throw, so a missing folder yields an empty list and main
  // registers nothing.
  if (!fs::is_directory(large, error)) return pages;
  for (const auto& entry : fs::directory_iterator(large)) {
    if (entry.path().extension() != ".pdf") continue;
    const auto document = quirelet::pdf_syntax::SyntaxDocument::open(read_file(entry.path()), {});
    if (!document) continue;
    for (std::size_t i = 0; i < document->pages().size(); ++i) {
      quirelet::pdf_syntax::ContentOpIter ops = document->pages()[i].content_ops();
      std::size_t operators = 0;
      while (ops.next_untyped()) ++operators;
      pages.push_back({entry.path(), i, operators});
    }
  }
  std::ranges::sort(pages, [](const HeavyPage& a, const HeavyPage& b) { return a.operators > b.operators; });
  // The test matters because resize also grows: with 3 pages and a count of 5 it would append two
  // entries with empty paths.
  if (pages.size() > count) pages.resize(count);
  return pages;
}

void interpret_page(benchmark::State& state, const HeavyPage& heavy) {
  const auto document = quirelet::pdf_syntax::SyntaxDocument::open(read_file(heavy.file), {});
  if (!document) {
    state.SkipWithError("the file does not open");
    return;
  }
  const quirelet::pdf_syntax::SyntaxPage& page = document->pages()[heavy.index];
  const InterpreterSettings settings = InterpreterSettings::make_default();
  // One cache for all runs, as a render worker keeps one per document: fonts and colour spaces
  // load once, and the loop measures interpretation.
  const InterpreterCache cache = InterpreterCache::create();
  const quirelet::pdf_syntax::SyntaxRect& box = page.crop_box();
  // The crop box's size moved to the origin: a box from (10, 20) to (622, 812) gives the clip 0,
  // 0, 612, 792.
  const Rect clip{0, 0, box.x1 - box.x0, box.y1 - box.y0};
  const auto content = page.content();
  for (auto _ : state) {
    // A fresh context for each iteration keeps graphics state left by one run out of the next;
    // only the cache carries over.
    InterpreterContext context(page.render_transform(true), clip, cache, document->xref(), settings);
    NullDevice device;
    if (content) interpret_content(*content, page.resources(), context, device);
    benchmark::ClobberMemory();
  }
  // The library divides this total by the elapsed time: 20 iterations of 50,000 operators count as
  // 1,000,000 items.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * heavy.operators));
  state.counters["operators"] = static_cast<double>(heavy.operators);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Registration has to come before RunSpecifiedBenchmarks. The lambda captures the page by value
  // because the vector being looped over is gone by the time the benchmarks run. Names count pages
  // from one, so index 0 shows as page1.
  for (const HeavyPage& page : heaviest_pages(5)) {
    benchmark::RegisterBenchmark(
        ("BM_Interpret/" + page.file.filename().string() + "/page" + std::to_string(page.index + 1)).c_str(),
        [page](benchmark::State& state) { interpret_page(state, page); })
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
