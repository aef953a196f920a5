// How the host itself scales from one busy thread to 2, 4, 8 and 16, on two kinds of job with the
// shape of a page job and no code of ours in them. The render service's speed-up over one worker
// is read against these: a pool can at best keep up with what the machine gives several threads.
//   - compute: arithmetic in registers, touching no memory; on a machine of independent cores
//     8 threads do 8 times the jobs.
//   - page buffer: a zeroed buffer of a letter page at 150 dpi (8.4 MB), a few thousand small
//     spans written into it as glyphs are, then one pass that reads and rewrites every pixel, as
//     the conversion to the output bytes does. Caches and memory shared between cores, and the
//     neighbours of a virtual machine on them, show here.
// The pools run in rounds and each pool's figure is its median round, as the render service's
// are, so that the two can be compared.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "host_jobs.hpp"
#include "median.hpp"
#include "pool_rounds.hpp"

namespace {

using quirelet::bench::compute_job;
using quirelet::bench::median;
using quirelet::bench::page_buffer_job;
using quirelet::bench::run_pool;

constexpr std::uint32_t kPools[] = {1, 2, 4, 8, 16};
constexpr int kRounds = 5;

void scale(benchmark::State& state, std::uint64_t (*job)(std::uint64_t), int jobs) {
  std::map<std::uint32_t, std::vector<double>> seconds;
  for (auto _ : state) {
    seconds = quirelet::bench::pool_rounds(kPools, kRounds,
                                           [&](std::uint32_t threads) { return run_pool(threads, jobs, job); });
  }
  const double one = median(seconds.at(1));
  for (const std::uint32_t threads : kPools) {
    const std::string pool = std::to_string(threads) + "t";
    const double s = median(seconds.at(threads));
    state.counters[pool + " jobs/s"] = jobs / s;
    if (threads != 1) state.counters[pool + " speed-up"] = one / s;
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  quirelet::bench::register_once("BM_HostScaling/compute",
                                 [](benchmark::State& state) { scale(state, compute_job, 400); });
  quirelet::bench::register_once("BM_HostScaling/page_buffer",
                                 [](benchmark::State& state) { scale(state, page_buffer_job, 1600); });
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
