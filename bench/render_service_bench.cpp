// Page throughput of the render service: every page of the corpus's longest documents drawn at
// 150 dpi through the worker pool with 1, 2, 4, 8 and 16 workers, the way the page view asks for
// them (one list, results collected as they come). Reports each pool's pages per second, its
// speed-up over one worker (the target is 8 workers at 6.5x one) and the processor time it spent
// per page, which shows whether a pool does more work for the same pages or the same work more
// slowly. Past the machine's own cores a pool can only lose, so the 16-worker figure shows what
// oversubscription costs. A speed-up is the host's to give as much as ours: every round also
// times bench_host_scaling's page-buffer job on as many threads as the pool has workers, and
// "of host" is the pool's speed-up divided by the host's in the same rounds (the goal: at least
// 0.9), which is the figure to judge the service by. Without the corpus nothing is registered.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host_jobs.hpp"
#include "median.hpp"
#include "pool_rounds.hpp"
#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/render/render_service.hpp"

namespace {

using quirelet::bench::median;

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

constexpr std::uint32_t kPools[] = {1, 2, 4, 8, 16};
constexpr int kRounds = 5;
// Page-buffer jobs per host measurement: a few seconds on one thread.
constexpr int kHostJobs = 400;

struct PoolRun {
  double seconds = 0;
  double processor_seconds = 0;
  std::uint64_t failed = 0;
};

double processor_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

PoolRun render_all_pages(const quirelet::base::SharedBytes& bytes, const std::vector<RenderRequest>& requests,
                         std::uint32_t workers) {
  PoolRun run;
  const double processor_start = processor_seconds();
  const auto start = std::chrono::steady_clock::now();
  const auto service = quirelet::render::create_render_state(bytes, workers, {}, false);
  service->schedule(requests);
  std::uint64_t received = 0;
  while (received < requests.size()) {
    if (auto result = service->next_result()) {
      ++received;
      if (result->error) ++run.failed;
      benchmark::DoNotOptimize(result->pixels.data());
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.processor_seconds = processor_seconds() - processor_start;
  return run;
}

void render_document(benchmark::State& state, const CorpusDocument& document) {
  const quirelet::base::SharedBytes bytes = read_file(document.path);
  std::vector<RenderRequest> requests;
  for (std::uint64_t page = 0; page < document.pages; ++page) {
    RenderRequest request;
    request.page = page;
    request.scale = kScale;
    request.zoom_key = static_cast<std::uint64_t>(kScale * 1000);
    requests.push_back(request);
  }
  // One measurement of a pool in a round: the service's run, then the host's page-buffer job on
  // as many threads, so that both see the same state of the machine.
  struct RoundRun {
    PoolRun service;
    double host_seconds = 0;
  };
  std::map<std::uint32_t, std::vector<PoolRun>> runs;
  std::map<std::uint32_t, std::vector<double>> host_seconds;
  for (auto _ : state) {
    const auto rounds = quirelet::bench::pool_rounds(kPools, kRounds, [&](std::uint32_t workers) {
      RoundRun run{render_all_pages(bytes, requests, workers), 0};
      run.host_seconds = quirelet::bench::run_pool(workers, kHostJobs, quirelet::bench::page_buffer_job);
      return run;
    });
    runs.clear();
    host_seconds.clear();
    for (const auto& [workers, round_runs] : rounds) {
      for (const RoundRun& run : round_runs) {
        runs[workers].push_back(run.service);
        host_seconds[workers].push_back(run.host_seconds);
      }
    }
  }
  std::uint64_t failed = 0;
  for (const auto& [workers, pool_runs] : runs) {
    for (const PoolRun& run : pool_runs) failed = std::max(failed, run.failed);
  }
  const double pages = static_cast<double>(document.pages);
  const auto median_of = [&](std::uint32_t workers, double PoolRun::* figure) {
    std::vector<double> values;
    for (const PoolRun& run : runs.at(workers)) values.push_back(run.*figure);
    return median(std::move(values));
  };
  const double one_worker = median_of(1, &PoolRun::seconds);
  const double host_one = median(host_seconds.at(1));
  for (const std::uint32_t workers : kPools) {
    const std::string pool = std::to_string(workers) + "w";
    const double seconds = median_of(workers, &PoolRun::seconds);
    state.counters[pool + " pages/s"] = pages / seconds;
    if (workers != 1) {
      const double speed_up = one_worker / seconds;
      const double host_speed_up = host_one / median(host_seconds.at(workers));
      state.counters[pool + " speed-up"] = speed_up;
      state.counters[pool + " host speed-up"] = host_speed_up;
      state.counters[pool + " of host"] = speed_up / host_speed_up;
    }
    state.counters[pool + " cpu ms/page"] = median_of(workers, &PoolRun::processor_seconds) * 1000 / pages;
  }
  state.counters["failed"] = static_cast<double>(failed);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (const CorpusDocument& document : longest_documents(2)) {
    quirelet::bench::register_once(
        "BM_RenderService/" + document.path.filename().string() + "/" + std::to_string(document.pages) + "pages",
        [document](benchmark::State& state) { render_document(state, document); });
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
