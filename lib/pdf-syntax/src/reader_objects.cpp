// Reading one object of any kind, references, object headers and the maybe-reference family.
#include "quirelet/pdf-syntax/chars.hpp"
#include "quirelet/pdf-syntax/object.hpp"
#include "quirelet/pdf-syntax/reader.hpp"
#include "reader_internal.hpp"

namespace quirelet::pdf_syntax {

namespace {

// The reference syntax at the position, else `read_direct` from the same start, else nothing
// with the position where it was.
template <typename T, typename ReadDirect>
std::optional<MaybeRef<T>> maybe_ref(SyntaxReader& reader, ReadDirect&& read_direct) {
  const std::size_t start = reader.position();
  if (const std::optional<SyntaxObjectId> ref = reader.read_reference()) return MaybeRef<T>(*ref);
  // Both attempts can fail after moving the reader, so the start is restored after each one.
  reader.set_position(start);
  if (std::optional<T> value = read_direct()) return MaybeRef<T>(std::move(*value));
  reader.set_position(start);
  return std::nullopt;
}

}  // namespace

// Does not restore the position on failure: on "12 0 obj" it stops in front of "obj". maybe_ref
// and next_number put the reader back themselves. Only white space may separate the parts, unlike
// in an object header, where comments are allowed too.
std::optional<SyntaxObjectId> SyntaxReader::read_reference() noexcept {
  const std::optional<std::int32_t> num = read_i32();
  if (!num) return std::nullopt;
  skip_white_space();
  const std::optional<std::int32_t> gen = read_i32();
  if (!gen) return std::nullopt;
  skip_white_space();
  if (!consume("R")) return std::nullopt;
  return SyntaxObjectId{*num, *gen};
}

// Like read_reference, leaves the position wherever it failed. No white space is needed after
// "obj", so "12 0 obj<<" is accepted and the reader ends at "<<".
std::optional<SyntaxObjectId> SyntaxReader::read_object_header() noexcept {
  const std::optional<std::int32_t> num = read_i32();
  if (!num) return std::nullopt;
  skip_white_space_and_comments();
  const std::optional<std::int32_t> gen = read_i32();
  if (!gen) return std::nullopt;
  skip_white_space_and_comments();
  if (!consume("obj")) return std::nullopt;
  return SyntaxObjectId{*num, *gen};
}

// Never returns a reference: at "7 0 R" it reads just the number 7. Use read_maybe_ref where a
// reference is allowed.
std::optional<SyntaxObject> SyntaxReader::read_object(const SyntaxContext& context) {
  return detail::read_object(*this, context, 0);
}

// Does not skip leading white space, since neither of the two attempts does.
// SyntaxArrayIter::next_maybe_ref skips it before calling.
std::optional<MaybeRef<SyntaxObject>> SyntaxReader::read_maybe_ref(const SyntaxContext& context) {
  return maybe_ref<SyntaxObject>(*this, [&] { return read_object(context); });
}
std::optional<MaybeRef<SyntaxName>> SyntaxReader::read_maybe_ref_name() {
  return maybe_ref<SyntaxName>(*this, [&] { return read_name(); });
}
std::optional<MaybeRef<SyntaxStream>> SyntaxReader::read_maybe_ref_stream(const SyntaxContext& context) {
  return maybe_ref<SyntaxStream>(*this, [&] { return read_stream(context); });
}
std::optional<MaybeRef<SyntaxString>> SyntaxReader::read_maybe_ref_string(const SyntaxContext& context) {
  return maybe_ref<SyntaxString>(*this, [&] { return read_string(context); });
}
std::optional<MaybeRef<std::uint8_t>> SyntaxReader::read_maybe_ref_u8() noexcept {
  return maybe_ref<std::uint8_t>(*this, [&] { return read_u8(); });
}
std::optional<MaybeRef<std::uint32_t>> SyntaxReader::read_maybe_ref_u32() noexcept {
  return maybe_ref<std::uint32_t>(*this, [&] { return read_u32(); });
}

namespace detail {

namespace {

std::optional<SyntaxObject> read_dict_or_stream(SyntaxReader& reader, const SyntaxContext& context, int depth) {
  // Reads on a copy, so when the dictionary fails the caller's reader has not moved.
  SyntaxReader probe = reader;
  std::optional<SyntaxDict> dict = read_dict(probe, context, "<<", ">>", depth);
  if (!dict) return std::nullopt;
  const std::size_t dict_end = probe.position();
  probe.skip_white_space_and_comments();
  if (probe.starts_with("stream")) {
    // The stream goes on from the dictionary already read: reading it again from the start
    // would double the work at every level of dictionaries nested as stray tokens.
    reader.set_position(dict_end);
    std::optional<SyntaxStream> stream = finish_stream(reader, std::move(*dict));
    if (!stream) return std::nullopt;
    return SyntaxObject(std::move(*stream));
  }
  // The probe has passed the white space and comments after ">>", so after a plain dictionary the
  // reader stands at the next token or at the end.
  reader = probe;
  return SyntaxObject(std::move(*dict));
}

}  // namespace

// The first byte alone decides the kind, and no second kind is tried when that one fails. Leading
// white space is not skipped, so the reader must already be at the token. On failure the position
// may have moved.
std::optional<SyntaxObject> read_object(SyntaxReader& reader, const SyntaxContext& context, int depth) {
  const std::optional<std::uint8_t> first = reader.peek();
  if (!first) return std::nullopt;
  const std::uint8_t byte = *first;
  if (is_digit(byte) || byte == '+' || byte == '-' || byte == '.') {
    std::optional<SyntaxNumber> number = reader.read_number();
    if (!number) return std::nullopt;
    return SyntaxObject(*number);
  }
  switch (byte) {
    // Words starting with t, f or n must begin with the literal: "trailer" gives nothing, whereas
    // "endobj" falls through to the keyword case below and reads as Null.
    case 't':
    case 'f': {
      const std::optional<bool> value = reader.read_bool();
      if (!value) return std::nullopt;
      return SyntaxObject(*value);
    }
    case 'n':
      if (!reader.consume("null")) return std::nullopt;
      return SyntaxObject();
    case '(': {
      std::optional<SyntaxString> string = reader.read_string(context);
      if (!string) return std::nullopt;
      return SyntaxObject(std::move(*string));
    }
    case '<': {
      // Must be tested before the hex string, which opens with the same byte.
      if (reader.starts_with("<<")) return read_dict_or_stream(reader, context, depth);
      std::optional<SyntaxString> string = reader.read_string(context);
      if (!string) return std::nullopt;
      return SyntaxObject(std::move(*string));
    }
    case '[': {
      if (depth > kMaxSyntaxNesting) return std::nullopt;
      // Finds only the extent of the array, with a skip that counts nesting from 0 again. The
      // elements are read later through the iterator, so this does not recurse into them here.
      std::optional<SyntaxArray> array = reader.read_array(context);
      if (!array) return std::nullopt;
      return SyntaxObject(std::move(*array));
    }
    case '/': {
      std::optional<SyntaxName> name = reader.read_name();
      if (!name) return std::nullopt;
      return SyntaxObject(std::move(*name));
    }
    default: break;
  }
  // Stops at closing delimiters such as "]" or ")", which are not the start of any object. Without
  // this the run below would be empty, and a Null would come back with the reader unmoved.
  if (!is_regular(byte)) return std::nullopt;
  // Bare keywords such as "obj", "endobj" or "R" stand for nothing and read as Null.
  skip_regular_run(reader);
  return SyntaxObject();
}

}  // namespace detail

}  // namespace quirelet::pdf_syntax
