// Atomic output files and safe derived names; a writer killed mid-write leaves the old file.
#include "quirelet/automation/session/output_files.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "fixtures.hpp"

namespace quirelet::automation {
namespace {
namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
  return quirelet::testing::text_of(quirelet::testing::read_file(path));
}

// Finds leftovers by their suffix. A copy without a name has no directory entry and can't show up
// here.
std::vector<fs::path> temporary_files(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().ends_with(".quirelet-tmp")) found.push_back(entry.path());
  }
  return found;
}

// Searches the writer's open descriptors, as a listing of the folder would miss a file without a
// name. For such a file the link still reads as a path inside the folder, and stat through the
// descriptor reaches the open file itself. If the process is gone there is nothing to walk and the
// answer is false.
bool writes_copy_with_bytes(pid_t writer, const fs::path& folder) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(writer) + "/fd", error)) {
    std::error_code entry_error;
    const fs::path opened = fs::read_symlink(entry.path(), entry_error);
    // A descriptor can be closed between the listing and this read, so an error here just means
    // trying the next one.
    if (entry_error || opened.parent_path() != folder) continue;
    struct stat info{};
    if (::stat(entry.path().c_str(), &info) == 0 && info.st_size > 0) return true;
  }
  return false;
}

TEST(OutputFiles, ReplacesWholeAndCreatesMissingFolders) {
  const fixtures::ScratchFolder folder("atomic");
  const fs::path target = folder.path() / "new" / "dir" / "out.pdf";
  ASSERT_TRUE(atomic_write(target, quirelet::testing::bytes("first")));
  ASSERT_TRUE(atomic_write(target, quirelet::testing::bytes("second")));
  EXPECT_EQ(read_text(target), "second");
  EXPECT_TRUE(temporary_files(target.parent_path()).empty());
  // An existing folder is refused as a target, and so is a path ending in "..", which names no
  // file.
  EXPECT_EQ(atomic_write(folder.path() / "new", quirelet::testing::bytes("x")).error().text(),
            (folder.path() / "new").string() + ": is a folder, not a file");
  EXPECT_EQ(atomic_write(folder.path() / "missing" / "..", quirelet::testing::bytes("x")).error().text(),
            (folder.path() / "missing" / "..").string() + ": not a file path");
}

TEST(OutputFiles, AKilledWriterLeavesTheOldFileIntact) {
  const fixtures::ScratchFolder folder("killed");
  const fs::path target = folder.path() / "report.pdf";
  folder.write("report.pdf", "old content");
  bool killed_mid_write = false;
  // The child may finish before the signal arrives, so the race gets up to five tries.
  for (int attempt = 0; attempt < 5 && !killed_mid_write; ++attempt) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so it doesn't run on into the remaining tests or the
    // parent's exit handlers.
    if (child == 0) {
      // 512 MiB keeps the write going long enough to be caught midway.
      const std::vector<std::uint8_t> big(512u << 20, 'x');
      const bool written = atomic_write(target, big).has_value();
      ::_exit(written ? 0 : 1);
    }
    // Kill the writer as soon as its copy has bytes in it: a file it holds open in the folder,
    // which may have no name yet.
    for (int wait = 0; wait < 20000; ++wait) {
      // Polls every 200 microseconds for up to 20000 rounds, at least four seconds in all.
      if (writes_copy_with_bytes(child, folder.path())) {
        killed_mid_write = ::kill(child, SIGKILL) == 0;
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // kill also succeeds on a child that has exited but not been waited for. The wait status tells
    // whether the signal really ended it.
    killed_mid_write = killed_mid_write && WIFSIGNALED(status);
    // A child that finished has replaced the report, so the old content must be put back before
    // the next try.
    if (!killed_mid_write) folder.write("report.pdf", "old content");
  }
  ASSERT_TRUE(killed_mid_write);
  EXPECT_EQ(read_text(target), "old content");
  EXPECT_TRUE(temporary_files(folder.path()).empty());
}

TEST(OutputFiles, SanitizedNames) {
  const fs::path folder = "/out";
  EXPECT_EQ(join_sanitized_file_name(folder, "a/b:c"), fs::path("/out/a_b_c"));
  EXPECT_EQ(join_sanitized_file_name(folder, "a\tb\\c"), fs::path("/out/a_b_c"));
  // An empty name still needs a file name, and "." and ".." get a prefix so that they can't stand
  // for the folder or its parent.
  EXPECT_EQ(join_sanitized_file_name(folder, ""), fs::path("/out/_"));
  EXPECT_EQ(join_sanitized_file_name(folder, "."), fs::path("/out/_."));
  EXPECT_EQ(join_sanitized_file_name(folder, ".."), fs::path("/out/_.."));
  // The two bytes are one UTF-8 control character, U+0085, and become one underscore, not two. The
  // characters * and ? are kept.
  EXPECT_EQ(join_sanitized_file_name(folder, "\xC2\x85x*?"), fs::path("/out/_x*?"));
}

}  // namespace
}  // namespace quirelet::automation
