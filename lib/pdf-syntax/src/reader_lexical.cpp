// Cursor basics, white space, comments, keywords, names and booleans.
#include <cstring>

#include "quirelet/pdf-syntax/chars.hpp"
#include "quirelet/pdf-syntax/reader.hpp"
#include "reader_internal.hpp"

namespace quirelet::pdf_syntax {

// Subtracting avoids overflow in pos_ + size, but relies on pos_ never being past the end of the
// data. An empty literal matches without calling memcmp, whose pointers must not be null even for
// zero bytes.
bool SyntaxReader::starts_with(std::string_view literal) const noexcept {
  return data_.size() - pos_ >= literal.size() &&
         (literal.empty() || std::memcmp(data_.data() + pos_, literal.data(), literal.size()) == 0);
}

bool SyntaxReader::consume(std::string_view literal) noexcept {
  if (!starts_with(literal)) return false;
  pos_ += literal.size();
  return true;
}

// White space and comments may alternate, hence the loop. skip_comment stops in front of the line
// end, which the next round takes as white space.
void SyntaxReader::skip_white_space_and_comments() noexcept {
  while (pos_ < data_.size()) {
    const std::uint8_t byte = data_[pos_];
    if (is_white_space(byte)) {
      ++pos_;
    } else if (byte == '%') {
      skip_comment();
    } else {
      return;
    }
  }
}

void SyntaxReader::skip_white_space() noexcept {
  while (pos_ < data_.size() && is_white_space(data_[pos_])) ++pos_;
}

bool SyntaxReader::skip_comment() noexcept {
  if (pos_ >= data_.size() || data_[pos_] != '%') return false;
  ++pos_;
  while (pos_ < data_.size() && !is_line_end(data_[pos_])) ++pos_;
  return true;
}

// A carriage return and line feed together count as one, while two line feeds take two calls.
bool SyntaxReader::skip_one_white_space() noexcept {
  if (pos_ >= data_.size() || !is_white_space(data_[pos_])) return false;
  const bool cr = data_[pos_] == '\r';
  ++pos_;
  if (cr && pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
  return true;
}

namespace {

// A name or keyword body: borrowed unless it holds an escape, which is then decoded.
std::optional<SyntaxName> name_from_run(std::span<const std::uint8_t> run) {
  if (!contains_name_escape(run)) return SyntaxName::borrow(run);
  return name_unescape(run);
}

}  // namespace

// Takes the whole run of regular bytes. An empty run is no keyword, and a run whose escape cannot
// be decoded puts the position back.
std::optional<SyntaxName> SyntaxReader::read_keyword() {
  const std::size_t start = pos_;
  detail::skip_regular_run(*this);
  if (pos_ == start) return std::nullopt;
  std::optional<SyntaxName> keyword = name_from_run(data_.subspan(start, pos_ - start));
  if (!keyword) pos_ = start;
  return keyword;
}

// Unlike read_keyword, an empty run is not refused: for a lone "/" the empty body goes on to
// name_from_run. The slash is not part of the name.
std::optional<SyntaxName> SyntaxReader::read_name() {
  const std::size_t start = pos_;
  if (!consume("/")) return std::nullopt;
  const std::size_t body = pos_;
  detail::skip_regular_run(*this);
  std::optional<SyntaxName> name = name_from_run(data_.subspan(body, pos_ - body));
  // Goes back to before the slash, not just to the body, so the caller can try another reading.
  if (!name) pos_ = start;
  return name;
}

// Needs no saved position, since consume moves only on a match.
std::optional<bool> SyntaxReader::read_bool() noexcept {
  // The byte after the letters is deliberately not looked at.
  if (consume("true")) return true;
  if (consume("false")) return false;
  return std::nullopt;
}

namespace detail {

// Stops at the first white space or delimiter byte, or at the end of the data, and does not
// consume it.
void skip_regular_run(SyntaxReader& reader) noexcept {
  const std::span<const std::uint8_t> data = reader.data();
  std::size_t pos = reader.position();
  while (pos < data.size() && is_regular(data[pos])) ++pos;
  reader.set_position(pos);
}

}  // namespace detail

}  // namespace quirelet::pdf_syntax
