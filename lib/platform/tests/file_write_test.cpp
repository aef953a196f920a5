// Files replaced in one step: pieces joined, permissions of a replaced file kept, a symbolic link
// followed, a device written in place, and the errors of a folder and a missing folder.
#include "quirelet/platform/file_write.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quirelet::platform {
namespace {
namespace fs = std::filesystem;

class WriteFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quirelet-write-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  static std::string content(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder_)) found.push_back(entry.path().filename());
    std::ranges::sort(found);
    return found;
  }

  fs::path folder_;
};

std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST_F(WriteFolder, PiecesReplaceTheFileWholeAndItsPermissionsStay) {
  const fs::path target = folder_ / "out.pdf";
  ASSERT_TRUE(write_file_atomically(target, bytes("first")));
  ::chmod(target.c_str(), 0640);
  const std::span<const std::uint8_t> pieces[] = {bytes("head "), bytes(""), bytes("and tail")};
  ASSERT_TRUE(write_file_atomically(target, pieces));
  EXPECT_EQ(content(target), "head and tail");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Permissions are never widened past what the caller asks for.
  ASSERT_TRUE(write_file_atomically(target, bytes("secret"), kOwnerOnly));
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(names(), std::vector<std::string>{"out.pdf"});
}

TEST_F(WriteFolder, ALinkIsFollowedAndADeviceWrittenInPlace) {
  const fs::path real = folder_ / "real.pdf";
  const fs::path link = folder_ / "link.pdf";
  ASSERT_TRUE(write_file_atomically(real, bytes("old")));
  fs::create_symlink("real.pdf", link);
  ASSERT_TRUE(write_file_atomically(link, bytes("new")));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(content(real), "new");
  EXPECT_EQ(names(), (std::vector<std::string>{"link.pdf", "real.pdf"}));
  // /dev/null cannot be replaced; it takes the bytes as any writer's output.
  EXPECT_TRUE(write_file_atomically("/dev/null", bytes("discarded")));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(WriteFolder, FailuresNameTheFileAndLeaveNothingBehind) {
  fs::create_directories(folder_ / "taken");
  const auto folder = write_file_atomically(folder_ / "taken", bytes("x"));
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().path, folder_ / "taken");
  EXPECT_EQ(folder.error().error, std::errc::is_a_directory);

  const auto missing = write_file_atomically(folder_ / "missing" / "out.pdf", bytes("x"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().error, std::errc::no_such_file_or_directory);
  EXPECT_EQ(names(), std::vector<std::string>{"taken"});
}

// A write the file system stops part way (here the process's file size limit) names the copy it
// was writing, removes it and leaves the target as it was.
TEST_F(WriteFolder, AFailedWriteNamesTheCopyAndKeepsTheTarget) {
  const fs::path target = folder_ / "out.pdf";
  ASSERT_TRUE(write_file_atomically(target, bytes("old")));
  const std::string big(4096, 'x');
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
  const rlimit small{16, limit.rlim_max};
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto written = write_file_atomically(target, bytes(big));
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, previous);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().error, std::errc::file_too_large);
  EXPECT_EQ(written.error().path.parent_path(), folder_);
  const std::string name = written.error().path.filename();
  EXPECT_TRUE(name.starts_with(".out.pdf.") && name.ends_with(".quirelet-tmp")) << name;
  EXPECT_EQ(content(target), "old");
  EXPECT_EQ(names(), std::vector<std::string>{"out.pdf"});
}

// The names the copy took in the folder while it was written, as the file system reported them
// (a named copy appears and is renamed away).
std::vector<std::string> copy_names_while(const fs::path& folder, const std::function<void()>& write) {
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  EXPECT_GE(watch, 0);
  EXPECT_GE(::inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_FROM), 0);
  write();
  std::vector<std::string> seen;
  alignas(inotify_event) char buffer[8192];
  for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if (event->len > 0 && (event->mask & IN_MOVED_FROM) != 0) seen.emplace_back(event->name);
      at += sizeof(inotify_event) + event->len;
    }
  }
  ::close(watch);
  return seen;
}

bool lower_hex(std::string_view text) {
  return text.size() == 16 &&
         std::ranges::all_of(text, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// When every name tried for the copy is taken, the failure is of the "already exists" kind but says
// that it was the copy's names, not the target, that were taken.
TEST(TemporaryNames, AllTakenIsAnExistingNameWithItsOwnText) {
  const std::error_code taken = temporary_names_taken();
  EXPECT_EQ(taken, std::errc::file_exists);
  EXPECT_NE(taken, std::errc::permission_denied);
  EXPECT_EQ(taken.message(), "every temporary file name tried is taken");
  EXPECT_NE(taken, std::error_code(EEXIST, std::system_category())) << "told apart from a taken target";
}

// The window's copies are named from the attempt number under the thread's keys, the first of
// which moves on with every write; a name that is taken passes to the next attempt's.
TEST_F(WriteFolder, WindowCopiesAreNamedFromTheAttemptUnderTheThreadsKeys) {
  // SipHash-1-3 of the eight little-endian bytes of the attempt under a zero key, as Python
  // hashes them with its seed at 0.
  EXPECT_EQ(window_copy_digits({0, 0}, 0), "bd60acb658c79e45");
  EXPECT_EQ(window_copy_digits({0, 0}, 1), "1e9f734161d62dd9");
  EXPECT_EQ(window_copy_digits({0, 0}, 15), "11a7a94536810216");
  const fs::path target = folder_ / "report.pdf";
  const std::string before = ".report.pdf.quirelet-";
  const CopyNameKeys first = next_window_copy_keys();
  auto seen = copy_names_while(folder_, [&] {
    EXPECT_TRUE(write_file_atomically(target, bytes("one"), kEveryoneWrites, ExistingFile::Replace, CopyName::Window));
  });
  EXPECT_EQ(seen, std::vector<std::string>{before + window_copy_digits(first, 0) + ".tmp"});
  const CopyNameKeys second = next_window_copy_keys();
  EXPECT_EQ(second.k0, first.k0 + 1);
  EXPECT_EQ(second.k1, first.k1);
  // The names of the next write's first two attempts are copies another writer still holds.
  std::vector<int> held;
  for (const std::uint64_t attempt : {0u, 1u}) {
    const fs::path theirs = folder_ / (before + window_copy_digits(second, attempt) + ".tmp");
    std::ofstream(theirs) << "theirs";
    held.push_back(::open(theirs.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(held.back(), LOCK_EX), 0);
  }
  seen = copy_names_while(folder_, [&] {
    EXPECT_TRUE(write_file_atomically(target, bytes("two"), kEveryoneWrites, ExistingFile::Replace, CopyName::Window));
  });
  EXPECT_EQ(seen, std::vector<std::string>{before + window_copy_digits(second, 2) + ".tmp"});
  EXPECT_EQ(content(target), "two");
  EXPECT_EQ(content(folder_ / (before + window_copy_digits(second, 0) + ".tmp")), "theirs");
  for (const int fd : held) ::close(fd);
  // Another thread draws keys of its own.
  CopyNameKeys other;
  std::thread([&] { other = next_window_copy_keys(); }).join();
  EXPECT_FALSE(other.k0 == next_window_copy_keys().k0 && other.k1 == next_window_copy_keys().k1);
}

TEST_F(WriteFolder, TheCopyIsNamedInTheFormOfItsWriter) {
  const std::string e_acute = "\xC3\xA9";
  std::string hundred_accents;
  for (int i = 0; i < 100; ++i) hundred_accents += e_acute;
  struct Case {
    std::string target;
    CopyName form;
    std::string before_digits, after_digits;
  };
  const Case cases[] = {
      {"report.pdf", CopyName::Tool, ".report.pdf.", ".quirelet-tmp"},
      {"report.pdf", CopyName::Window, ".report.pdf.quirelet-", ".tmp"},
      // Names longer than 128 bytes are cut at the last whole character within them.
      {hundred_accents, CopyName::Window, "." + hundred_accents.substr(0, 128) + ".quirelet-", ".tmp"},
      {"a" + hundred_accents, CopyName::Window, ".a" + hundred_accents.substr(0, 126) + ".quirelet-", ".tmp"},
      // A name that is no UTF-8 text: the window program writes "save" in its place.
      {"\xFF\xFE.pdf", CopyName::Window, ".save.quirelet-", ".tmp"},
      {"\xFF\xFE.pdf", CopyName::Tool, ".\xFF\xFE.pdf.", ".quirelet-tmp"},
      {"control.json", CopyName::Control, ".control.json.", ".tmp"},
      {hundred_accents, CopyName::Control, "." + hundred_accents.substr(0, 128) + ".", ".tmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const fs::path target = folder_ / c.target;
    const auto seen = copy_names_while(folder_, [&] {
      EXPECT_TRUE(write_file_atomically(target, bytes("whole"), kEveryoneWrites, ExistingFile::Replace, c.form));
    });
    ASSERT_EQ(seen.size(), 1u);
    const std::string& name = seen.front();
    ASSERT_TRUE(name.starts_with(c.before_digits) && name.ends_with(c.after_digits)) << name;
    EXPECT_TRUE(lower_hex(std::string_view(name).substr(c.before_digits.size(), 16))) << name;
    EXPECT_EQ(name.size(), c.before_digits.size() + 16 + c.after_digits.size()) << name;
    EXPECT_EQ(content(target), "whole");
    fs::remove(target);
  }
  EXPECT_TRUE(names().empty());
}

}  // namespace
}  // namespace quirelet::platform
