#include "line_reader.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quirelet::cli {
namespace {

// One read's worth: a pipe's default capacity four times over.
constexpr std::size_t kReadSize = std::size_t{64} << 10;
// Room kept between lines; more is given back once the line that needed it is done.
constexpr std::size_t kKeptRoom = std::size_t{1} << 20;

}  // namespace

void BoundedLineReader::compact() {
  if (start_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
    end_ -= start_;
    start_ = 0;
  }
  if (buffer_.size() > kKeptRoom && end_ + kReadSize <= kKeptRoom) {
    std::vector<char> smaller(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(end_));
    buffer_.swap(smaller);
  }
}

long BoundedLineReader::fill() {
  // The longest line and its line feed fit, and no more: an unread line never makes the room
  // grow past that. The room doubles in steps that end exactly there.
  const std::size_t most = limit_ + 1;
  if (end_ == buffer_.size()) {
    std::size_t room = most;
    while (room > buffer_.size() * 2 && room / 2 >= kReadSize) room = (room + 1) / 2;
    buffer_.resize(std::max(room, end_ + 1));
  }
  const std::size_t wanted = std::min(kReadSize, buffer_.size() - end_);
  const ssize_t got = ::read(fd_, buffer_.data() + end_, wanted);
  if (got > 0) end_ += static_cast<std::size_t>(got);
  return static_cast<long>(got);
}

LineRead BoundedLineReader::next(std::string_view& line, int& error) {
  while (true) {
    const std::size_t from = start_ + scanned_;
    const void* feed = end_ > from ? std::memchr(buffer_.data() + from, '\n', end_ - from) : nullptr;
    if (feed != nullptr) {
      const auto at = static_cast<std::size_t>(static_cast<const char*>(feed) - buffer_.data());
      line = std::string_view(buffer_.data() + start_, at - start_);
      start_ = at + 1;
      scanned_ = 0;
      return line.size() > limit_ ? LineRead::TooLong : LineRead::Line;
    }
    scanned_ = end_ - start_;
    if (scanned_ > limit_) return skip_rest(line, error);
    compact();
    const long got = fill();
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = errno;
      return LineRead::Failed;
    }
    if (got == 0) {
      if (start_ == end_) return LineRead::End;
      line = std::string_view(buffer_.data() + start_, end_ - start_);
      start_ = end_;
      scanned_ = 0;
      return LineRead::Line;
    }
  }
}

// Drops what was read of the line and every further byte up to its line feed.
LineRead BoundedLineReader::skip_rest(std::string_view& line, int& error) {
  line = {};
  start_ = end_ = scanned_ = 0;
  while (true) {
    compact();
    const long got = fill();
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = errno;
      return LineRead::Failed;
    }
    if (got == 0) return LineRead::TooLong;
    if (const void* feed = std::memchr(buffer_.data(), '\n', end_); feed != nullptr) {
      start_ = static_cast<std::size_t>(static_cast<const char*>(feed) - buffer_.data()) + 1;
      return LineRead::TooLong;
    }
    end_ = 0;
  }
}

}  // namespace quirelet::cli
