// Arbitrary input through the bounded line reader of the MCP server, from a file in memory, with
// a bound set by the first byte: the lines handed out, each with the line feed that ended it, are
// the input again where no line was too long; a line over the bound is never handed out, and the
// lines around it are read whole.
#include "line_reader.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// The lines of `text` as the reader must give them: a line over `limit` as "\x01" (no line
// holds that byte in the input when it is checked), each ended by a line feed.
std::string expected_lines(std::string_view text, std::size_t limit) {
  std::string lines;
  while (!text.empty()) {
    const std::size_t feed = text.find('\n');
    const std::string_view line = text.substr(0, feed);
    lines += line.size() > limit ? std::string_view("\x01") : line;
    lines += '\n';
    text.remove_prefix(feed == std::string_view::npos ? text.size() : feed + 1);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t limit = data[0];
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  if (input.find('\x01') != std::string_view::npos) return 0;
  const int fd = ::memfd_create("lines", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (::write(fd, input.data(), input.size()) != static_cast<ssize_t>(input.size()) || ::lseek(fd, 0, SEEK_SET) != 0) {
    ::close(fd);
    return 0;
  }
  quirelet::cli::BoundedLineReader reader(fd, limit);
  std::string got;
  std::string_view line;
  int error = 0;
  for (quirelet::cli::LineRead read; (read = reader.next(line, error)) != quirelet::cli::LineRead::End;) {
    if (read == quirelet::cli::LineRead::Failed) std::abort();
    if (read == quirelet::cli::LineRead::Line && line.size() > limit) std::abort();
    got += read == quirelet::cli::LineRead::TooLong ? std::string_view("\x01") : line;
    got += '\n';
  }
  ::close(fd);
  if (got != expected_lines(input, limit)) std::abort();
  return 0;
}
