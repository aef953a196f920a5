/*
 * Checks that spawned threads get the requested stack, that join and destruction both wait for the
 * body, that an exception comes back through join, and that a detached thread keeps its captures.
 * In the joining tests the body writes to locals captured by reference, so these are read only
 * after the thread has ended. The last test compares the processor count with the affinity mask.
 */
#include "quirelet/platform/thread.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <stdexcept>

#include "quirelet/platform/processor_count.hpp"

namespace quirelet::platform {
namespace {

// The stack size the calling thread was created with.
std::size_t own_stack_size() {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
  std::size_t size = 0;
  pthread_attr_getstacksize(&attributes, &size);
  pthread_attr_destroy(&attributes);
  return size;
}

TEST(Thread, RunsBodyWithRequestedStackSize) {
  // 64 MiB lies well above the 8 MiB a thread gets by default, so it shows the request was heard.
  const std::size_t sizes[] = {Thread::kDefaultStackSize, std::size_t{64} << 20};
  for (const std::size_t requested : sizes) {
    std::size_t seen = 0;
    auto thread = Thread::spawn("stack-test", requested, [&] { seen = own_stack_size(); });
    ASSERT_TRUE(thread.has_value());
    EXPECT_EQ(thread->join(), nullptr);
    // At least, not exactly: the system may round a stack size up.
    EXPECT_GE(seen, requested);
  }
}

TEST(Thread, DestructionJoinsAndJoinReportsTheEnding) {
  std::atomic<bool> finished = false;
  {
    // Nothing but the end of this scope waits for the body, so a destructor that didn't join could
    // leave the flag false.
    auto thread = Thread::spawn("join-test", Thread::kDefaultStackSize, [&] { finished = true; });
    ASSERT_TRUE(thread.has_value());
  }
  EXPECT_TRUE(finished.load());

  auto crashing = Thread::spawn("crash-test", Thread::kDefaultStackSize, [] { throw std::runtime_error("boom"); });
  ASSERT_TRUE(crashing.has_value());
  // The exception ends the body, not the process; join hands it over, and gives null after a
  // normal ending.
  const std::exception_ptr ending = crashing->join();
  ASSERT_NE(ending, nullptr);
  try {
    std::rethrow_exception(ending);
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "boom");
  }
  EXPECT_FALSE(crashing->joinable());
}

TEST(Thread, DetachedThreadRunsOnAndKeepsItsCaptures) {
  auto flag = std::make_shared<std::atomic<bool>>(false);
  std::atomic<bool> release = false;
  {
    // The flag is captured by value, so its use count shows when the thread has destroyed its
    // captures. The body spins on release, which keeps it running until the handle is gone.
    auto thread = Thread::spawn("detach-test", Thread::kDefaultStackSize, [flag, &release] {
      while (!release.load()) std::this_thread::yield();
      flag->store(true);
    });
    ASSERT_TRUE(thread.has_value());
    thread->detach();
    EXPECT_FALSE(thread->joinable());
  }
  release = true;
  while (flag.use_count() > 1) std::this_thread::yield();  // the thread let go of its capture
  EXPECT_TRUE(flag->load());
}

TEST(ProcessorCount, MatchesTheAffinityMask) {
  cpu_set_t set;
  CPU_ZERO(&set);
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  EXPECT_EQ(logical_processor_count(), static_cast<std::uint32_t>(CPU_COUNT(&set)));
  EXPECT_GE(logical_processor_count(), 1u);
}

}  // namespace
}  // namespace quirelet::platform
