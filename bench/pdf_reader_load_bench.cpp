// Loading the longest documents of the corpus with the tolerant reader, once with the object
// loading confined to one thread and once on eight, to show what the worker pool buys.
// Reports objects per second; the speed-up is the ratio of the two rates for one file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "quirelet/base/log.hpp"
#include "quirelet/base/parallel_for.hpp"
#include "quirelet/pdf-reader/load.hpp"

namespace {

namespace fs = std::filesystem;
using namespace quirelet::pdf_reader;

fs::path corpus_dir() {
  if (const char* env = std::getenv("QUIRELET_CORPUS")) return env;
  return QUIRELET_CORPUS_DIR;
}

std::vector<std::uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void load(benchmark::State& state, const fs::path& path, int threads) {
  // Repairs of damaged streams are logged; writing them would be measured too.
  quirelet::base::install_log_filter(quirelet::base::LogFilter::parse("off"));
  const std::vector<std::uint8_t> file = read_file(path);
  const quirelet::base::ParallelismLimit limit(threads);
  std::size_t objects = 0;
  for (auto _ : state) {
    std::optional<TolerantDocument> document;
    if (auto result = load_tolerant_document(file, {})) document = std::move(*result);
    if (!document) {
      state.SkipWithError("the file does not load");
      return;
    }
    objects += document->objects.size();
    // Freeing tens of thousands of objects is the caller's business, not the load's.
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  state.counters["objects"] = benchmark::Counter(static_cast<double>(objects), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file.size()));
}

// The four largest files of the corpus's folder of long documents, each on 1 and 8 threads.
const int kRegistered = [] {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(corpus_dir() / "large", error)) {
    if (entry.path().extension() == ".pdf") files.push_back(entry.path());
  }
  std::ranges::sort(files, [](const fs::path& a, const fs::path& b) { return fs::file_size(a) > fs::file_size(b); });
  files.resize(std::min<std::size_t>(files.size(), 4));
  for (const fs::path& path : files) {
    for (const int threads : {1, 8}) {
      const std::string name = "TolerantLoad/" + path.filename().string() + "/threads:" + std::to_string(threads);
      benchmark::RegisterBenchmark(name.c_str(),
                                   [path, threads](benchmark::State& state) { load(state, path, threads); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
  return 0;
}();

}  // namespace
