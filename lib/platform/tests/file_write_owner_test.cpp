// What a replaced file and its folder allow: a target the user may not write is refused, a
// folder the user may not write says so, a replaced file keeps its owner, group and mode, and a
// copy left by a killed writer goes with the next write of its target. Root may write anything,
// so the permission cases run in a child that gives root's privileges up.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "quirelet/platform/file_write.hpp"

namespace quirelet::platform {
namespace {
namespace fs = std::filesystem;

// The user root becomes to see what a user without privileges sees.
constexpr uid_t kPlainUser = 65534;
constexpr gid_t kPlainGroup = 65534;

std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string content(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void put(const fs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

// "ok", or the error's text and the file name of the path it names.
std::string outcome(const std::expected<void, FileWriteError>& written) {
  if (written) return "ok";
  return written.error().error.message() + " @ " + written.error().path.filename().string();
}

// Runs `write` as a user without privileges and gives its outcome: in this process when it has
// none, else in a child that drops root's. None when the child could not become that user.
std::optional<std::string> as_plain_user(const std::function<std::string()>& write) {
  if (::geteuid() != 0) return write();
  int channel[2];
  if (::pipe(channel) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    if (::setgroups(0, nullptr) != 0 || ::setgid(kPlainGroup) != 0 || ::setuid(kPlainUser) != 0) ::_exit(2);
    const std::string said = write();
    const bool sent = ::write(channel[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
    ::_exit(sent ? 0 : 3);
  }
  ::close(channel[1]);
  std::string said;
  char buffer[512];
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
    said.append(buffer, static_cast<std::size_t>(got));
  ::close(channel[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  return said;
}

// A folder the plain user owns (when the tests run as root, it is handed to that user).
class OwnedFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quirelet-owner-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    give_to_plain_user(folder_);
  }
  void TearDown() override {
    // Folders made unwritable by a test are opened again so that they can be removed.
    for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
      if (entry.is_directory()) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
    }
    fs::remove_all(folder_);
  }

  static void give_to_plain_user(const fs::path& path) {
    if (::geteuid() == 0) {
      ASSERT_EQ(::lchown(path.c_str(), kPlainUser, kPlainGroup), 0);
    }
  }
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder_)) found.push_back(entry.path().filename());
    std::ranges::sort(found);
    return found;
  }

  fs::path folder_;
};

TEST(ReadOnlyFile, IsAPermissionDeniedWithItsOwnText) {
  const std::error_code read_only = file_read_only();
  EXPECT_EQ(read_only, std::errc::permission_denied);
  EXPECT_EQ(read_only.message(), "the file is read-only");
  EXPECT_NE(read_only, std::error_code(EACCES, std::system_category())) << "told apart from the system's refusal";
}

TEST_F(OwnedFolder, WhatTheUserMayNotWriteIsRefusedWithTheReason) {
  put(folder_ / "read-only.pdf", "kept");
  give_to_plain_user(folder_ / "read-only.pdf");
  ::chmod((folder_ / "read-only.pdf").c_str(), 0444);
  put(folder_ / "writable.pdf", "old");
  give_to_plain_user(folder_ / "writable.pdf");
  fs::create_directory(folder_ / "locked");
  give_to_plain_user(folder_ / "locked");
  ::chmod((folder_ / "locked").c_str(), 0555);

  struct Case {
    fs::path target;
    std::string said;
  };
  const Case cases[] = {
      // A file of mode 444 in a folder the user may write: as cp, the write refuses it.
      {folder_ / "read-only.pdf", "the file is read-only @ read-only.pdf"},
      // The folder refuses the copy; the reason is its refusal, not a missing file.
      {folder_ / "locked" / "new.pdf", "Permission denied @ locked"},
      {folder_ / "writable.pdf", "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const auto said = as_plain_user([&] { return outcome(write_file_atomically(c.target, bytes("new"))); });
    if (!said) GTEST_SKIP() << "cannot become a user without privileges here";
    EXPECT_EQ(*said, c.said);
  }
  EXPECT_EQ(content(folder_ / "read-only.pdf"), "kept");
  EXPECT_EQ(content(folder_ / "writable.pdf"), "new");
  EXPECT_TRUE(fs::is_empty(folder_ / "locked"));
  EXPECT_EQ(names(), (std::vector<std::string>{"locked", "read-only.pdf", "writable.pdf"}));
}

// The process as it runs, root included: a file that grants writing to nobody is kept whole, one
// its owner may write is replaced.
TEST_F(OwnedFolder, AFileMarkedReadOnlyIsRefusedAlsoToTheProcessAsItRuns) {
  struct Case {
    const char* name;
    mode_t mode;
    std::string said;
  };
  const Case cases[] = {
      {"marked.pdf", 0444, "the file is read-only @ marked.pdf"},
      {"nobody.pdf", 0000, "the file is read-only @ nobody.pdf"},
      {"owner-writes.pdf", 0644, "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path target = folder_ / c.name;
    put(target, "kept");
    ::chmod(target.c_str(), c.mode);
    EXPECT_EQ(outcome(write_file_atomically(target, bytes("new"))), c.said);
    EXPECT_EQ(outcome(refuse_read_only(target)), c.said);
    EXPECT_EQ(content(target), c.said == "ok" ? "new" : "kept");
  }
}

TEST_F(OwnedFolder, AReplacedFileKeepsItsOwnerGroupAndMode) {
  const fs::path target = folder_ / "shared.pdf";
  put(target, "old");
  ::chmod(target.c_str(), 0640);
  struct stat before{};
  ASSERT_EQ(::stat(target.c_str(), &before), 0);
  uid_t owner = before.st_uid;
  gid_t group = before.st_gid;
  if (::geteuid() == 0) {
    owner = 12345;
    group = 23456;
  } else {
    // A user may give a file any group they belong to; without a second one nothing shows.
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    groups.resize(static_cast<std::size_t>(std::max(::getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
    const auto other = std::ranges::find_if(groups, [](gid_t g) { return g != ::getegid(); });
    if (other == groups.end()) GTEST_SKIP() << "the user belongs to one group only";
    group = *other;
  }
  ASSERT_EQ(::chown(target.c_str(), owner, group), 0);

  ASSERT_TRUE(write_file_atomically(target, bytes("new")));
  struct stat after{};
  ASSERT_EQ(::stat(target.c_str(), &after), 0);
  EXPECT_EQ(content(target), "new");
  EXPECT_EQ(after.st_uid, owner);
  EXPECT_EQ(after.st_gid, group);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_NE(after.st_ino, before.st_ino) << "replaced through a copy, not rewritten in place";
}

// Where the system does not let the writer give the file away, the save still happens and the
// new file is the writer's, as an editor's save would be.
TEST_F(OwnedFolder, AnOwnerThatCannotBeKeptDoesNotStopTheSave) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make a file of another user's here";
  const fs::path target = folder_ / "roots.pdf";
  put(target, "old");
  ::chmod(target.c_str(), 0666);
  const auto said = as_plain_user([&] { return outcome(write_file_atomically(target, bytes("new"))); });
  if (!said) GTEST_SKIP() << "cannot become a user without privileges here";
  EXPECT_EQ(*said, "ok");
  struct stat after{};
  ASSERT_EQ(::stat(target.c_str(), &after), 0);
  EXPECT_EQ(content(target), "new");
  EXPECT_EQ(after.st_uid, kPlainUser);
  EXPECT_EQ(after.st_mode & 07777, 0666u);
}

TEST_F(OwnedFolder, CopiesLeftByKilledWritersGoWithTheNextWrite) {
  const fs::path target = folder_ / "out.pdf";
  put(target, "old");
  // What a writer killed before its rename leaves: a whole copy under the copy's name.
  const std::vector<std::string> left = {".out.pdf.0123456789abcdef.quirelet-tmp",
                                         ".out.pdf.quirelet-fedcba9876543210.tmp"};
  // Not such copies: another target's, a live writer's, names of another form, a folder.
  const std::vector<std::string> kept = {
      ".other.pdf.0123456789abcdef.quirelet-tmp",    ".out.pdf.00000000000000ff.quirelet-tmp",
      ".out.pdf.0123456789ABCDEF.quirelet-tmp",      ".out.pdf.0123456789abcde.quirelet-tmp",
      ".out.pdf.0123456789abcdef.quirelet-tmp.keep", "out.pdf.0123456789abcdef.quirelet-tmp"};
  for (const auto& name : left) put(folder_ / name, "a whole copy");
  for (const auto& name : kept) put(folder_ / name, "not ours to remove");
  fs::create_directory(folder_ / ".out.pdf.1111111111111111.quirelet-tmp");
  const int live = ::open((folder_ / ".out.pdf.00000000000000ff.quirelet-tmp").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(live, 0);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);
  std::vector<std::string> expected = kept;
  expected.push_back(".out.pdf.1111111111111111.quirelet-tmp");
  if (::geteuid() == 0) {
    // Another user's copy is theirs to clean.
    const std::string theirs = ".out.pdf.2222222222222222.quirelet-tmp";
    put(folder_ / theirs, "another user's copy");
    ASSERT_EQ(::chown((folder_ / theirs).c_str(), 12345, 12345), 0);
    expected.push_back(theirs);
  }
  expected.push_back("out.pdf");
  std::ranges::sort(expected);

  ASSERT_TRUE(write_file_atomically(target, bytes("new")));
  ::close(live);
  EXPECT_EQ(content(target), "new");
  EXPECT_EQ(names(), expected);
  // Once its writer is gone, the copy it held goes with the next write as well.
  ASSERT_TRUE(write_file_atomically(target, bytes("newer"), kEveryoneWrites, ExistingFile::Replace, CopyName::Window));
  EXPECT_FALSE(fs::exists(folder_ / ".out.pdf.00000000000000ff.quirelet-tmp"));
}

}  // namespace
}  // namespace quirelet::platform
