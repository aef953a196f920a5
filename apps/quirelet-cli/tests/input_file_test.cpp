// The input of the reading commands: a file mapped, one that another program shrinks while it
// is read, a pipe and a file of no stated size read whole, and a missing file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "cli.hpp"
#include "program_folder.hpp"

namespace quirelet::cli {
namespace {

using InputFiles = ProgramFolder;

std::string text_of(const base::SharedBytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

TEST_F(InputFiles, AFileShrunkWhileReadFailsTheCommand) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::string content(4 * page, 'x');
  const std::string path = write("long.pdf", content);
  const auto input = InputFile::open(path);
  ASSERT_TRUE(input.has_value());
  EXPECT_EQ(text_of(input->bytes()), content);
  EXPECT_TRUE(input->unchanged().has_value());

  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(page)), 0);
  const volatile std::uint8_t* bytes = input->bytes().data();
  EXPECT_EQ(bytes[3 * page], 0);
  const auto unchanged = input->unchanged();
  ASSERT_FALSE(unchanged.has_value());
  EXPECT_EQ(unchanged.error().describe(), path + ": the file changed while it was read");
}

TEST_F(InputFiles, PipesAndFilesOfNoStatedSizeAreReadWholeAndMissingFilesNamed) {
  const std::string pipe = path("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string content(100'000, 'p');
  std::thread writer([&] {
    std::FILE* out = std::fopen(pipe.c_str(), "wb");
    std::fwrite(content.data(), 1, content.size(), out);
    std::fclose(out);
  });
  const auto input = InputFile::open(pipe);
  writer.join();
  ASSERT_TRUE(input.has_value());
  EXPECT_EQ(text_of(input->bytes()), content);
  EXPECT_TRUE(input->unchanged().has_value());

  // The system's own files state no size.
  const auto status = InputFile::open("/proc/self/status");
  ASSERT_TRUE(status.has_value());
  EXPECT_NE(text_of(status->bytes()).find("Name:"), std::string::npos);

  const auto missing = InputFile::open(path("missing.pdf"));
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().describe(), path("missing.pdf") + ": No such file or directory");
}

}  // namespace
}  // namespace quirelet::cli
