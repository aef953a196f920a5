// Literal and hexadecimal strings: finding their end, decoding and decryption.
#include <algorithm>
#include <utility>

#include "quirelet/pdf-syntax/chars.hpp"
#include "quirelet/pdf-syntax/context.hpp"
#include "quirelet/pdf-syntax/reader.hpp"

namespace quirelet::pdf_syntax {

namespace {

// At "(": the index just past the ")" that closes it, or none when the data ends first.
std::optional<std::size_t> literal_end(std::span<const std::uint8_t> data, std::size_t open) noexcept {
  // The opening parenthesis already counts as one, so in "(a(b)c)" the depth runs 1, 2, 1, 0 and
  // the scan stops after the last byte.
  std::size_t depth = 1;
  std::size_t pos = open + 1;
  while (pos < data.size()) {
    const std::uint8_t byte = data[pos];
    // Tested before the parentheses, so in "(a\)b)" the first ")" does not close the string. A
    // step past the end of the data just ends the loop.
    if (byte == '\\') {
      pos += 2;  // the escaped byte is ordinary, whatever it is
      continue;
    }
    ++pos;
    if (byte == '(') {
      ++depth;
    } else if (byte == ')' && --depth == 0) {
      return pos;
    }
  }
  return std::nullopt;
}

// Balanced parentheses stand as they are, so content without a backslash or line end can be used
// in place.
bool needs_decoding(std::span<const std::uint8_t> content) noexcept {
  for (const std::uint8_t byte : content) {
    if (byte == '\\' || is_line_end(byte)) return true;
  }
  return false;
}

std::size_t skip_line_ends(std::span<const std::uint8_t> content, std::size_t pos) noexcept {
  while (pos < content.size() && is_line_end(content[pos])) ++pos;
  return pos;
}

std::uint8_t escaped_byte(std::uint8_t byte) noexcept {
  switch (byte) {
    case 'n': return 0x0A;
    case 'r': return 0x0D;
    case 't': return 0x09;
    case 'b': return 0x08;
    case 'f': return 0x0C;
    default: return byte;  // "(", ")", "\" and every unknown escape stand for themselves
  }
}

SmallBytes decode_literal(std::span<const std::uint8_t> content) {
  // Each pass of the loop consumes at least one byte and appends at most one, so the content size
  // is room enough.
  SmallBytes out = SmallBytes::owned(content.size());
  std::size_t pos = 0;
  while (pos < content.size()) {
    const std::uint8_t byte = content[pos];
    if (is_line_end(byte)) {
      out.push_back(0x0A);
      pos = skip_line_ends(content, pos + 1);
      continue;
    }
    if (byte != '\\') {
      out.push_back(byte);
      ++pos;
      continue;
    }
    ++pos;
    // literal_end steps over an escape as a pair, so content cut by read_string cannot end in a
    // lone backslash; the test keeps the next read in range for other spans.
    if (pos >= content.size()) break;
    const std::uint8_t escape = content[pos];
    if (is_line_end(escape)) {
      pos = skip_line_ends(content, pos);
    } else if (escape >= '0' && escape <= '7') {
      unsigned value = 0;
      // An escape takes at most three octal digits: "\0053" yields byte 5 and then an ordinary
      // "3".
      const std::size_t digits_end = std::min(content.size(), pos + 3);
      while (pos < digits_end && content[pos] >= '0' && content[pos] <= '7') value = value * 8 + (content[pos++] - '0');
      if (value <= 0xFF) out.push_back(static_cast<std::uint8_t>(value));
    } else {
      out.push_back(escaped_byte(escape));
      ++pos;
    }
  }
  return out;
}

// At "<": the decoded bytes and the index just past ">", or none on a foreign byte or no end.
std::optional<std::pair<SmallBytes, std::size_t>> read_hex(std::span<const std::uint8_t> data, std::size_t open) {
  SmallBytes out = SmallBytes::owned(0);
  int pending = -1;
  for (std::size_t pos = open + 1; pos < data.size(); ++pos) {
    const std::uint8_t byte = data[pos];
    if (byte == '>') {
      // An odd last digit is the high half of a byte whose low half is zero: "<415>" gives 0x41
      // and 0x50.
      if (pending >= 0) out.push_back(static_cast<std::uint8_t>(pending << 4));
      return std::pair{std::move(out), pos + 1};
    }
    if (is_white_space(byte)) continue;
    const int digit = hex_digit_value(byte);
    if (digit < 0) return std::nullopt;
    if (pending < 0) {
      pending = digit;
    } else {
      out.push_back(static_cast<std::uint8_t>(pending << 4 | digit));
      pending = -1;
    }
  }
  return std::nullopt;
}

// Strings inside an object stream are covered by the encryption of that stream, so decrypting them
// again would garble them. read_string dereferences the current id unchecked and relies on the
// test for it here.
bool decrypts_strings(const SyntaxContext& context) noexcept {
  const SyntaxXref* xref = context.xref();
  return xref != nullptr && !context.in_content_stream() && !context.in_object_stream() &&
         context.current_id().has_value() && xref_decrypts(*xref);
}

}  // namespace

// pos_ moves only once the end of the string is found, so after an empty result the reader still
// stands where it was.
std::optional<SyntaxString> SyntaxReader::read_string(const SyntaxContext& context) {
  if (pos_ >= data_.size()) return std::nullopt;
  SmallBytes bytes;
  if (data_[pos_] == '(') {
    const std::optional<std::size_t> end = literal_end(data_, pos_);
    if (!end) return std::nullopt;
    // The end index lies past the ")", so two bytes come off: "(ab)" at 0 has end 4 and content of
    // length 2 from index 1.
    const std::span<const std::uint8_t> content = data_.subspan(pos_ + 1, *end - pos_ - 2);
    // Borrowed bytes point into data_, so the returned string must not outlive that buffer unless
    // decoding or decryption replaced them.
    bytes = needs_decoding(content) ? decode_literal(content) : SmallBytes::borrow(content);
    pos_ = *end;
  } else if (data_[pos_] == '<' && !starts_with("<<")) {
    std::optional<std::pair<SmallBytes, std::size_t>> hex = read_hex(data_, pos_);
    if (!hex) return std::nullopt;
    bytes = std::move(hex->first);
    pos_ = hex->second;
  } else {
    return std::nullopt;
  }

  if (decrypts_strings(context)) {
    // A failed decryption keeps the bytes as read rather than losing the string.
    if (std::optional<std::vector<std::uint8_t>> plain =
            decrypt_bytes(context.xref(), *context.current_id(), bytes.bytes(), CryptTarget::String)) {
      bytes = SmallBytes::copy_of(*plain);
    }
  }
  return SyntaxString(std::move(bytes));
}

// Accepts and steps over the same strings as read_string, but builds no bytes. On false, pos_ is
// unchanged.
bool SyntaxReader::skip_string() noexcept {
  if (pos_ >= data_.size()) return false;
  if (data_[pos_] == '(') {
    const std::optional<std::size_t> end = literal_end(data_, pos_);
    if (!end) return false;
    pos_ = *end;
    return true;
  }
  if (data_[pos_] != '<') return false;
  for (std::size_t pos = pos_ + 1; pos < data_.size(); ++pos) {
    const std::uint8_t byte = data_[pos];
    if (byte == '>') {
      pos_ = pos + 1;
      return true;
    }
    // The second "<" of a dictionary opening also fails here, so "<<" needs no test of its own.
    if (!is_white_space(byte) && hex_digit_value(byte) < 0) return false;
  }
  return false;
}

}  // namespace quirelet::pdf_syntax
