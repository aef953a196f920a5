// Finding where an object ends without building it.
#include "quirelet/pdf-syntax/chars.hpp"
#include "quirelet/pdf-syntax/reader.hpp"
#include "reader_internal.hpp"

namespace quirelet::pdf_syntax {

namespace {

// Optional sign, at least one digit, and no "." or other regular byte right after the digits.
bool skip_plain_integer(SyntaxReader& reader) noexcept {
  // Works on a local position and stores it only on success, so a failure leaves the reader alone.
  // "12" and "+3" pass, while "12.0" and "12abc" do not.
  const std::span<const std::uint8_t> data = reader.data();
  std::size_t pos = reader.position();
  if (pos < data.size() && (data[pos] == '+' || data[pos] == '-')) ++pos;
  const std::size_t digits = pos;
  while (pos < data.size() && is_digit(data[pos])) ++pos;
  if (pos == digits || (pos < data.size() && is_regular(data[pos]))) return false;
  reader.set_position(pos);
  return true;
}

// Takes digits and minus signs in any mix, because numbers written like "12-34" count as one
// token. May take nothing at all.
void skip_digits_and_minus(SyntaxReader& reader) noexcept {
  const std::span<const std::uint8_t> data = reader.data();
  std::size_t pos = reader.position();
  while (pos < data.size() && (is_digit(data[pos]) || data[pos] == '-')) ++pos;
  reader.set_position(pos);
}

}  // namespace

// Checks the shape only and computes no value. Every failing path puts the position back.
bool SyntaxReader::skip_number() noexcept {
  const std::size_t start = pos_;
  if (pos_ < data_.size() && (data_[pos_] == '+' || data_[pos_] == '-')) {
    ++pos_;
    if (pos_ >= data_.size()) {
      pos_ = start;
      return false;
    }
    const std::uint8_t next = data_[pos_];
    // The sign alone is the token here, and the byte after it is left for the next one.
    if (is_white_space(next) || next == '(' || next == '<') return true;  // a lone sign
  }
  if (pos_ >= data_.size()) {
    pos_ = start;
    return false;
  }
  const std::uint8_t first = data_[pos_];
  if (first == '-' || is_digit(first)) {
    skip_digits_and_minus(*this);
    // Digits are not required after the dot, so "5." passes, as does a lone "." in the branch
    // below.
    if (consume(".")) skip_digits_and_minus(*this);
  } else if (first == '.') {
    ++pos_;
    skip_digits_and_minus(*this);
  } else {
    pos_ = start;
    return false;
  }
  // "12abc" is refused whole, so the skip never ends in the middle of a token.
  if (pos_ < data_.size() && is_regular(data_[pos_])) {
    pos_ = start;
    return false;
  }
  return true;
}

// Puts the position back itself on failure, unlike read_reference, and skip_value depends on that.
// Both numbers must be plain integers, so "1.0 0 R" is not a reference.
bool SyntaxReader::skip_reference() noexcept {
  const std::size_t start = pos_;
  if (skip_plain_integer(*this)) {
    skip_white_space();
    if (skip_plain_integer(*this)) {
      skip_white_space();
      if (consume("R")) return true;
    }
  }
  pos_ = start;
  return false;
}

// Comments may stand between the parts here, while skip_reference allows only white space.
bool SyntaxReader::skip_object_header() noexcept {
  const std::size_t start = pos_;
  if (skip_plain_integer(*this)) {
    skip_white_space_and_comments();
    if (skip_plain_integer(*this)) {
      skip_white_space_and_comments();
      if (consume("obj")) return true;
    }
  }
  pos_ = start;
  return false;
}

bool SyntaxReader::skip_object(bool in_content_stream) noexcept {
  return detail::skip_object(*this, in_content_stream, 0);
}
bool SyntaxReader::skip_array(bool in_content_stream) noexcept {
  return detail::skip_array(*this, in_content_stream, 0);
}
bool SyntaxReader::skip_dict(bool in_content_stream) noexcept {
  return detail::skip_dict(*this, in_content_stream, 0);
}

namespace detail {

// Restores nothing on failure: an array that breaks off inside leaves the reader at the trouble
// spot. A caller that wants to go on must save the position first, as read_array does.
bool skip_object(SyntaxReader& reader, bool in_content_stream, int depth) noexcept {
  const std::optional<std::uint8_t> first = reader.peek();
  if (!first) return false;
  const std::uint8_t byte = *first;
  if (is_digit(byte) || byte == '+' || byte == '-' || byte == '.') return reader.skip_number();
  switch (byte) {
    case 't': return reader.consume("true");
    case 'f': return reader.consume("false");
    case 'n': return reader.consume("null");
    case '(': return reader.skip_string();
    case '/':
      // Passes the slash and then the name's bytes. Escapes are not decoded, so a malformed one
      // does not stop the skip.
      reader.set_position(reader.position() + 1);
      skip_regular_run(reader);
      return true;
    case '<':
      if (reader.rest().size() < 2) return false;
      // Each nested container gets a depth one higher, and skip_dict and skip_array refuse it
      // beyond the limit. That bounds the recursion, so deeply nested input fails instead of
      // exhausting the stack.
      if (reader.starts_with("<<")) return skip_dict(reader, in_content_stream, depth + 1);
      return reader.skip_string();
    case '[': return skip_array(reader, in_content_stream, depth + 1);
    case '{':
    case '}':
      // A brace belongs only to calculator functions. Passed over as one token, it costs the value
      // it stands in (which still reads as nothing) instead of making the array, the dictionary
      // and so the whole page around it impossible to delimit.
      reader.set_position(reader.position() + 1);
      return true;
    default: break;
  }
  if (!is_regular(byte)) return false;
  skip_regular_run(reader);
  return true;
}

bool skip_value(SyntaxReader& reader, bool in_content_stream, int depth) noexcept {
  // In a content stream "1 0 R" is not a reference but three separate tokens, so each is passed
  // over alone.
  if (in_content_stream) return skip_object(reader, true, depth);
  if (reader.skip_reference()) return true;  // restores the position itself on failure
  return skip_object(reader, false, depth);
}

bool skip_array(SyntaxReader& reader, bool in_content_stream, int depth) noexcept {
  // Depth is checked before the bracket is consumed, so at this point a refusal leaves the reader
  // in place.
  if (depth > kMaxSyntaxNesting || !reader.consume("[")) return false;
  for (;;) {
    reader.skip_white_space_and_comments();
    // Data that ends before "]" is a failure, so an unclosed array has no extent.
    if (reader.at_end()) return false;
    if (reader.consume("]")) return true;
    if (!skip_value(reader, in_content_stream, depth)) return false;
  }
}

bool skip_dict(SyntaxReader& reader, bool in_content_stream, int depth) noexcept {
  if (depth > kMaxSyntaxNesting || !reader.consume("<<")) return false;
  for (;;) {
    reader.skip_white_space_and_comments();
    if (reader.at_end()) return false;
    if (reader.consume(">>")) return true;
    // After a key exactly one value must follow. In "<< /A >>" the value would have to start at
    // ">", which cannot be skipped, so the whole dictionary fails.
    if (reader.consume("/")) {
      skip_regular_run(reader);
      reader.skip_white_space_and_comments();
      if (!skip_value(reader, in_content_stream, depth)) return false;
    } else if (!skip_object(reader, in_content_stream, depth)) {
      return false;  // a stray token that cannot be passed over either
    }
  }
}

}  // namespace detail

}  // namespace quirelet::pdf_syntax
