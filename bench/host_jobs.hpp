#pragma once
// The host's own jobs, with the shape of a page job and no code of ours in them: bench_host_scaling
// times them alone, and the render service's bench times the page-buffer job in the same rounds
// as its own pools, so that its speed-up is read against what the host gives the same threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

namespace quirelet::bench {

inline constexpr std::size_t kPageWidth = 1275;
inline constexpr std::size_t kPageHeight = 1650;

inline std::uint64_t next_random(std::uint64_t& state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

// About as long as one page job of a manual on one thread.
inline std::uint64_t compute_job(std::uint64_t seed) {
  std::uint64_t x = seed | 1;
  for (int i = 0; i < 5'000'000; ++i) x = x * 6364136223846793005ULL + 1442695040888963407ULL;
  return x;
}

inline std::uint64_t page_buffer_job(std::uint64_t seed) {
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
inline double run_pool(std::uint32_t threads, int jobs, std::uint64_t (*job)(std::uint64_t)) {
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

}  // namespace quirelet::bench
