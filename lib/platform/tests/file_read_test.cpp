// Whole files read into memory: their bytes, a limit, folders and missing files, and a source
// whose size the system does not know ahead (a pipe).
#include "quirelet/platform/file_read.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace quirelet::platform {
namespace {

class Folder {
 public:
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quirelet-read-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  [[nodiscard]] std::string file(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    const std::string path = (path_ / name).string();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    return path;
  }
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::vector<std::uint8_t> pattern_bytes(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return bytes;
}

TEST(FileRead, GivesTheBytesUpToTheLimit) {
  const Folder folder;
  const std::vector<std::uint8_t> content = pattern_bytes(300'000);
  const std::string path = folder.file("content.bin", content);
  struct Case {
    std::size_t at_most;
    std::size_t expected;
  };
  for (const Case c :
       {Case{SIZE_MAX, content.size()}, Case{content.size(), content.size()}, Case{1000, 1000}, Case{0, 0}}) {
    SCOPED_TRACE(c.at_most);
    const auto read = read_file(path, c.at_most);
    ASSERT_TRUE(read.has_value()) << read.error().message();
    EXPECT_EQ(*read, std::vector<std::uint8_t>(content.begin(), content.begin() + static_cast<long>(c.expected)));
  }
  const auto empty = read_file(folder.file("empty", {}));
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
}

TEST(FileRead, FoldersAndMissingFilesFailWithTheSystemsReason) {
  const Folder folder;
  const auto of_folder = read_file(folder.path().string());
  ASSERT_FALSE(of_folder.has_value());
  EXPECT_EQ(of_folder.error().value(), EISDIR);
  const auto missing = read_file((folder.path() / "missing").string());
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().value(), ENOENT);
  EXPECT_EQ(missing.error().message(), "No such file or directory");
}

// A pipe reports no size, so everything comes through the probe reads that grow the buffer.
TEST(FileRead, ReadsASourceOfUnknownSizeToItsEnd) {
  const Folder folder;
  const std::string path = (folder.path() / "pipe").string();
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  const std::vector<std::uint8_t> content = pattern_bytes(200'000);
  std::thread writer([&] {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(content.data(), 1, content.size(), out);
    std::fclose(out);
  });
  // Read to the end: a reader that left early would leave the writer to a broken pipe.
  const auto read = read_file(path);
  writer.join();
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, content);
}

}  // namespace
}  // namespace quirelet::platform
