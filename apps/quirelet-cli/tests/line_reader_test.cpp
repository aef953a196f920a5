// Lines read through a real pipe with a small bound: lines at the bound and past it, lines split
// over many reads, carriage returns kept for the caller, a last line without its line feed.
#include "line_reader.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace quirelet::cli {
namespace {

// Every line read from `input` with the bound `limit`: its text, or "<too long>".
std::vector<std::string> lines_of(const std::string& input, std::size_t limit) {
  int pipe_ends[2];
  EXPECT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
  // More than a pipe holds, so the writer runs beside the reader.
  std::jthread writer([&input, fd = pipe_ends[1]] {
    for (std::size_t done = 0; done < input.size();) {
      const ssize_t written = ::write(fd, input.data() + done, input.size() - done);
      if (written <= 0) break;
      done += static_cast<std::size_t>(written);
    }
    ::close(fd);
  });
  BoundedLineReader reader(pipe_ends[0], limit);
  std::vector<std::string> lines;
  std::string_view line;
  int error = 0;
  for (LineRead read; (read = reader.next(line, error)) != LineRead::End;) {
    if (read == LineRead::Failed) {
      lines.push_back("<failed>");
      break;
    }
    lines.push_back(read == LineRead::TooLong ? std::string("<too long>") : std::string(line));
  }
  writer.join();
  ::close(pipe_ends[0]);
  return lines;
}

TEST(BoundedLineReader, LinesPastTheBoundAreSkippedAndTheNextRead) {
  const std::string long_line(300'000, 'y');
  struct Case {
    std::string input;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"\n\n", {"", ""}},
      {"12345678\n123456789\nshort\r\n", {"12345678", "<too long>", "short\r"}},
      {"last without feed", {"<too long>"}},
      {"1234\n12345678", {"1234", "12345678"}},
      {"123456789", {"<too long>"}},
      {long_line + "\nafter\n" + long_line, {"<too long>", "after", "<too long>"}},
      {"a\n" + long_line + long_line + "\nb\n", {"a", "<too long>", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 40));
    EXPECT_EQ(lines_of(c.input, 8), c.lines);
  }
}

TEST(BoundedLineReader, LinesWithinTheBoundAreWholeOverManyReads) {
  std::string first(200'000, 'a');
  std::string second(150'000, 'b');
  first[123'456] = '\r';
  EXPECT_EQ(lines_of(first + "\n" + second + "\n" + second, 200'000),
            (std::vector<std::string>{first, second, second}));
  EXPECT_EQ(lines_of(first + "x\n" + second, 200'000), (std::vector<std::string>{"<too long>", second}));
}

}  // namespace
}  // namespace quirelet::cli
