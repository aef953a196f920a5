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

#include "median.hpp"
#include "pool_rounds.hpp"

namespace {

using quirelet::bench::median;

constexpr std::uint32_t kPools[] = {1, 2, 4, 8, 16};
constexpr int kRounds = 5;
constexpr std::size_t kPageWidth = 1275;
constexpr std::size_t kPageHeight = 1650;

std::uint64_t next_random(std::uint64_t& state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

// About as long as one page job of a manual on one thread.
std::uint64_t compute_job(std::uint64_t seed) {
  std::uint64_t x = seed | 1;
  for (int i = 0; i < 5'000'000; ++i) x = x * 6364136223846793005ULL + 1442695040888963407ULL;
  return x;
}

std::uint64_t page_buffer_job(std::uint64_t seed) {
  std::vector<std::uint32_t> pixels(kPageWidth * kPageHeight, 0);
  std::uint64_t state = seed | 1;
  // Glyph-sized spans over the text area, each row of each blended into what is there.
  for (int glyph = 0; glyph < 3000; ++glyph) {
    const std::size_t x = 150 + next_random(state) % (kPageWidth - 320);
    const std::size_t y = 150 + next_random(state) % (kPageHeight - 320);
    for (std::size_t row = y; row < y + 16; ++row) {
      for (std::size_t col = x; col < x + 10; ++col) {
        std::uint32_t& p = pixels[row * kPageWidth + col];
        p = std::max(p, 0xFF000000U | static_cast<std::uint32_t>(state >> (col % 32)));
      }
    }
  }
  std::uint64_t sum = 0;
  for (std::uint32_t& p : pixels) {
    p = p == 0 ? 0xFFFFFFFFU : ((p & 0xFF00FF00U) | ((p >> 16) & 0xFFU) | ((p & 0xFFU) << 16));
    sum += p;
  }
  benchmark::DoNotOptimize(pixels.data());
  return sum;
}

// Seconds for `threads` threads to run `jobs` jobs between them, taking the next from a counter.
double run_pool(std::uint32_t threads, int jobs, std::uint64_t (*job)(std::uint64_t)) {
  std::atomic<int> next{0};
  std::atomic<std::uint64_t> sink{0};
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> pool;
  for (std::uint32_t t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (int i = next.fetch_add(1); i < jobs; i = next.fetch_add(1)) {
        sink.fetch_add(job(static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ULL), std::memory_order_relaxed);
      }
    });
  }
  for (auto& thread : pool) thread.join();
  benchmark::DoNotOptimize(sink.load());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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
