#include <algorithm>

#include "quirelet/cos/parser.hpp"

namespace quirelet::cos {

void CosCursor::skip_whitespace() noexcept {
  while (pos_ < data_.size()) {
    const std::uint8_t b = data_[pos_];
    if (is_whitespace(b)) {
      ++pos_;
    } else if (b == '%') {
      // The line end itself is left to the loop, which skips it as white space.
      while (pos_ < data_.size() && data_[pos_] != '\r' && data_[pos_] != '\n') ++pos_;
    } else {
      break;
    }
  }
}

bool CosCursor::match_keyword(std::string_view keyword) noexcept {
  skip_whitespace();
  const std::span<const std::uint8_t> rest = data_.subspan(pos_);
  if (rest.size() < keyword.size() || !std::equal(keyword.begin(), keyword.end(), rest.begin())) return false;
  // "endobj" must not match the start of "endobjx": the keyword needs a boundary after it.
  if (rest.size() > keyword.size() && is_regular(rest[keyword.size()])) return false;
  pos_ += keyword.size();
  return true;
}

std::span<const std::uint8_t> CosCursor::read_regular() noexcept {
  const std::size_t begin = pos_;
  while (pos_ < data_.size() && is_regular(data_[pos_])) ++pos_;
  return data_.subspan(begin, pos_ - begin);
}

}  // namespace quirelet::cos
