// Opening a long document with the renderer's syntax layer, alone (what every one-page render
// pays first) and followed by a walk of every page's content operation by operation, as a
// text-extraction pass does. Reports pages per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-syntax/document.hpp"

namespace {

namespace fs = std::filesystem;
using namespace quirelet::pdf_syntax;

fs::path corpus_dir() {
  if (const char* env = std::getenv("QUIRELET_CORPUS")) return env;
  return QUIRELET_CORPUS_DIR;
}

quirelet::base::SharedBytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return quirelet::base::SharedBytes(
      std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

// Opens the file once per iteration; with `walk`, also reads every operation of every page.
void open_and_walk(benchmark::State& state, const fs::path& path, bool walk) {
  const quirelet::base::SharedBytes file = read_file(path);
  std::size_t pages = 0;
  for (auto _ : state) {
    auto document = SyntaxDocument::open(file, {});
    if (!document) {
      state.SkipWithError("the file does not open");
      return;
    }
    for (const SyntaxPage& page : document->pages()) {
      if (!walk) break;
      ContentOpIter iter = page.content_ops();
      while (const std::optional<TypedOp> op = iter.next_op()) benchmark::DoNotOptimize(op->index());
    }
    pages += document->pages().size();
  }
  state.counters["pages"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file.size()));
}

// The four largest files of the corpus's folder of long documents, each its own benchmarks.
const int kRegistered = [] {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(corpus_dir() / "large", error)) {
    if (entry.path().extension() == ".pdf") files.push_back(entry.path());
  }
  std::ranges::sort(files, [](const fs::path& a, const fs::path& b) { return fs::file_size(a) > fs::file_size(b); });
  files.resize(std::min<std::size_t>(files.size(), 4));
  for (const fs::path& path : files) {
    benchmark::RegisterBenchmark(("Open/" + path.filename().string()).c_str(), [path](benchmark::State& state) {
      open_and_walk(state, path, false);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("OpenAndWalk/" + path.filename().string()).c_str(), [path](benchmark::State& state) {
      open_and_walk(state, path, true);
    })->Unit(benchmark::kMillisecond);
  }
  return 0;
}();

}  // namespace
