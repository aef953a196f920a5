/*
 * Checks how thread names are shortened for the system while log records keep the full text. One
 * test runs a table through system_thread_name; the other names one thread from inside and one
 * through Thread::spawn, then compares the system's name with the one in the captured log records.
 * That second test swaps the log sink and filter, and sets them again before its expectations run.
 */
#include "quirelet/platform/thread_name.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "quirelet/base/log.hpp"
#include "quirelet/platform/thread.hpp"

namespace quirelet::platform {
namespace {

struct NameCase {
  std::string_view full;
  std::string_view system;
};

TEST(SystemThreadName, KeepsShortNamesAndTheTrailingNumber) {
  // Over 15 bytes, the trailing number is kept and the text before it is cut: "Quirelet-render-12"
  // keeps "-12" and the first 12 bytes, "Quirelet-ren".
  const NameCase cases[] = {
      {"Quirelet-js", "Quirelet-js"},
      {"Quirelet-render", "Quirelet-render"},  // exactly 15 bytes
      {"Quirelet-render-0", "Quirelet-rend-0"},
      {"Quirelet-render-12", "Quirelet-ren-12"},
      {"Quirelet-control-conn", "Quirelet-contro"},
      {"Quirelet-xfa-js-worker", "Quirelet-xfa-js"},
      {"Quirelet-1234567890123456", "Quirelet-123456"},                        // a number longer than the limit
      {"Quirelet-\xC3\xA9\xC3\xA9\xC3\xA9-7", "Quirelet-\xC3\xA9\xC3\xA9-7"},  // é not split
      {"Quirelet-abcdeé", "Quirelet-abcde"},                                   // cut before é
  };
  for (const NameCase& c : cases) {
    const std::string shortened = system_thread_name(c.full);
    EXPECT_EQ(shortened, c.system) << c.full;
    EXPECT_LE(shortened.size(), kSystemThreadNameLimit) << c.full;
  }
}

// Both ways of naming a thread: from inside (set_current_thread_name) and by Thread::spawn.
TEST(ThreadNames, LogKeepsFullNameSystemGetsShortOne) {
  std::vector<base::LogRecord> records;
  base::LogSink previous = base::set_log_sink([&](const base::LogRecord& record) { records.push_back(record); });
  base::install_log_filter(base::LogFilter::parse("platform_test=info"));
  std::string named_inside;
  // Joining the temporary at once makes this thread's record the first one and finishes the write
  // to named_inside before anything reads it.
  std::jthread([&] {
    set_current_thread_name("Quirelet-control-conn");
    named_inside = current_system_thread_name();
    base::log(base::LogLevel::Info, "platform_test", "inside");
  }).join();
  // Declared outside the block, whose end joins the spawned thread, so the string outlives its
  // writer.
  std::string spawned_name;
  {
    auto thread = Thread::spawn("Quirelet-render-12", Thread::kDefaultStackSize, [&] {
      spawned_name = current_system_thread_name();
      base::log(base::LogLevel::Info, "platform_test", "spawned");
    });
    ASSERT_TRUE(thread.has_value());
  }
  base::set_log_sink(std::move(previous));
  base::install_log_filter(base::LogFilter::parse("warn"));
  EXPECT_EQ(named_inside, "Quirelet-contro");
  EXPECT_EQ(spawned_name, "Quirelet-ren-12");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].thread_name, "Quirelet-control-conn");
  EXPECT_EQ(records[1].thread_name, "Quirelet-render-12");
}

}  // namespace
}  // namespace quirelet::platform
