#pragma once
// Lines read from a file descriptor with a bound on their length. A line longer than the bound is
// skipped as it arrives, never held: however long it is, the reader keeps at most the bound and
// one read's worth of bytes, and the line after it is read as usual.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quirelet::cli {

enum class LineRead : std::uint8_t { Line, TooLong, End, Failed };

class BoundedLineReader {
 public:
  BoundedLineReader(int fd, std::size_t limit) : fd_(fd), limit_(limit) {}

  // The next line without its line feed (Line, the last line also when no line feed ends it),
  // a line of more than `limit` bytes skipped up to and including its line feed (TooLong), the
  // end of input (End) or a read failure with its errno in `error` (Failed). The line stays
  // valid until the next call.
  LineRead next(std::string_view& line, int& error);

 private:
  // Moves the unread bytes to the front, and gives back the room a long line needed once it is
  // done with, so one long request does not keep its memory for the rest of the run.
  void compact();
  // Appends what one read gives: the number of bytes, 0 at the end, or -1 with errno set.
  long fill();
  LineRead skip_rest(std::string_view& line, int& error);

  int fd_;
  std::size_t limit_;
  std::vector<char> buffer_;
  std::size_t start_ = 0;    // first byte not yet handed out
  std::size_t end_ = 0;      // end of the bytes read
  std::size_t scanned_ = 0;  // bytes from start_ known to hold no line feed
};

}  // namespace quirelet::cli
