/*
 * Runs real shell children and checks what the parent learns: captured output, exit code or
 * signal, a failure to start, and the text describing an ending. Children are polled or waited for
 * until they end, and output is taken only afterwards.
 */
#include "quirelet/platform/child_process.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

namespace quirelet::platform {
namespace {

// Poll answers in two layers: no outer value is a failed poll, no inner value means still running.
// A failure is recorded and ends the loop with a default ending; there is no time limit, so a
// child that never ends blocks the test.
ChildEnding wait_by_polling(ChildProcess& child) {
  while (true) {
    auto state = child.poll();
    EXPECT_TRUE(state.has_value());
    if (!state) return {};
    if (*state) return **state;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TEST(ChildProcess, OutputAndExitCodeReachTheParent) {
  auto child = ChildProcess::start("/bin/sh", {"-c", "printf 'out'; printf 'err' >&2; exit 3"});
  ASSERT_TRUE(child.has_value()) << child.error().message();
  const ChildEnding ending = wait_by_polling(*child);
  EXPECT_EQ(ending.exit_code, 3);
  EXPECT_FALSE(ending.signal.has_value());
  // Standard error went to the null device.
  EXPECT_EQ(child->take_output(), "out");
}

TEST(ChildProcess, OutputLargerThanAPipeDoesNotStallTheChild) {
  // A million bytes exceed a default pipe's capacity, so the child would block in its write and
  // never exit unless the pipe is emptied before take_output is called.
  auto child = ChildProcess::start("/bin/sh", {"-c", "head -c 1000000 /dev/zero"});
  ASSERT_TRUE(child.has_value());
  EXPECT_EQ(wait_by_polling(*child).exit_code, 0);
  EXPECT_EQ(child->take_output().size(), 1000000u);
}

TEST(ChildProcess, TerminatedChildEndsBySignal) {
  auto child = ChildProcess::start("/bin/sh", {"-c", "sleep 30"});
  ASSERT_TRUE(child.has_value());
  auto running = child->poll();
  ASSERT_TRUE(running.has_value());
  EXPECT_FALSE(running->has_value());
  EXPECT_FALSE(child->terminate());
  const auto ending = child->wait();
  ASSERT_TRUE(ending.has_value());
  EXPECT_EQ(ending->signal, SIGKILL);
  EXPECT_EQ(describe_ending(*ending), "signal: 9 (SIGKILL)");
}

TEST(ChildProcess, ProgramThatCannotStartIsAnError) {
  const auto child = ChildProcess::start("/no/such/program", {});
  ASSERT_FALSE(child.has_value());
  // The failed start is reported by start itself, not as an exit code of a child.
  EXPECT_EQ(child.error(), std::errc::no_such_file_or_directory);
}

TEST(ChildProcess, EndingTexts) {
  EXPECT_EQ(describe_ending({.exit_code = 1, .signal = std::nullopt}), "exit code: 1");
  EXPECT_EQ(describe_ending({.exit_code = 0, .signal = std::nullopt}), "exit code: 0");
  // As an int this value is negative, yet the text shows its unsigned bits in hexadecimal, whereas
  // small codes such as 1 stay decimal.
  EXPECT_EQ(describe_ending({.exit_code = static_cast<int>(0xC0000005U), .signal = std::nullopt}),
            "exit code: 0xc0000005");
  EXPECT_EQ(describe_ending({.exit_code = 0, .signal = SIGSEGV}), "signal: 11 (SIGSEGV)");
}

TEST(ChildProcess, OwnExecutableIsThisTest) {
  const auto path = own_executable_path();
  ASSERT_TRUE(path.has_value());
  EXPECT_NE(path->find("platform"), std::string::npos) << *path;
}

}  // namespace
}  // namespace quirelet::platform
