// Page throughput of the render service: every page of the corpus's longest documents drawn at
// 150 dpi through the worker pool with 1, 2, 4, 8 and 16 workers, the way the page view asks for
// them (one list, results collected as they come), three times each. Reports pages per second
// of the fastest of the three and the speed-up over one worker; the target is 8 workers at 6.5x
// one. Past the machine's own cores a pool can only lose, so the 16-worker figure shows what
// oversubscription costs. Without the corpus nothing is registered.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/render/render_service.hpp"

namespace {

namespace fs = std::filesystem;
using quirelet::render::RenderRequest;

constexpr float kScale = 150.0F / 72.0F;

fs::path corpus_dir() {
  if (const char* env = std::getenv("QUIRELET_CORPUS")) return env;
  return QUIRELET_CORPUS_DIR;
}

struct CorpusDocument {
  fs::path path;
  std::uint64_t pages = 0;
};

// The documents with the most pages, as the corpus manifest records them.
std::vector<CorpusDocument> longest_documents(std::size_t count) {
  std::ifstream manifest(corpus_dir() / "manifest.tsv");
  std::vector<CorpusDocument> documents;
  std::string line;
  std::getline(manifest, line);  // header
  while (std::getline(manifest, line)) {
    std::vector<std::string> fields;
    std::istringstream row(line);
    for (std::string field; std::getline(row, field, '\t');) fields.push_back(field);
    if (fields.size() < 7 || fields[6].empty()) continue;
    const fs::path path = corpus_dir() / fields[0];
    if (fs::exists(path)) documents.push_back({path, std::stoull(fields[6])});
  }
  std::sort(documents.begin(), documents.end(),
            [](const CorpusDocument& a, const CorpusDocument& b) { return a.pages > b.pages; });
  if (documents.size() > count) documents.resize(count);
  return documents;
}

quirelet::base::SharedBytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return quirelet::base::SharedBytes(
      std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

// Seconds one worker needed per document, for the speed-up of the larger pools.
std::map<std::string, double>& single_worker_seconds() {
  static std::map<std::string, double> seconds;
  return seconds;
}

void render_all_pages(benchmark::State& state, const CorpusDocument& document, std::uint32_t workers) {
  const quirelet::base::SharedBytes bytes = read_file(document.path);
  std::vector<RenderRequest> requests;
  for (std::uint64_t page = 0; page < document.pages; ++page) {
    RenderRequest request;
    request.page = page;
    request.scale = kScale;
    request.zoom_key = static_cast<std::uint64_t>(kScale * 1000);
    requests.push_back(request);
  }
  std::uint64_t failed = 0;
  // Other load on the machine only ever adds time: the fastest run of a pool is its figure, for
  // one worker as for many, so that a slow sample of either side does not make the speed-up.
  double seconds = std::numeric_limits<double>::infinity();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto service = quirelet::render::create_render_state(bytes, workers, {}, false);
    service->schedule(requests);
    std::uint64_t received = 0;
    while (received < document.pages) {
      if (auto result = service->next_result()) {
        ++received;
        if (result->error) ++failed;
        benchmark::DoNotOptimize(result->pixels.data());
      } else {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    }
    seconds = std::min(seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  const std::string key = document.path.filename().string();
  if (workers == 1) single_worker_seconds()[key] = seconds;
  state.counters["pages/s"] = static_cast<double>(document.pages) / seconds;
  state.counters["failed"] = static_cast<double>(failed);
  if (const auto base = single_worker_seconds().find(key); base != single_worker_seconds().end()) {
    state.counters["speed-up"] = base->second / seconds;
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (const CorpusDocument& document : longest_documents(2)) {
    for (const std::uint32_t workers : {1U, 2U, 4U, 8U, 16U}) {
      benchmark::RegisterBenchmark(
          ("BM_RenderService/" + document.path.filename().string() + "/" + std::to_string(document.pages) +
           "pages/workers:" + std::to_string(workers))
              .c_str(),
          [document, workers](benchmark::State& state) { render_all_pages(state, document, workers); })
          ->Iterations(3)
          ->UseRealTime()
          ->Unit(benchmark::kSecond);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
