// Fork-join loops: every index exactly once, nested loops on shared threads, limits and
// exceptions.
#include "quirelet/base/parallel_for.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <numeric>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace quirelet::base {
namespace {

TEST(ParallelFor, EveryIndexRunsOnceWhateverTheCount) {
  for (const std::size_t count : {0UL, 1UL, 2UL, 7UL, 1000UL, 100000UL}) {
    std::vector<std::atomic<int>> runs(count);
    parallel_for(count, [&](std::size_t i) { runs[i].fetch_add(1); });
    for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(runs[i].load(), 1) << "index " << i << " of " << count;
  }
}

TEST(ParallelFor, SlowItemsSpreadOverSeveralThreads) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor";
  std::mutex lock;
  std::set<std::thread::id> threads;
  parallel_for(64, [&](std::size_t) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const std::scoped_lock hold(lock);
    threads.insert(std::this_thread::get_id());
  });
  EXPECT_GT(threads.size(), 1U);
}

TEST(ParallelFor, NestedLoopsFinishAndFillEverySlot) {
  // The shape of a load: items, some of which open a loop of their own over members.
  constexpr std::size_t kOuter = 200;
  constexpr std::size_t kInner = 150;
  std::vector<std::vector<int>> slots(kOuter, std::vector<int>(kInner, 0));
  parallel_for(kOuter, [&](std::size_t i) {
    if (i % 3 != 0) return;
    parallel_for(kInner, [&](std::size_t j) { slots[i][j] = static_cast<int>(i * kInner + j); });
  });
  for (std::size_t i = 0; i < kOuter; ++i) {
    for (std::size_t j = 0; j < kInner; ++j) {
      ASSERT_EQ(slots[i][j], i % 3 == 0 ? static_cast<int>(i * kInner + j) : 0) << i << "," << j;
    }
  }
}

TEST(ParallelFor, LoopsFromManyThreadsAtOnce) {
  constexpr int kCallers = 8;
  std::vector<long> sums(kCallers);
  {
    std::vector<std::jthread> callers;
    for (int c = 0; c < kCallers; ++c) {
      callers.emplace_back([&, c] {
        std::vector<long> values(5000);
        parallel_for(values.size(), [&](std::size_t i) {
          std::vector<long> inner(10);
          parallel_for(inner.size(), [&](std::size_t j) { inner[j] = static_cast<long>(i + j); });
          values[i] = std::accumulate(inner.begin(), inner.end(), 0L);
        });
        sums[c] = std::accumulate(values.begin(), values.end(), 0L);
      });
    }
  }
  // Sum over i < 5000 of (10 i + 45).
  for (const long sum : sums) EXPECT_EQ(sum, 10L * 4999 * 5000 / 2 + 45L * 5000);
}

TEST(ParallelFor, ALimitOfOneRunsEverythingOnTheCallingThread) {
  const ParallelismLimit single(1);
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> elsewhere = 0;
  parallel_for(1000, [&](std::size_t) {
    parallel_for(10, [&](std::size_t) {
      if (std::this_thread::get_id() != caller) elsewhere.fetch_add(1);
    });
    if (std::this_thread::get_id() != caller) elsewhere.fetch_add(1);
  });
  EXPECT_EQ(elsewhere.load(), 0);
}

TEST(ParallelFor, ALimitCapsTheThreadsOfOneLoop) {
  const ParallelismLimit two(2);
  std::atomic<int> now = 0;
  std::atomic<int> most = 0;
  parallel_for(200, [&](std::size_t) {
    const int running = now.fetch_add(1) + 1;
    int seen = most.load();
    while (running > seen && !most.compare_exchange_weak(seen, running)) {
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    now.fetch_sub(1);
  });
  EXPECT_LE(most.load(), 2);
}

TEST(ParallelFor, TheFirstExceptionReachesTheCallerAndTheRestIsSkipped) {
  // Rounds, because the caller itself finishing a failed loop by skipping its rest is a race
  // with the helpers' last chunks, and once it waited for a wake-up that never came.
  for (int round = 0; round < 200; ++round) {
    std::atomic<int> ran = 0;
    EXPECT_THROW(parallel_for(100000,
                              [&](std::size_t i) {
                                ran.fetch_add(1);
                                if (i == 10) throw std::runtime_error("item 10");
                              }),
                 std::runtime_error);
    EXPECT_LT(ran.load(), 100000);
    // The pool is still whole after a failure.
    std::atomic<int> after = 0;
    parallel_for(1000, [&](std::size_t) { after.fetch_add(1); });
    EXPECT_EQ(after.load(), 1000);
  }
}

}  // namespace
}  // namespace quirelet::base
