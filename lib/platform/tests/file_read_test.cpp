// Whole files read into memory: their bytes, a limit, folders and missing files, and a source
// whose size the system does not know ahead (a pipe); and files mapped, also one that another
// program shrinks under the mapping.
#include "quirelet/platform/file_read.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "quirelet/platform/file_map.hpp"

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
  // A device that never ends is refused before anything is read.
  const auto zeros = read_file("/dev/zero");
  ASSERT_FALSE(zeros.has_value());
  EXPECT_EQ(zeros.error().value(), ENODEV);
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

TEST(FileMap, MapsRegularFilesAndRefusesTheRest) {
  const Folder folder;
  const std::vector<std::uint8_t> content = pattern_bytes(300'000);
  const auto mapped = MappedFile::open(folder.file("content.bin", content));
  ASSERT_TRUE(mapped.has_value()) << mapped.error().message();
  EXPECT_EQ(std::vector<std::uint8_t>((*mapped)->bytes().begin(), (*mapped)->bytes().end()), content);
  EXPECT_FALSE((*mapped)->changed());
  const auto empty = MappedFile::open(folder.file("empty", {}));
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE((*empty)->bytes().empty());

  const std::string pipe = (folder.path() / "pipe").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Opened for writing too, so that opening it to read does not wait for a writer.
  const int keep_open = ::open(pipe.c_str(), O_RDWR);
  struct Case {
    std::string path;
    int error;
  };
  for (const Case& c :
       {Case{folder.path().string(), EISDIR}, Case{(folder.path() / "missing").string(), ENOENT}, Case{pipe, ENODEV}}) {
    SCOPED_TRACE(c.path);
    const auto refused = MappedFile::open(c.path);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().value(), c.error);
  }
  ::close(keep_open);
}

// Another program truncating the file: reads past the new end give zeros instead of a bus error,
// the bytes before it stay, and the mapping says the file changed. Several mappings at once
// each keep their own state, and the slots of closed ones are taken again.
TEST(FileMap, AFileShrunkUnderTheMappingReadsZerosAndSaysSo) {
  const Folder folder;
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::vector<std::uint8_t> content = pattern_bytes(5 * page + 100);
  const std::string shrunk_path = folder.file("shrunk.bin", content);
  for (int round = 0; round < 100; ++round) {  // more than the slots of mappings
    const auto kept = MappedFile::open(folder.file("kept.bin", content));
    const auto shrunk = MappedFile::open(shrunk_path);
    ASSERT_TRUE(kept.has_value() && shrunk.has_value());
    const std::span<const std::uint8_t> bytes = (*shrunk)->bytes();
    ASSERT_EQ(::truncate(shrunk_path.c_str(), static_cast<off_t>(page)), 0);
    const volatile std::uint8_t* read = bytes.data();
    EXPECT_EQ(read[3 * page + 5], 0);
    EXPECT_EQ(read[bytes.size() - 1], 0);
    EXPECT_EQ(read[page - 1], content[page - 1]);
    EXPECT_TRUE((*shrunk)->changed());
    EXPECT_FALSE((*kept)->changed());
    EXPECT_EQ((*kept)->bytes()[3 * page + 5], content[3 * page + 5]);
    std::FILE* restore = std::fopen(shrunk_path.c_str(), "wb");
    std::fwrite(content.data(), 1, content.size(), restore);
    std::fclose(restore);
  }
}

// A bus error outside every mapping still ends the process as it would have.
TEST(FileMapDeathTest, OtherBusErrorsStillEndTheProcess) {
  const Folder folder;
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::string mapped_path = folder.file("mapped.bin", pattern_bytes(page));
  const std::string other_path = folder.file("other.bin", pattern_bytes(4 * page));
  EXPECT_DEATH(
      {
        const auto mapped = MappedFile::open(mapped_path);
        const int fd = ::open(other_path.c_str(), O_RDONLY);
        void* other = ::mmap(nullptr, 4 * page, PROT_READ, MAP_PRIVATE, fd, 0);
        static_cast<void>(::truncate(other_path.c_str(), 0));
        const volatile std::uint8_t* read = static_cast<const std::uint8_t*>(other);
        std::fprintf(stderr, "%d\n", read[2 * page]);
      },
      "");
}

}  // namespace
}  // namespace quirelet::platform
