// Files replaced in one step: pieces joined, permissions of a replaced file kept, a symbolic link
// followed, a device written in place, and the errors of a folder and a missing folder.
#include "quirelet/platform/file_write.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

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

}  // namespace
}  // namespace quirelet::platform
