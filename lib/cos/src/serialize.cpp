#include "quirelet/cos/serialize.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <system_error>

#include "byte_output.hpp"
#include "quirelet/base/chars.hpp"

namespace quirelet::cos {
namespace {

using Out = std::vector<std::uint8_t>;

using output::append;
using output::append_decimal;

void append_hex_byte(Out& out, std::uint8_t byte) {
  out.push_back(static_cast<std::uint8_t>(base::hex_digit(byte >> 4U, base::HexCase::Upper)));
  out.push_back(static_cast<std::uint8_t>(base::hex_digit(byte, base::HexCase::Upper)));
}

// PDF readers do not all understand exponent notation, so reals are always written in plain
// positional form; integral values of moderate size drop the point altogether. A value that a
// single-precision number holds exactly was, but for the rarest chance, computed as one (page
// geometry is kept in floats): it is written as the shortest text that reads back as that float,
// so 72.3f is 72.3 and not the 72.30000305175781 its widening to double would spell out. That
// text is never longer than the double's own and reads back as the same float.
void append_real(Out& out, double value) {
  if (!std::isfinite(value)) {
    out.push_back('0');
    return;
  }
  constexpr double kIntegerPathBound = 1e15;
  if (std::trunc(value) == value && std::fabs(value) < kIntegerPathBound) {
    append_decimal(out, static_cast<std::int64_t>(value));
    return;
  }
  // Fixed notation of the largest double has 309 integer digits and of the smallest
  // subnormal about 330 fraction digits.
  std::array<char, 400> buffer{};
  // Converting a double beyond the float range is undefined, so only values within it are tried.
  const bool in_float_range = std::fabs(value) <= std::numeric_limits<float>::max();
  const float single = in_float_range ? static_cast<float>(value) : 0.0F;
  const auto result =
      in_float_range && static_cast<double>(single) == value
          ? std::to_chars(buffer.data(), buffer.data() + buffer.size(), single, std::chars_format::fixed)
          : std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  if (result.ec != std::errc{}) {
    out.push_back('0');  // cannot happen with this buffer size; keeps the output valid syntax
    return;
  }
  out.insert(out.end(), buffer.data(), result.ptr);
}

constexpr bool is_awkward(std::uint8_t byte) noexcept {
  if (byte == 0x09 || byte == 0x0A || byte == 0x0D) return false;
  return byte < 0x20 || byte > 0x7E;
}

void append_hex_string(Out& out, const Bytes& bytes) {
  out.push_back('<');
  for (std::uint8_t byte : bytes) append_hex_byte(out, byte);
  out.push_back('>');
}

void append_literal_string(Out& out, const Bytes& bytes) {
  out.push_back('(');
  for (std::uint8_t byte : bytes) {
    switch (byte) {
      case 0x08: append(out, "\\b"); continue;
      case 0x09: append(out, "\\t"); continue;
      case 0x0A: append(out, "\\n"); continue;
      case 0x0C: append(out, "\\f"); continue;
      case 0x0D: append(out, "\\r"); continue;
      case '(':
      case ')':
      case '\\':
        out.push_back('\\');
        out.push_back(byte);
        continue;
      default: break;
    }
    if (byte >= 0x20 && byte <= 0x7E) {
      out.push_back(byte);
    } else {
      out.push_back('\\');
      out.push_back(static_cast<std::uint8_t>('0' + (byte >> 6)));
      out.push_back(static_cast<std::uint8_t>('0' + ((byte >> 3) & 7)));
      out.push_back(static_cast<std::uint8_t>('0' + (byte & 7)));
    }
  }
  out.push_back(')');
}

// Mostly-binary strings are shorter and safer in hexadecimal; a quarter or fewer awkward bytes
// keep the literal form readable.
void append_string(Out& out, const CosString& string) {
  std::size_t awkward = 0;
  for (std::uint8_t byte : string.bytes) awkward += is_awkward(byte) ? 1 : 0;
  const std::size_t length = string.bytes.empty() ? 1 : string.bytes.size();
  if (!string.literal && (string.hex || 4 * awkward > length)) {
    append_hex_string(out, string.bytes);
  } else {
    append_literal_string(out, string.bytes);
  }
}

constexpr bool name_byte_needs_escape(std::uint8_t byte) noexcept {
  return byte <= 0x20 || byte >= 0x7F || byte == '#' || base::is_pdf_delimiter(byte);
}

void append_array(Out& out, const CosArray& array) {
  out.push_back('[');
  bool first = true;
  for (const CosObject& element : array) {
    if (!first) out.push_back(' ');
    first = false;
    write_object(element, out);
  }
  out.push_back(']');
}

// The dictionary is written as if /Length had been set on a copy of it (replaced in place, or
// appended), without copying every entry of a possibly large dictionary.
void append_stream(Out& out, const CosStream& stream) {
  const std::span<const std::uint8_t> raw = stream.raw();
  const auto length = static_cast<std::int64_t>(raw.size());
  bool length_written = false;
  append(out, "<<");
  for (const CosDictEntry& entry : stream.dict.entries()) {
    write_name(entry.key, out);
    out.push_back(' ');
    if (!length_written && entry.key == "Length") {
      append_decimal(out, length);
      length_written = true;
    } else {
      write_object(entry.value, out);
    }
  }
  if (!length_written) {
    append(out, "/Length ");
    append_decimal(out, length);
  }
  append(out, ">>\nstream\n");
  out.insert(out.end(), raw.begin(), raw.end());
  append(out, "\nendstream");
}

}  // namespace

void write_name(std::string_view name, Out& out) {
  out.push_back('/');
  for (char c : name) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (name_byte_needs_escape(byte)) {
      out.push_back('#');
      append_hex_byte(out, byte);
    } else {
      out.push_back(byte);
    }
  }
}

void write_dictionary(const CosDictionary& dictionary, Out& out) {
  append(out, "<<");
  for (const CosDictEntry& entry : dictionary.entries()) {
    write_name(entry.key, out);
    out.push_back(' ');
    write_object(entry.value, out);
  }
  append(out, ">>");
}

void write_object(const CosObject& object, Out& out) {
  switch (object.kind()) {
    case CosKind::Null: append(out, "null"); return;
    case CosKind::Boolean: append(out, *object.as_bool() ? "true" : "false"); return;
    case CosKind::Integer: append_decimal(out, *object.as_integer()); return;
    case CosKind::Real: append_real(out, *object.as_real()); return;
    case CosKind::String: append_string(out, *object.as_string()); return;
    case CosKind::Name: write_name(object.as_name()->bytes, out); return;
    case CosKind::Array: append_array(out, *object.as_array()); return;
    case CosKind::Dictionary: write_dictionary(*object.as_dictionary(), out); return;
    case CosKind::Stream: append_stream(out, *object.as_stream()); return;
    case CosKind::Reference: {
      const ObjectId id = *object.as_reference();
      append_decimal(out, id.number);
      out.push_back(' ');
      append_decimal(out, id.generation);
      append(out, " R");
      return;
    }
  }
}

void write_indirect_object(std::uint32_t number, std::uint16_t generation, const CosObject& object, Out& out) {
  append_decimal(out, number);
  out.push_back(' ');
  append_decimal(out, generation);
  append(out, " obj\n");
  write_object(object, out);
  append(out, "\nendobj\n");
}

}  // namespace quirelet::cos
